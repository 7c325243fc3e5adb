# Plants one source line into an empty tree and runs the game-state check on it: a planted
# mutable value must fail the check and be named in its message, a constant or a function must
# pass it (so the check is not simply failing everything).
# Run as: cmake -DCHECK=<game_state.cmake> -DWORK=<scratch folder> -DFILE=<path in the tree>
#               -DLINE=<the line, without its closing semicolon> -DEXPECT=pass|fail -P this
file(REMOVE_RECURSE ${WORK})
string(ASCII 59 semicolon)
file(WRITE ${WORK}/${FILE} "// planted by the game-state test\nnamespace sufia {\n${LINE}${semicolon}\n}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
string(STRIP "${LINE}" shown)
if(EXPECT STREQUAL "fail")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed ${FILE} with: ${shown}")
  endif()
  string(FIND "${err}" "${FILE}: ${shown}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check failed without naming ${FILE}: ${shown}\n${err}")
  endif()
elseif(EXPECT STREQUAL "pass")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the check refused ${FILE}: ${shown}\n${err}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is pass or fail, not '${EXPECT}'")
endif()
