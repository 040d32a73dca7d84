# DLLs that leave nothing behind when a host frees them (Windows build).
#
# With the posix thread model the statically linked runtime takes a TLS index, an event and a
# thread handle at every load and never gives them back; a host that loads and frees such a DLL
# about a thousand times runs out of TLS indexes and ends. The win32 thread model takes nothing
# at load; what it takes later (the emulated-TLS key, its locks' semaphores, the emergency
# exception pool) the area pxidrivertools/winlap/runtime records and gives back on FreeLibrary.
#
# kq_clean_runtime(TARGET) builds a DLL that way: its sources compiled and linked by the win32
# thread model compilers (a launcher swaps them in), the runtime area linked in and its entry
# point in front of the runtime's. The DLL's static libraries must be built the same way: never
# headers of one thread model with the libraries of the other in one binary. kq_clean_copy()
# gives a copy of a component, with its dependencies, built so.
#
# With KQ_CODEVIEW (the default) clang and lld compile and link these DLLs, against the same win32
# thread model runtime of the mingw-w64 GCC (its libstdc++, libgcc and crt files), so that each
# DLL gets a PDB beside it, which Windows debuggers read, as well as its DWARF for gdb.
include_guard(GLOBAL)

# GCC writes the unwind entries of a function in a COMDAT section (the template instances and
# inline functions of libstdc++) to a section ".eh_frame$<function>" flagged COMDAT but without a
# COMDAT symbol: GNU ld keeps it with its function, lld 14 drops it. Such a function then has no
# unwind entry, and an exception thrown through it (std::bad_alloc from the std::wstring
# constructor, say) finds no handler: std::terminate. kq_frames_for_lld(ARCHIVE COPY COPIED)
# writes COPY, ARCHIVE with those sections renamed plain ".eh_frame" (and no longer COMDAT), and
# sets COPIED true, when ARCHIVE has any. lld keeps them all and puts them among the other objects'
# entries, before crtend.o's terminator; an entry whose function lld dropped as a duplicate keeps
# the start its object gave it (its own place in .eh_frame), which no code lies at.
function(kq_frames_for_lld archive copy copied)
  set(${copied} FALSE PARENT_SCOPE)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -h ${archive} OUTPUT_VARIABLE headers ERROR_QUIET RESULT_VARIABLE r)
  string(REGEX MATCHALL "\\.eh_frame\\$[^ \n]+" names "${headers}")
  if(NOT r EQUAL 0 OR names STREQUAL "")
    return()
  endif()
  list(REMOVE_DUPLICATES names)
  set(renames)
  foreach(n IN LISTS names)
    list(APPEND renames --rename-section "${n}=.eh_frame,contents,alloc,load,readonly,data")
  endforeach()
  # Deterministic: the same runtime gives the same copy, and so the same script names.
  execute_process(COMMAND ${CMAKE_OBJCOPY} --enable-deterministic-archives ${renames} ${archive} ${copy}
                  RESULT_VARIABLE r ERROR_VARIABLE error)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${CMAKE_OBJCOPY} could not copy ${archive} for lld: ${error}")
  endif()
  set(${copied} TRUE PARENT_SCOPE)
endfunction()

option(KQ_CODEVIEW "Build the DLLs of the win32 thread model with clang and lld, with a PDB each" ON)
if(KQ_CODEVIEW)
  find_program(KQ_CLANG NAMES clang clang-14 REQUIRED)
  find_program(KQ_CLANGXX NAMES clang++ clang++-14 REQUIRED)
  # clang -fuse-ld=lld runs it; looked for here so that a missing lld stops the configure.
  find_program(KQ_LLD NAMES ld.lld REQUIRED)
  # clang finds a GCC installation by a numeric version directory; Debian names the win32 thread
  # model's one "12-win32", so the build tree gets a root that clang reads as one GCC 12: the
  # mingw-w64 headers and libraries, and that GCC's own directory (libstdc++, libgcc, crtbegin.o).
  execute_process(COMMAND ${KQ_WIN32_THREADS_CXX_COMPILER} -print-libgcc-file-name
                  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE r)
  execute_process(COMMAND ${KQ_WIN32_THREADS_CXX_COMPILER} -dumpversion
                  OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "^[0-9]+(\\.[0-9]+)*" version "${version}")
  if(NOT r EQUAL 0 OR NOT EXISTS "${libgcc}" OR version STREQUAL "")
    message(FATAL_ERROR "${KQ_WIN32_THREADS_CXX_COMPILER} does not tell its runtime (KQ_CODEVIEW needs it)")
  endif()
  get_filename_component(gccdir ${libgcc} DIRECTORY)
  set(KQ_CLANG_ROOT ${CMAKE_BINARY_DIR}/kq-clang-root)
  file(REMOVE_RECURSE ${KQ_CLANG_ROOT})
  set(gccroot ${KQ_CLANG_ROOT}/lib/gcc/${KQ_MINGW_PREFIX}/${version})
  file(MAKE_DIRECTORY ${gccroot})
  file(CREATE_LINK ${CMAKE_FIND_ROOT_PATH} ${KQ_CLANG_ROOT}/${KQ_MINGW_PREFIX} SYMBOLIC)
  # That GCC's directory entry by entry, its archives with per-function unwind sections as copies
  # that lld keeps whole (kq_frames_for_lld); what the copies hold goes into the scripts' names.
  file(GLOB entries ${gccdir}/*)
  set(KQ_CLANG_RUNTIME_COPIES)
  foreach(entry IN LISTS entries)
    get_filename_component(name ${entry} NAME)
    if(name MATCHES "\\.a$")
      kq_frames_for_lld(${entry} ${gccroot}/${name} copied)
      if(copied)
        file(MD5 ${gccroot}/${name} hash)
        string(APPEND KQ_CLANG_RUNTIME_COPIES " ${name}:${hash}")
        continue()
      endif()
    endif()
    file(CREATE_LINK ${entry} ${gccroot}/${name} SYMBOLIC)
  endforeach()
  foreach(language C CXX)
    set(compiler ${KQ_CLANG})
    set(name kq-clang)
    if(language STREQUAL "CXX")
      set(compiler ${KQ_CLANGXX})
      set(name kq-clang++)
    endif()
    # The script's name carries a hash of its text: every command line that runs it changes
    # with it, so the build redoes what it compiled and linked.
    set(staged ${CMAKE_BINARY_DIR}/kq-clang/${name}.staged)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/kq-clang-mingw.in ${staged} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    file(MD5 ${staged} hash)
    string(SUBSTRING ${hash} 0 12 hash)
    set(script ${CMAKE_BINARY_DIR}/kq-clang/${name}-${hash})
    file(GLOB stale ${CMAKE_BINARY_DIR}/kq-clang/${name}-*)
    list(REMOVE_ITEM stale ${script})
    if(stale)
      file(REMOVE ${stale})
    endif()
    file(COPY_FILE ${staged} ${script} ONLY_IF_DIFFERENT)
    set(KQ_CLEANRT_${language}_COMPILER ${script} CACHE INTERNAL "")
  endforeach()
else()
  set(KQ_CLEANRT_C_COMPILER ${KQ_WIN32_THREADS_C_COMPILER} CACHE INTERNAL "")
  set(KQ_CLEANRT_CXX_COMPILER ${KQ_WIN32_THREADS_CXX_COMPILER} CACHE INTERNAL "")
endif()

# Compiles (and, for a DLL, links) TARGET with the win32 thread model compilers (clang with
# their runtime under KQ_CODEVIEW).
function(kq_win32_threads target)
  set(KQ_SWAP_COMPILER ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kq-swap-compiler.sh)
  set_target_properties(${target} PROPERTIES
    C_COMPILER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_CLEANRT_C_COMPILER}"
    CXX_COMPILER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_CLEANRT_CXX_COMPILER}"
    C_LINKER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_CLEANRT_C_COMPILER}"
    CXX_LINKER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_CLEANRT_CXX_COMPILER}")
endfunction()

# kq_clean_copy(TARGET): TARGET_cleanrt, a copy of the static library TARGET and of every static
# library it links, compiled by kq_win32_threads(). Made at the end of the configure, when every
# library it links is defined (one defined in a later folder would otherwise be linked as it is,
# built with the other thread model); use the copy by name until then.
function(kq_clean_copy target)
  # A deferred call reads its variables when it runs: the name goes in as text.
  cmake_language(EVAL CODE
                 "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL kq_clean_copy_now [[${target}]])")
endfunction()

function(kq_clean_copy_now target)
  set(copy ${target}_cleanrt)
  if(TARGET ${copy})
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(absolute)
  foreach(s IN LISTS sources)
    if(IS_ABSOLUTE ${s})
      list(APPEND absolute ${s})
    else()
      list(APPEND absolute ${dir}/${s})
    endif()
  endforeach()
  add_library(${copy} STATIC EXCLUDE_FROM_ALL ${absolute})
  kq_win32_threads(${copy})
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${copy} PROPERTY ${property} ${value})
    endif()
  endforeach()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  foreach(l IN LISTS libraries)
    if(TARGET ${l})
      get_target_property(type ${l} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        kq_clean_copy_now(${l})
        target_link_libraries(${copy} PUBLIC ${l}_cleanrt)
        continue()
      endif()
    endif()
    if(l)
      target_link_libraries(${copy} PUBLIC ${l})
    endif()
  endforeach()
endfunction()

# kq_clean_runtime(TARGET): the DLL TARGET built with the win32 thread model, the runtime's
# holdings given back on FreeLibrary.
function(kq_clean_runtime target)
  kq_win32_threads(${target})
  kq_win32_threads(kq_winlap_runtime)
  # Whole: the entry point and the recording slots that --wrap needs are in one object.
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,kq_winlap_runtime>")
  target_link_options(${target} PRIVATE -Wl,-e,_kqDllEntry@12)
  if(KQ_CODEVIEW)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.def$")
    foreach(def IN LISTS sources)
      kq_literal_exports(${target} ${def})
    endforeach()
  endif()
endfunction()

# lld 14 starts the export table it makes from a .def at ordinal 0 (ordinals 101 to 106 become
# 101 empty entries and six), where GNU ld starts it at the lowest ordinal. So a DLL with a .def
# that lld links gets the table GNU dlltool makes from it, as an object whose .edata section lld
# takes in place of its own, and the import library dlltool makes from the same .def.
function(kq_literal_exports target def)
  get_target_property(dir ${target} SOURCE_DIR)
  get_filename_component(def ${def} ABSOLUTE BASE_DIR ${dir})
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(name ${name}${CMAKE_SHARED_LIBRARY_SUFFIX})
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.o)
  add_custom_command(OUTPUT ${object}
                     COMMAND ${CMAKE_DLLTOOL} -d ${def} -D ${name} -e ${object}
                     DEPENDS ${def} VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set_source_files_properties(${def} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY TRUE)
  target_sources(${target} PRIVATE ${object})
  # Nothing else exported: without exports of its own lld would export every symbol.
  target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_DLLTOOL} -d ${def} -D ${name} -l $<TARGET_LINKER_FILE:${target}>
                     VERBATIM)
endfunction()
