cmake_minimum_required(VERSION 3.24)
# Installs the build into PREFIX and checks the package: the layout, stripped binaries with their
# debug files, the import libraries' members and names, the simulators' marking, the licence in
# the version resources and the line ends of the README, licence and change log. Tools: OBJDUMP,
# NM, AR of the cross toolchain; with READOBJ, PDBUTIL and SYMBOLIZER (llvm-readobj, llvm-pdbutil,
# llvm-symbolizer), also that each DLL's PDB beside it is the one its debug directory names.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(binaries bin/kqtarvol.dll bin/kqtarvol-probe.exe bin/simulator/kqcntdrv.dll bin/simulator/kqpcibrd.dll)
set(expected
    ${binaries}
    include/kqtarvol.h
    lib/kqtarvol.def
    lib/libkqtarvol.dll.a
    lib/kqtarvol.lib
    share/doc/kqtarvol/README.txt
    share/doc/kqtarvol/LICENSE.txt
    share/doc/kqtarvol/CHANGELOG.txt
    lib/cmake/kqtarvol/kqtarvolConfig.cmake
    lib/cmake/kqtarvol/kqtarvolConfigVersion.cmake
    lib/pkgconfig/kqtarvol.pc
    bin/simulator/README.md
    bin/simulator/kqsimulator.example.ini
    share/kqtarvol/examples/README.md
    share/kqtarvol/examples/host/kqtarvolHost.c
    "share/kqtarvol/examples/install/Hardware Descriptions/Controllers/KQ-8840.ini"
    "share/kqtarvol/examples/install/Hardware Descriptions/Controllers/Broken KQ-9999.ini"
    "share/kqtarvol/examples/install/PXIe System Modules/KQ-8381.ini"
    share/kqtarvol/examples/chassis/KQ-1085.ini
    share/kqtarvol/examples/smbios/kq-8840-rsmb.bin)
set(pdbs)
if(PDBUTIL AND READOBJ)
  set(pdbs bin/kqtarvol.pdb bin/simulator/kqcntdrv.pdb bin/simulator/kqpcibrd.pdb)
  list(APPEND expected ${pdbs})
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "missing from the installed tree: ${f}")
  endif()
endforeach()

# Nothing of the tests may be installed: no driver doubles or their state library, no test
# programs. The simulators, with the drivers' names, live only in bin/simulator/.
file(GLOB_RECURSE all RELATIVE ${PREFIX} ${PREFIX}/*)
foreach(f IN LISTS all)
  if(f MATCHES "test_|gtest|gmock|kqdouble|sample-host|linked-host|incomplete" OR
     (f MATCHES "kqcntdrv|kqpcibrd" AND NOT f MATCHES "^bin/simulator/"))
    message(FATAL_ERROR "a test artefact was installed: ${f}")
  endif()
endforeach()

# Each binary is stripped and names its debug file, which holds the debug information.
function(sections file out)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE text RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "objdump -h ${file} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
foreach(f IN LISTS binaries)
  get_filename_component(dir ${PREFIX}/${f} DIRECTORY)
  get_filename_component(name ${f} NAME)
  set(debug ${dir}/.debug/${name}.debug)
  if(NOT EXISTS ${debug})
    message(FATAL_ERROR "no debug file for ${f}")
  endif()
  sections(${PREFIX}/${f} stripped)
  if(NOT stripped MATCHES "\\.gnu_debuglink" OR stripped MATCHES "\\.debug_info")
    message(FATAL_ERROR "${f} is not stripped with a debug link:\n${stripped}")
  endif()
  file(STRINGS ${PREFIX}/${f} link REGEX "^${name}\\.debug$")
  if(NOT link)
    message(FATAL_ERROR "${f} does not name its debug file ${name}.debug")
  endif()
  sections(${debug} full)
  if(NOT full MATCHES "\\.debug_info")
    message(FATAL_ERROR "${debug} holds no debug information")
  endif()
endforeach()

# The installed DLLs import only system DLLs (the runtime is linked in), and each DLL's PDB is
# the one its debug directory asks for: a debugger takes a PDB only when its GUID and age are
# those of the DLL's CodeView record, and looks it up by the record's file name.
foreach(f bin/kqtarvol.dll bin/simulator/kqcntdrv.dll bin/simulator/kqpcibrd.dll)
  execute_process(COMMAND ${OBJDUMP} -p ${PREFIX}/${f} OUTPUT_VARIABLE table RESULT_VARIABLE r)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
  if(NOT r EQUAL 0 OR NOT imports)
    message(FATAL_ERROR "cannot read the imports of ${f}")
  endif()
  foreach(i IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" dll "${i}")
    string(TOUPPER "${dll}" dll)
    if(NOT dll MATCHES "^(KERNEL32|MSVCRT|USER32|ADVAPI32)\\.DLL$" AND NOT dll MATCHES "^API-MS-WIN-")
      message(FATAL_ERROR "${f} imports ${dll}, which is not a system DLL")
    endif()
  endforeach()
endforeach()
foreach(pdb IN LISTS pdbs)
  string(REGEX REPLACE "\\.pdb$" ".dll" dll ${pdb})
  get_filename_component(name ${pdb} NAME)
  execute_process(COMMAND ${READOBJ} --coff-debug-directory ${PREFIX}/${dll}
                  OUTPUT_VARIABLE record RESULT_VARIABLE r1)
  execute_process(COMMAND ${PDBUTIL} dump --summary ${PREFIX}/${pdb} OUTPUT_VARIABLE summary RESULT_VARIABLE r2)
  if(NOT r1 EQUAL 0 OR NOT r2 EQUAL 0)
    message(FATAL_ERROR "cannot read the debug directory of ${dll} or the summary of ${pdb}")
  endif()
  # The record holds the GUID as bytes, the summary in its text form: the first three fields
  # little-endian.
  if(NOT record MATCHES "Type: CodeView.*PDBGUID: \\(([0-9A-F ]+)\\)[ \n]+PDBAge: ([0-9]+)[ \n]+PDBFileName: ([^\n]*)")
    message(FATAL_ERROR "${dll} has no CodeView record:\n${record}")
  endif()
  set(age ${CMAKE_MATCH_2})
  set(file "${CMAKE_MATCH_3}")
  string(REPLACE " " "" b "${CMAKE_MATCH_1}")
  string(SUBSTRING "${b}" 0 16 head)
  string(REGEX REPLACE "^(..)(..)(..)(..)(..)(..)(..)(..)$" "\\4\\3\\2\\1-\\6\\5-\\8\\7" head "${head}")
  string(SUBSTRING "${b}" 16 4 clock)
  string(SUBSTRING "${b}" 20 -1 node)
  set(guid "{${head}-${clock}-${node}}")
  if(NOT summary MATCHES "Age: ([0-9]+)" OR NOT CMAKE_MATCH_1 EQUAL age OR
     NOT summary MATCHES "GUID: ({[0-9A-F-]+})" OR NOT CMAKE_MATCH_1 STREQUAL guid)
    message(FATAL_ERROR "${pdb} is not the PDB of ${dll} (GUID ${guid}, age ${age}):\n${summary}")
  endif()
  if(NOT file STREQUAL name)
    message(FATAL_ERROR "${dll} names its PDB \"${file}\", not ${name}")
  endif()
  # And it holds the line tables of the DLL's own code, not only the linker's public symbols.
  string(REGEX REPLACE "^.*/" "" source ${pdb})
  string(REGEX REPLACE "^kqtarvol\\.pdb$" "src/source/dllmain.cpp" source ${source})
  string(REGEX REPLACE "^(kq[a-z]+)\\.pdb$" "tools/simulator/\\1_sim.cpp" source ${source})
  execute_process(COMMAND ${PDBUTIL} dump --files ${PREFIX}/${pdb} OUTPUT_VARIABLE files RESULT_VARIABLE r)
  string(FIND "${files}" "/${source}\n" at)
  if(NOT r EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${pdb} has no line table of ${source}")
  endif()
endforeach()
# A crash offset in the DLL becomes a function and a line through the PDB alone: the export at
# ordinal 101, symbolized from the stripped DLL and its PDB in a folder without the .debug file.
if(SYMBOLIZER)
  execute_process(COMMAND ${OBJDUMP} -p ${PREFIX}/bin/kqtarvol.dll OUTPUT_VARIABLE table)
  if(NOT table MATCHES "\\+base\\[ *101\\] ([0-9a-f]+) Export RVA")
    message(FATAL_ERROR "bin/kqtarvol.dll has no export at ordinal 101")
  endif()
  set(rva ${CMAKE_MATCH_1})
  set(scratch ${PREFIX}-pdb)
  file(REMOVE_RECURSE ${scratch})
  file(COPY ${PREFIX}/bin/kqtarvol.dll ${PREFIX}/bin/kqtarvol.pdb DESTINATION ${scratch})
  execute_process(COMMAND ${SYMBOLIZER} --obj=kqtarvol.dll --relative-address 0x${rva}
                  WORKING_DIRECTORY ${scratch} OUTPUT_VARIABLE symbolized RESULT_VARIABLE r)
  if(NOT r EQUAL 0 OR NOT symbolized MATCHES "^nKQTALVOREN100_openList\n[^\n]*/src/source/[A-Za-z0-9]+\\.cpp:[1-9]")
    message(FATAL_ERROR "offset 0x${rva} of kqtarvol.dll does not resolve through its PDB:\n${symbolized}")
  endif()
endif()

# The simulators say what they are in their version resource (UTF-16 "SpecialBuild",
# "Simulator"); the DLL does not.
string(HEX "SpecialBuild" ascii)
string(REGEX REPLACE "(..)" "\\100" special "${ascii}")
foreach(f bin/simulator/kqcntdrv.dll bin/simulator/kqpcibrd.dll bin/kqtarvol.dll)
  file(READ ${PREFIX}/${f} hex HEX)
  string(FIND "${hex}" "${special}" at)
  if(f MATCHES "simulator" AND at EQUAL -1)
    message(FATAL_ERROR "${f} is not marked as a simulator")
  elseif(NOT f MATCHES "simulator" AND NOT at EQUAL -1)
    message(FATAL_ERROR "${f} is marked as a special build")
  endif()
endforeach()

# The DLL and the simulators name their licence in their version resource (UTF-16
# "LegalCopyright").
string(HEX "LegalCopyright" ascii)
string(REGEX REPLACE "(..)" "\\100" legal "${ascii}")
foreach(f bin/kqtarvol.dll bin/simulator/kqcntdrv.dll bin/simulator/kqpcibrd.dll)
  file(READ ${PREFIX}/${f} hex HEX)
  string(FIND "${hex}" "${legal}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${f} has no LegalCopyright in its version resource")
  endif()
endforeach()

# Both import libraries: an archive index with each export's cdecl symbol (_name) and import
# pointer (__imp__name), no decorated names, the plain names of the .def. The MinGW library is in
# GNU dlltool's form (an object per export and two for the import descriptor, holding the DLL's
# name and the plain names it imports by), the MSVC library in the short import form (every
# member named after the DLL: three descriptor objects and one short import per export).
file(READ ${PREFIX}/lib/kqtarvol.def def)
foreach(n 101 102 103 104 105 106)
  if(NOT def MATCHES "@${n}")
    message(FATAL_ERROR "kqtarvol.def lacks ordinal ${n}")
  endif()
endforeach()
string(REGEX MATCHALL "nKQTALVOREN100_[A-Za-z0-9]+" exports "${def}")
list(LENGTH exports exportCount)
if(NOT exportCount EQUAL 6)
  message(FATAL_ERROR "kqtarvol.def names ${exportCount} exports, not 6")
endif()
foreach(lib lib/kqtarvol.lib lib/libkqtarvol.dll.a)
  execute_process(COMMAND ${AR} t ${PREFIX}/${lib} OUTPUT_VARIABLE members RESULT_VARIABLE r1)
  execute_process(COMMAND ${NM} -s ${PREFIX}/${lib} OUTPUT_VARIABLE symbols RESULT_VARIABLE r2)
  if(NOT r1 EQUAL 0 OR NOT r2 EQUAL 0)
    message(FATAL_ERROR "cannot read ${lib}")
  endif()
  string(REGEX MATCHALL "[^\n]+" members "${members}")
  list(LENGTH members memberCount)
  if(lib MATCHES "\\.lib$")
    list(REMOVE_DUPLICATES members)
    if(NOT memberCount EQUAL 9 OR NOT members STREQUAL "kqtarvol.dll")
      message(FATAL_ERROR "${lib} is not a short import library of kqtarvol.dll:\n${members}")
    endif()
  else()
    if(NOT memberCount EQUAL 8)
      message(FATAL_ERROR "${lib} has ${memberCount} members, not 6 exports and 2 descriptors")
    endif()
    file(STRINGS ${PREFIX}/${lib} texts)
    foreach(e IN LISTS exports)
      if(NOT e IN_LIST texts)
        message(FATAL_ERROR "${lib} does not import ${e} by its plain name")
      endif()
    endforeach()
    if(NOT "kqtarvol.dll" IN_LIST texts)
      message(FATAL_ERROR "${lib} does not name kqtarvol.dll")
    endif()
  endif()
  if(NOT symbols MATCHES "Archive index:")
    message(FATAL_ERROR "${lib} has no archive index")
  endif()
  if(symbols MATCHES "@[0-9]")
    message(FATAL_ERROR "${lib} has decorated names:\n${symbols}")
  endif()
  foreach(e IN LISTS exports)
    if(NOT symbols MATCHES "\n_${e} in " OR NOT symbols MATCHES "\n__imp__${e} in ")
      message(FATAL_ERROR "${lib} lacks the symbols of ${e}")
    endif()
  endforeach()
endforeach()

# The README, licence and change log are Windows text files: every line ends in CR LF. Read as
# bytes: file(READ) as text drops CRs.
foreach(doc README LICENSE CHANGELOG)
  file(READ ${PREFIX}/share/doc/kqtarvol/${doc}.txt text HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${text}")
  string(REPLACE "0d 0a " "" bare "${bytes}")
  if(bare STREQUAL bytes OR bare MATCHES "(^| )0a ")
    message(FATAL_ERROR "${doc}.txt does not end its lines with CR LF")
  endif()
endforeach()
message(STATUS "installed tree is complete")
