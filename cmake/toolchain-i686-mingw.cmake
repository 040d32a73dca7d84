# Cross-compiles the product for 32-bit Windows with mingw-w64. The test programs use the posix
# thread model (they need std::thread); the DLLs that hosts load again and again, the product
# and the driver simulators, are built with the win32 thread model by kq_clean_runtime()
# (cmake/KqCleanRuntime.cmake), whose runtime takes nothing at load that it cannot give back.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KQ_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${KQ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KQ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${KQ_MINGW_PREFIX}-windres)
# The same compilers with the win32 thread model: their own headers, runtime and libraries.
set(KQ_WIN32_THREADS_C_COMPILER   ${KQ_MINGW_PREFIX}-gcc-win32)
set(KQ_WIN32_THREADS_CXX_COMPILER ${KQ_MINGW_PREFIX}-g++-win32)
set(CMAKE_FIND_ROOT_PATH /usr/${KQ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The DLL and every test program must need only system DLLs, so the runtime is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# A whole archive as both linkers take it: lld, which links the win32 thread model DLLs, knows
# no --push-state (the form CMake picks for GNU ld).
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>"
                                                     "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()
