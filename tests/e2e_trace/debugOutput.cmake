# Runs the debugger case of test_e2e_trace with Wine's OutputDebugString output on, and finds
# every step line of the file trace of the same discovery among the debugger's lines. Wine names
# the channel debugstr in newer releases and seh (as a warning) in older ones: both are turned on.
#   cmake -DPROGRAM=<exe> -DPREFIX=<wine prefix> -DREFERENCE=<file> -P debugOutput.cmake
file(REMOVE ${REFERENCE})
string(REPLACE "/" "\\" reference_windows "Z:${REFERENCE}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} WINEARCH=win32 WINEDEBUG=+debugstr,warn+seh
          WINEDLLOVERRIDES=mscoree,mshtml= KQ_TRACE_REFERENCE=${reference_windows}
          wine ${PROGRAM} --gtest_filter=TraceE2E.DebugSendsTheSameLinesToTheDebugger
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the case failed (${result}):\n${out}")
endif()
if(NOT EXISTS ${REFERENCE})
  message(FATAL_ERROR "the case wrote no file trace to ${REFERENCE}")
endif()

# The debugger's lines without their time, process and thread, as Wine quotes them.
string(REPLACE ";" "<semicolon>" err "${err}")
string(REPLACE "\n" ";" err_lines "${err}")
set(debug_lines "")
foreach(line IN LISTS err_lines)
  if(line MATCHES "OutputDebugStringA \"[^ ]+ pid=[0-9]+ tid=[0-9]+ (.*)\\\\n\"$")
    list(APPEND debug_lines "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH debug_lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "no trace line in the debugger's output:\n${err}")
endif()

file(STRINGS ${REFERENCE} reference_lines)
file(REMOVE ${REFERENCE})
set(compared 0)
foreach(line IN LISTS reference_lines)
  string(REGEX REPLACE "^[^ ]+ pid=[0-9]+ tid=[0-9]+ " "" step "${line}")
  # The first line names the destination, which differs between the two.
  if(step MATCHES "^trace ")
    continue()
  endif()
  string(REPLACE "\\" "\\\\" quoted "${step}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE ";" "<semicolon>" quoted "${quoted}")
  list(FIND debug_lines "${quoted}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "not in the debugger's output: ${step}\ndebugger lines:\n${debug_lines}")
  endif()
  math(EXPR compared "${compared} + 1")
endforeach()
if(compared LESS 5)
  message(FATAL_ERROR "only ${compared} step lines compared")
endif()
message(STATUS "${compared} step lines found in the debugger's output")
