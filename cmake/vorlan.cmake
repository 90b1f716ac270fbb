# Build helpers shared by every folder.

# Warnings are errors on our own code.
function(vorlan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# The fuzz build: every library carries libFuzzer's coverage hooks and the
# sanitizers; only the fuzz targets link the fuzzer's own main.
if(VORLAN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORLAN_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  set(VORLAN_SANITIZE ON)
  # Assertions and the standard library's bounds checks stay on whatever the
  # build type: a fuzzer should stop at the first broken promise.
  add_compile_options(-fsanitize=fuzzer-no-link -UNDEBUG -D_GLIBCXX_ASSERTIONS)
endif()

if(VORLAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The pool hands every request straight to the system allocator here, so the
  # sanitizers see each block's life.
  add_compile_definitions(VORLAN_SANITIZE=1)
endif()

# The layers, lowest first. Each folder's library links only the unit of the
# layer below it, so a call upwards fails to link instead of being resolved in
# one large group; upward needs go through the hooks of core/services.h.
#   platform <- core <- corpus+query <- shell <- querywin+treewin+cmap
# corpus and query call each other (a node holds its fragment pattern, the index
# reader matches word patterns), so they are one unit of two libraries linked as
# a group. The windows are one unit the same way: a query window opens a tree
# window, a map window builds a query, each by calling the other directly; the
# shell below them reaches them only through shell/services.h.
set(VORLAN_LAYER_platform "")
set(VORLAN_LAYER_core platform)
set(VORLAN_LAYER_corpus core)
set(VORLAN_LAYER_query core)
set(VORLAN_LAYER_shell corpus)
set(VORLAN_LAYER_querywin shell)
set(VORLAN_LAYER_treewin shell)
set(VORLAN_LAYER_cmap shell)

# The units of more than one library: a unit's libraries are linked as one
# group, and every member's unit target is the group.
set(VORLAN_UNIT_corpus corpus query)
set(VORLAN_UNIT_windows querywin treewin cmap)
set(VORLAN_GROUPED_FOLDERS corpus query querywin treewin cmap)

# vorlan_all links every unit, for the programs at the top (and benchmarks).
add_library(vorlan_all INTERFACE)

# One static library per source folder: every .cpp in the folder except the
# program entry. Its users link vorlan_unit_<folder>, which exists for every
# layer, with or without sources yet, and brings the layers below it.
# Folder-specific packages go in <folder>/deps.cmake, which may add to the
# target named in VORLAN_TARGET.
function(vorlan_folder_library folder)
  if(NOT DEFINED VORLAN_LAYER_${folder})
    message(FATAL_ERROR "folder ${folder} has no place in the layers of cmake/vorlan.cmake")
  endif()
  set(below ${VORLAN_LAYER_${folder}})
  set(unit vorlan_unit_${folder})
  add_library(${unit} INTERFACE)
  target_include_directories(${unit} INTERFACE ${CMAKE_SOURCE_DIR})
  target_link_libraries(vorlan_all INTERFACE ${unit})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/shell/main\\.cpp$")
  if(NOT sources)
    if(below)
      target_link_libraries(${unit} INTERFACE vorlan_unit_${below})
    endif()
    return()
  endif()
  set(target vorlan_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(below)
    target_link_libraries(${target} PUBLIC vorlan_unit_${below})
  endif()
  vorlan_warnings(${target})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/deps.cmake)
    set(VORLAN_TARGET ${target})
    include(${CMAKE_SOURCE_DIR}/${folder}/deps.cmake)
  endif()
  # The members of a unit of several libraries join it in vorlan_link_units.
  if(NOT folder IN_LIST VORLAN_GROUPED_FOLDERS)
    target_link_libraries(${unit} INTERFACE ${target})
  endif()
endfunction()

# corpus and query are one unit, and so are the three window folders: each
# unit's libraries are linked as one group, so they may call each other (and
# nothing above them); every member's unit target is the group. Called once
# every folder library exists.
function(vorlan_link_group first members)
  set(group "")
  foreach(folder IN LISTS members)
    if(TARGET vorlan_${folder})
      list(APPEND group vorlan_${folder})
    endif()
  endforeach()
  set(below ${VORLAN_LAYER_${first}})
  list(LENGTH group n)
  if(n GREATER 1)
    list(JOIN group "," joined)
    target_link_libraries(vorlan_unit_${first} INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  else()
    target_link_libraries(vorlan_unit_${first} INTERFACE ${group} vorlan_unit_${below})
  endif()
  foreach(folder IN LISTS members)
    if(NOT folder STREQUAL first)
      target_link_libraries(vorlan_unit_${folder} INTERFACE vorlan_unit_${first})
    endif()
  endforeach()
endfunction()

function(vorlan_link_units)
  vorlan_link_group(corpus "${VORLAN_UNIT_corpus}")
  vorlan_link_group(querywin "${VORLAN_UNIT_windows}")
endfunction()

# A program per unit that links every object of the unit's libraries (not only
# those a test happens to use) with nothing but the layers below: a call from a
# lower folder into a higher one then fails to link here, in every build.
function(vorlan_layer_checks)
  set(main ${CMAKE_SOURCE_DIR}/cmake/layer_check.cpp)
  foreach(check platform core corpus shell windows)
    if(DEFINED VORLAN_UNIT_${check})
      set(members ${VORLAN_UNIT_${check}})
    else()
      set(members ${check})
    endif()
    set(libs "")
    foreach(member IN LISTS members)
      if(TARGET vorlan_${member})
        list(APPEND libs vorlan_${member})
      endif()
    endforeach()
    if(NOT libs)
      continue()
    endif()
    list(JOIN libs "," joined)
    add_executable(vorlan_layer_check_${check} ${main})
    target_link_libraries(vorlan_layer_check_${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${joined}>")
  endforeach()
endfunction()
