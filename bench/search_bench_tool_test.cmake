# search_bench used as a tool on the built sample corpus (cmake -P, with
# BENCH, CORPUS and WORK defined): a query file named relative to the folder
# it was started in is read; words match with case or without as asked; and
# a tool that opens no window writes nothing about the display on stderr, and
# needs none of the display's libraries (loading them slowed every start).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

find_program(READELF readelf)
if(READELF)
  execute_process(COMMAND ${READELF} -d ${BENCH} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT dynamic MATCHES "NEEDED")
    message(FATAL_ERROR "readelf -d ${BENCH} failed (${status}):\n${dynamic}")
  endif()
  if(dynamic MATCHES "libSDL2|libX11|libpulse|libwayland")
    message(FATAL_ERROR "search_bench needs a display library:\n${dynamic}")
  endif()
endif()
file(WRITE ${WORK}/capital.qtf "ART :{The}\n")

function(run_bench case_option out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_RUNTIME_DIR --unset=VORLAN_HEADLESS --unset=WAYLAND_DISPLAY
            ${BENCH} --rounds 1 --no-scan --no-shared --check ${case_option} ${CORPUS} capital.qtf
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "search_bench ${case_option} failed (${status}):\n${output}\n${errors}")
  endif()
  if(NOT errors STREQUAL "")
    message(FATAL_ERROR "search_bench ${case_option} wrote on stderr:\n${errors}")
  endif()
  if(NOT output MATCHES "every answer agrees" OR output MATCHES "all 1 queries in one pass")
    message(FATAL_ERROR "search_bench ${case_option}: unexpected report:\n${output}")
  endif()
  # The sentences column of the query's row.
  if(NOT output MATCHES "capital\\.qtf +([0-9]+) ")
    message(FATAL_ERROR "search_bench ${case_option}: no row for the query file:\n${output}")
  endif()
  set(${out_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

run_bench(--case-insensitive without_case)
run_bench(--case-sensitive with_case)
if(NOT with_case LESS without_case OR with_case EQUAL 0)
  message(FATAL_ERROR "\"The\" with case matched ${with_case} sentences, without case ${without_case}")
endif()
file(REMOVE_RECURSE ${WORK})
