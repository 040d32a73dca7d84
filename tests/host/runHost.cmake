cmake_minimum_required(VERSION 3.24)
# Runs a host program under the emulator in DIR and checks its exit code and that every line
# of EXPECTED (a ;-list of regular expressions) occurs in its output.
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
