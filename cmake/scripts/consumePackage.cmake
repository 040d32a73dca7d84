cmake_minimum_required(VERSION 3.24)
# The installed package PREFIX consumed from a copy at another place (an unpacked ZIP is
# anywhere): a CMake project (PROJECT, a template) finds it with find_package and builds a host
# (HOST_SOURCE) with the MinGW toolchain TOOLCHAIN, and the same host is built with the flags of
# pkg-config (C_COMPILER); each runs under EMULATOR beside the build's driver doubles (BIN) and
# must find their demo controller. Then the target's import library for an MSVC and a MinGW
# toolchain, and the versions and pointer sizes the version file accepts. VERSION: the package's version.
file(REMOVE_RECURSE ${WORK})
file(COPY ${PREFIX}/ DESTINATION ${WORK}/unpacked)
set(package ${WORK}/unpacked)
file(MAKE_DIRECTORY ${WORK}/src)
configure_file(${PROJECT} ${WORK}/src/CMakeLists.txt COPYONLY)
configure_file(${HOST_SOURCE} ${WORK}/src/linkedHost.c COPYONLY)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# runHost(DIR EXE): runs a host beside the doubles and checks what it found.
function(runHost dir exe)
  file(COPY ${BIN}/kqcntdrv.dll ${BIN}/kqpcibrd.dll ${BIN}/kqdoublestate.dll DESTINATION ${dir})
  execute_process(COMMAND ${EMULATOR} ${dir}/${exe} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT out MATCHES "linked openList: 0 KQTARVOL_SUCCESS, item count 1\nlinked vendor: \"Brannoc\"")
    message(FATAL_ERROR "${dir}/${exe} exited with ${result}:\n${out}${err}")
  endif()
endfunction()

# CMake: configure, build (the DLL is copied beside the host by the project), run.
run("configuring the consumer project"
    ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G Ninja -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_PREFIX_PATH=${package} -DCMAKE_BUILD_TYPE=Release)
run("building the consumer project" ${CMAKE_COMMAND} --build ${WORK}/build -v)
if(NOT out MATCHES "KQTARVOL_IMPORT=\"?__declspec\\(dllimport\\)" OR NOT out MATCHES "libkqtarvol\\.dll\\.a")
  message(FATAL_ERROR "the consumer was not compiled with KQTARVOL_IMPORT or not linked with libkqtarvol.dll.a:\n${out}")
endif()
if(NOT EXISTS ${WORK}/build/kqtarvol.dll)
  message(FATAL_ERROR "\$<TARGET_RUNTIME_DLLS> did not name the package's kqtarvol.dll")
endif()
runHost(${WORK}/build consumer-host.exe)

# pkg-config, of the copy only: nothing of this machine's own search path.
set(ENV{PKG_CONFIG_LIBDIR} ${package}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
run("pkg-config --modversion kqtarvol" pkg-config --modversion kqtarvol)
string(STRIP "${out}" modversion)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config says version '${modversion}', the package is ${VERSION}")
endif()
run("pkg-config --cflags --libs kqtarvol" pkg-config --cflags --libs kqtarvol)
separate_arguments(flags UNIX_COMMAND "${out}")
file(MAKE_DIRECTORY ${WORK}/pkgconfig)
run("building the host with pkg-config's flags"
    ${C_COMPILER} ${WORK}/src/linkedHost.c ${flags} -o ${WORK}/pkgconfig/pkgconfig-host.exe)
file(COPY ${package}/bin/kqtarvol.dll DESTINATION ${WORK}/pkgconfig)
runHost(${WORK}/pkgconfig pkgconfig-host.exe)

# Which import library for which toolchain, and the version check.
foreach(msvc 1 0)
  run("configuring the selection check" ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/selection-${msvc}
      -DKQ_SELECTION_ONLY=ON -DKQ_PRETEND_MSVC=${msvc} -DCMAKE_PREFIX_PATH=${package})
  if(msvc)
    set(implib "${package}/lib/kqtarvol.lib")
  else()
    set(implib "${package}/lib/libkqtarvol.dll.a")
  endif()
  string(FIND "${out}" "kqtarvol ${VERSION} implib: ${implib}\n" at)
  string(FIND "${out}" "kqtarvol 17 found: 0\n" refused)
  string(FIND "${out}" "kqtarvol for 64-bit found: 0\n" refused64)
  if(at EQUAL -1 OR refused EQUAL -1 OR refused64 EQUAL -1)
    message(FATAL_ERROR "MSVC=${msvc}: expected implib ${implib}, version 17 and a 64-bit build refused:\n${out}")
  endif()
endforeach()
message(STATUS "the package is found by CMake and pkg-config, and its hosts run")
