# Installs the build into PREFIX and checks the layout.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
    bin/kqtarvol.dll
    bin/kqtarvol-probe.exe
    include/kqtarvol.h
    lib/kqtarvol.def
    lib/libkqtarvol.dll.a
    share/doc/kqtarvol/README
    share/kqtarvol/examples/README.md
    "share/kqtarvol/examples/install/Hardware Descriptions/Controllers/KQ-8840.ini"
    "share/kqtarvol/examples/install/Hardware Descriptions/Controllers/Broken KQ-9999.ini"
    "share/kqtarvol/examples/install/PXIe System Modules/KQ-8381.ini"
    share/kqtarvol/examples/chassis/KQ-1085.ini
    share/kqtarvol/examples/smbios/kq-8840-rsmb.bin)
foreach(f IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "missing from the installed tree: ${f}")
  endif()
endforeach()
# Nothing of the tests may be installed: no driver doubles, no test programs.
file(GLOB_RECURSE all RELATIVE ${PREFIX} ${PREFIX}/*)
foreach(f IN LISTS all)
  if(f MATCHES "kqcntdrv|kqpcibrd|test_|gtest|gmock")
    message(FATAL_ERROR "a test artefact was installed: ${f}")
  endif()
endforeach()
file(READ ${PREFIX}/lib/kqtarvol.def def)
foreach(n 101 102 103 104 105 106)
  if(NOT def MATCHES "@${n}")
    message(FATAL_ERROR "kqtarvol.def lacks ordinal ${n}")
  endif()
endforeach()
message(STATUS "installed tree is complete")
