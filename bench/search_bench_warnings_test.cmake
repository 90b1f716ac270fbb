# search_bench tells what the user's queries leave out (cmake -P, with BENCH
# and CORPUS defined): a word written without its colon, an unknown feature
# and a sibling link on the later sibling are each reported once on stderr,
# naming the text, and the queries still run.
execute_process(
  COMMAND ${BENCH} --rounds 2 --no-scan --no-shared ${CORPUS} "{saw}" "VP(zz)" "CL\\n NP\\n NP [N?]"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "search_bench failed (${status}):\n${output}\n${errors}")
endif()
foreach(told IN ITEMS "\"saw\"" "\"zz\"" "\"N\\?\" of")
  string(REGEX MATCHALL "${told}" found "${errors}")
  list(LENGTH found times)
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "search_bench told ${told} ${times} times:\n${errors}")
  endif()
endforeach()
# Each query still ran.
foreach(row IN ITEMS "\\{saw\\} +2003 " "VP\\(zz\\) +[0-9]+ " "CL\\\\n NP\\\\n NP \\[N\\?\\] +[0-9]+ ")
  if(NOT output MATCHES "\n${row}")
    message(FATAL_ERROR "search_bench: no row for ${row}:\n${output}")
  endif()
endforeach()
