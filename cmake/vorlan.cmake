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
#   platform <- core <- corpus+query <- shell <- querywin, treewin, cmap
# corpus and query call each other (a node holds its fragment pattern, the index
# reader matches word patterns), so they are one unit of two libraries linked as
# a group.
set(VORLAN_LAYER_platform "")
set(VORLAN_LAYER_core platform)
set(VORLAN_LAYER_corpus core)
set(VORLAN_LAYER_query core)
set(VORLAN_LAYER_shell corpus)
set(VORLAN_LAYER_querywin shell)
set(VORLAN_LAYER_treewin shell)
set(VORLAN_LAYER_cmap shell)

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
  # corpus and query join their unit in vorlan_link_units.
  if(NOT folder STREQUAL "corpus" AND NOT folder STREQUAL "query")
    target_link_libraries(${unit} INTERFACE ${target})
  endif()
endfunction()

# corpus and query are one unit: their two libraries are linked as one group,
# so they may call each other (and nothing above them); the query unit is the
# corpus unit. Called once every folder library exists.
function(vorlan_link_units)
  set(pair "")
  foreach(folder corpus query)
    if(TARGET vorlan_${folder})
      list(APPEND pair vorlan_${folder})
    endif()
  endforeach()
  list(LENGTH pair n)
  if(n EQUAL 2)
    list(JOIN pair "," joined)
    target_link_libraries(vorlan_unit_corpus INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  else()
    target_link_libraries(vorlan_unit_corpus INTERFACE ${pair} vorlan_unit_core)
  endif()
  target_link_libraries(vorlan_unit_query INTERFACE vorlan_unit_corpus)
endfunction()

# A program per unit that links every object of the unit's libraries (not only
# those a test happens to use) with nothing but the layers below: a call from a
# lower folder into a higher one then fails to link here, in every build.
function(vorlan_layer_checks)
  set(main ${CMAKE_SOURCE_DIR}/cmake/layer_check.cpp)
  foreach(folder platform core corpus shell querywin treewin cmap)
    set(libs "")
    if(folder STREQUAL "corpus")
      foreach(member corpus query)
        if(TARGET vorlan_${member})
          list(APPEND libs vorlan_${member})
        endif()
      endforeach()
    elseif(TARGET vorlan_${folder})
      set(libs vorlan_${folder})
    endif()
    if(NOT libs)
      continue()
    endif()
    list(JOIN libs "," joined)
    add_executable(vorlan_layer_check_${folder} ${main})
    target_link_libraries(vorlan_layer_check_${folder} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${joined}>")
  endforeach()
endfunction()
