cmake_minimum_required(VERSION 3.24)
# Runs a host program under the emulator in DIR and checks its exit code and that every line
# of EXPECTED (a ;-list of regular expressions) occurs in its output. With OBJDUMP, first checks
# that its import table shows every text of IMPORTS.
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE table RESULT_VARIABLE r)
  foreach(i IN LISTS IMPORTS)
    string(FIND "${table}" "${i}" at)
    if(NOT r EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "the import table of ${PROGRAM} lacks: ${i}\n${table}")
    endif()
  endforeach()
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}\n${err}")
endif()
foreach(e IN LISTS EXPECTED)
  if(NOT out MATCHES "${e}")
    message(FATAL_ERROR "the output lacks: ${e}")
  endif()
endforeach()
