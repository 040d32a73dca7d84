# The package of the Windows build (`cmake --install`, `cpack`): the DLL with its header, .def
# and two import libraries, the probe and the driver simulators, each stripped with its debug
# information in a separate file (and the DLLs with their PDBs), the sample install tree with the
# sample host's source, and the README as a Windows text file.
if(WIN32)
  # Both import libraries come from the .def the DLL is linked with, so they hold exactly its
  # plain cdecl names: libkqtarvol.dll.a for MinGW (-lkqtarvol), made by GNU dlltool, and
  # kqtarvol.lib for MSVC, made by llvm-dlltool in the short import format that MSVC's own
  # librarian writes. GNU dlltool's members carry no SafeSEH marking, so an x86 link with
  # /SAFESEH refuses them.
  find_program(KQ_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  set(KQ_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
  set(KQ_IMPORT_LIBS ${KQ_PACKAGE_DIR}/lib/libkqtarvol.dll.a ${KQ_PACKAGE_DIR}/lib/kqtarvol.lib)
  set(def ${PROJECT_SOURCE_DIR}/src/source/kqtarvol.def)
  add_custom_command(
    OUTPUT ${KQ_IMPORT_LIBS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KQ_PACKAGE_DIR}/lib
    COMMAND ${CMAKE_DLLTOOL} -d ${def} -D kqtarvol.dll -l ${KQ_PACKAGE_DIR}/lib/libkqtarvol.dll.a
    COMMAND ${KQ_LLVM_DLLTOOL} -m i386 -d ${def} -D kqtarvol.dll -l ${KQ_PACKAGE_DIR}/lib/kqtarvol.lib
    DEPENDS ${def}
    WORKING_DIRECTORY ${KQ_PACKAGE_DIR}
    COMMENT "Import libraries from kqtarvol.def")
  add_custom_target(kq_import_libs ALL DEPENDS ${KQ_IMPORT_LIBS})

  install(TARGETS kqtarvol RUNTIME DESTINATION bin)
  install(FILES ${def} ${KQ_IMPORT_LIBS} DESTINATION lib)
  # With KQ_CODEVIEW each DLL's PDB goes beside it, where Visual Studio and WinDbg look first.
  if(KQ_CODEVIEW)
    install(FILES ${KQ_OUTPUT_DIR}/kqtarvol.pdb DESTINATION bin)
  endif()
  set(stripped bin/kqtarvol.dll)
  if(TARGET kqtarvol-probe)
    install(TARGETS kqtarvol-probe RUNTIME DESTINATION bin)
    list(APPEND stripped bin/kqtarvol-probe.exe)
  endif()
  # The simulators carry the real drivers' names: they stay in their own folder, with how to
  # use them.
  if(TARGET kq_simulators)
    install(FILES ${KQ_OUTPUT_DIR}/simulator/kqcntdrv.dll ${KQ_OUTPUT_DIR}/simulator/kqpcibrd.dll
                  tools/simulator/README.md tools/simulator/kqsimulator.example.ini
            DESTINATION bin/simulator)
    if(KQ_CODEVIEW)
      install(FILES ${KQ_OUTPUT_DIR}/simulator/kqcntdrv.pdb ${KQ_OUTPUT_DIR}/simulator/kqpcibrd.pdb
              DESTINATION bin/simulator)
    endif()
    list(APPEND stripped bin/simulator/kqcntdrv.dll bin/simulator/kqpcibrd.dll)
  endif()

  # For consumers: find_package(kqtarvol CONFIG) gives kqtarvol::kqtarvol (SameMajorVersion: the
  # exports and their meaning stay within a major version; the version file also refuses a 64-bit
  # consumer, which cannot load the DLL), and pkg-config --cflags --libs kqtarvol the MinGW flags.
  # Both find the package relative to their own place, so an unpacked ZIP works anywhere.
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${KQ_PACKAGE_DIR}/kqtarvolConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES cmake/kqtarvolConfig.cmake ${KQ_PACKAGE_DIR}/kqtarvolConfigVersion.cmake
          DESTINATION lib/cmake/kqtarvol)
  configure_file(cmake/kqtarvol.pc.in ${KQ_PACKAGE_DIR}/kqtarvol.pc @ONLY)
  install(FILES ${KQ_PACKAGE_DIR}/kqtarvol.pc DESTINATION lib/pkgconfig)

  # Strip in the installed tree; the debug information goes to .debug/NAME.debug beside each
  # binary, where gdb looks for the file that .gnu_debuglink names.
  install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(f ${stripped})
      get_filename_component(dir \"\${root}/\${f}\" DIRECTORY)
      get_filename_component(name \"\${f}\" NAME)
      file(MAKE_DIRECTORY \"\${dir}/.debug\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"\${name}\" \".debug/\${name}.debug\"
                      WORKING_DIRECTORY \"\${dir}\" RESULT_VARIABLE r1)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all \"--add-gnu-debuglink=.debug/\${name}.debug\" \"\${name}\"
                      WORKING_DIRECTORY \"\${dir}\" RESULT_VARIABLE r2)
      if(NOT r1 EQUAL 0 OR NOT r2 EQUAL 0)
        message(FATAL_ERROR \"stripping \${f} failed: \${r1} \${r2}\")
      endif()
    endforeach()")
endif()
install(FILES include/kqtarvol.h DESTINATION include)
if(EXISTS ${PROJECT_SOURCE_DIR}/examples)
  install(DIRECTORY examples/ DESTINATION share/kqtarvol/examples)
endif()
# The README, licence and change log for Windows readers: CR LF line ends and .txt names,
# whatever the checkout has.
configure_file(docs/package-README.txt ${CMAKE_BINARY_DIR}/package/README.txt NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/package/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(CHANGELOG.md ${CMAKE_BINARY_DIR}/package/CHANGELOG.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/package/README.txt ${CMAKE_BINARY_DIR}/package/LICENSE.txt
              ${CMAKE_BINARY_DIR}/package/CHANGELOG.txt
        DESTINATION share/doc/kqtarvol)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kqtarvol)
set(CPACK_PACKAGE_VENDOR "Brannoc")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PXI controller finder of the PXI resource manager")
set(CPACK_PACKAGE_FILE_NAME "kqtarvol-${PROJECT_VERSION}-win32")
include(CPack)
