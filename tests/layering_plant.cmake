# Plants one source file holding one include into an empty tree and runs the layering check on
# that tree: a planted upward include must fail the check and be named in its message, a lawful
# one must pass it (so the check is not simply failing everything).
# Run as: cmake -DCHECK=<layering.cmake> -DWORK=<scratch folder> -DFILE=<path in the tree>
#               -DINCLUDE=<header: <name> for angle brackets, else quoted> -DEXPECT=pass|fail
#               [-DALSO=<further empty files of the tree, separated by ':'>] -P this
file(REMOVE_RECURSE ${WORK})
if(INCLUDE MATCHES "^<")
  set(line "#include ${INCLUDE}")
else()
  set(line "#include \"${INCLUDE}\"")
endif()
file(WRITE ${WORK}/${FILE} "// planted by the layering test\n#pragma once\n${line}\n")
string(REPLACE ":" ";" also "${ALSO}")
foreach(other IN LISTS also)
  file(WRITE ${WORK}/${other} "// planted by the layering test\n#pragma once\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(EXPECT STREQUAL "fail")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed ${FILE} with: ${line}")
  endif()
  string(FIND "${err}" "${FILE}: ${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check failed without naming ${FILE}: ${line}\n${err}")
  endif()
elseif(EXPECT STREQUAL "pass")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the check refused a lawful include in ${FILE}: ${line}\n${err}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is pass or fail, not '${EXPECT}'")
endif()
