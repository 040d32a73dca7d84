cmake_minimum_required(VERSION 3.24)
# Compiles SOURCE with COMPILER and FLAGS (separated by "|") into OBJECT and fails on any diagnostic the
# flags make an error. With OBJDUMP, also checks that the object calls the exports through the
# import table (__imp__ symbols, what KQTARVOL_IMPORT as __declspec(dllimport) gives) exactly
# when DLLIMPORT is true.
string(REPLACE "|" ";" FLAGS "${FLAGS}")
execute_process(COMMAND ${COMPILER} ${FLAGS} -c ${SOURCE} -o ${OBJECT}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${COMPILER} ${FLAGS} failed:\n${out}${err}")
endif()
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -r ${OBJECT} OUTPUT_VARIABLE relocations RESULT_VARIABLE r)
  string(FIND "${relocations}" "__imp__nKQTALVOREN100_openList" at)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -r ${OBJECT} failed")
  elseif(DLLIMPORT AND at EQUAL -1)
    message(FATAL_ERROR "KQTARVOL_IMPORT was defined, but the calls do not go through the import table:\n${relocations}")
  elseif(NOT DLLIMPORT AND NOT at EQUAL -1)
    message(FATAL_ERROR "without KQTARVOL_IMPORT the calls go through the import table:\n${relocations}")
  endif()
endif()
