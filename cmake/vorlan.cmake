# Build helpers shared by every folder.

# Warnings are errors on our own code.
function(vorlan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

if(VORLAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The pool hands every request straight to the system allocator here, so the
  # sanitizers see each block's life.
  add_compile_definitions(VORLAN_SANITIZE=1)
endif()

# vorlan_all links every folder library, so executables need not know the layering.
add_library(vorlan_all INTERFACE)

# One static library per source folder: every .cpp in the folder except the
# program entry. Folder-specific packages go in <folder>/deps.cmake, which may
# add to the target named in VORLAN_TARGET.
function(vorlan_folder_library folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/shell/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  set(target vorlan_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  vorlan_warnings(${target})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/deps.cmake)
    set(VORLAN_TARGET ${target})
    include(${CMAKE_SOURCE_DIR}/${folder}/deps.cmake)
  endif()
  set_property(GLOBAL APPEND PROPERTY VORLAN_LIBRARIES ${target})
endfunction()

# Folders call each other through service seams, so the libraries are linked
# as one group and the linker resolves references in either direction.
function(vorlan_link_all)
  get_property(libs GLOBAL PROPERTY VORLAN_LIBRARIES)
  list(JOIN libs "," joined)
  target_link_libraries(vorlan_all INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
endfunction()
