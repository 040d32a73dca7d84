cmake_minimum_required(VERSION 3.24)
# The installed, stripped kqtarvol.dll with the sample host and the driver doubles of the build in
# a folder of their own: the host must find the doubles' demo controller.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PREFIX}/bin/kqtarvol.dll ${BIN}/kqtarvol-sample-host.exe ${BIN}/kqcntdrv.dll ${BIN}/kqpcibrd.dll
          ${BIN}/kqdoublestate.dll DESTINATION ${WORK})
execute_process(COMMAND ${EMULATOR} ${WORK}/kqtarvol-sample-host.exe WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the sample host exited with ${result}\n${err}")
endif()
foreach(e "openList: 0 KQTARVOL_SUCCESS" "model: \"KQ-8840\"" "bridge attribute: 1")
  string(FIND "${out}" "${e}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks: ${e}")
  endif()
endforeach()
