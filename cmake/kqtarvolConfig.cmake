# find_package(kqtarvol CONFIG) of the package: the imported target kqtarvol::kqtarvol, which
# gives the header's directory, the import library for the consumer's toolchain (kqtarvol.lib for
# MSVC and clang-cl, libkqtarvol.dll.a for MinGW), bin/kqtarvol.dll as its IMPORTED_LOCATION
# (so $<TARGET_FILE:kqtarvol::kqtarvol> and $<TARGET_RUNTIME_DLLS:...> name the DLL) and
# KQTARVOL_IMPORT as __declspec(dllimport). The package is relocatable: every path is taken
# relative to this file, wherever the ZIP was unpacked.
if(NOT WIN32)
  set(kqtarvol_FOUND FALSE)
  set(kqtarvol_NOT_FOUND_MESSAGE "kqtarvol is a 32-bit Windows DLL: configure a Windows (or MinGW) build")
  return()
endif()
get_filename_component(_kqtarvol_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  set(_kqtarvol_implib "${_kqtarvol_prefix}/lib/kqtarvol.lib")
else()
  set(_kqtarvol_implib "${_kqtarvol_prefix}/lib/libkqtarvol.dll.a")
endif()
if(NOT TARGET kqtarvol::kqtarvol)
  add_library(kqtarvol::kqtarvol SHARED IMPORTED)
  set_target_properties(kqtarvol::kqtarvol PROPERTIES
    IMPORTED_LOCATION "${_kqtarvol_prefix}/bin/kqtarvol.dll"
    IMPORTED_IMPLIB "${_kqtarvol_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_kqtarvol_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "KQTARVOL_IMPORT=__declspec(dllimport)")
endif()
set(kqtarvol_INCLUDE_DIRS "${_kqtarvol_prefix}/include")
set(kqtarvol_LIBRARIES kqtarvol::kqtarvol)
unset(_kqtarvol_implib)
unset(_kqtarvol_prefix)
