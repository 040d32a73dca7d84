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
include_guard(GLOBAL)

# Compiles (and, for a DLL, links) TARGET with the win32 thread model compilers.
function(kq_win32_threads target)
  set(KQ_SWAP_COMPILER ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kq-swap-compiler.sh)
  set_target_properties(${target} PROPERTIES
    C_COMPILER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_WIN32_THREADS_C_COMPILER}"
    CXX_COMPILER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_WIN32_THREADS_CXX_COMPILER}"
    C_LINKER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_WIN32_THREADS_C_COMPILER}"
    CXX_LINKER_LAUNCHER "${KQ_SWAP_COMPILER};${KQ_WIN32_THREADS_CXX_COMPILER}")
endfunction()

# kq_clean_copy(TARGET): TARGET_cleanrt, a copy of the static library TARGET and of every static
# library it links, compiled by kq_win32_threads().
function(kq_clean_copy target)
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
        kq_clean_copy(${l})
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
endfunction()
