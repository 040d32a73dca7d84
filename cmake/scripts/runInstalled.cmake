cmake_minimum_required(VERSION 3.24)
# The package as a host developer meets it: in a copy of the installed tree PREFIX, the sample
# host is built by the MinGW command its own comment gives, exactly as written, from the package
# root; then it runs under EMULATOR with the installed, stripped kqtarvol.dll beside the build's
# driver doubles (BIN) and must find the doubles' demo controller and the DLL's version.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/run)
file(COPY ${PREFIX}/ DESTINATION ${WORK}/package)
set(source ${WORK}/package/share/kqtarvol/examples/host/kqtarvolHost.c)
file(STRINGS ${source} line REGEX "^ \\*   MinGW: ")
string(REGEX REPLACE "^ \\*   MinGW: +" "" command "${line}")
if(NOT command MATCHES "kqtarvolHost\\.exe$")
  message(FATAL_ERROR "no MinGW build line in ${source}: '${line}'")
endif()
execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY ${WORK}/package
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the sample host's build line failed from the package root: ${command}\n${out}${err}")
endif()
file(COPY ${WORK}/package/kqtarvolHost.exe ${WORK}/package/bin/kqtarvol.dll ${BIN}/kqcntdrv.dll ${BIN}/kqpcibrd.dll
          ${BIN}/kqdoublestate.dll DESTINATION ${WORK}/run)
execute_process(COMMAND ${EMULATOR} ${WORK}/run/kqtarvolHost.exe WORKING_DIRECTORY ${WORK}/run
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the sample host exited with ${result}\n${err}")
endif()
foreach(e "library version ${VERSION}" "openList: 0 KQTARVOL_SUCCESS" "model: \"KQ-8840\"" "bridge attribute: 1")
  string(FIND "${out}" "${e}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks: ${e}")
  endif()
endforeach()
