# One static library per source folder. Each folder's CMakeLists.txt calls kq_component();
# a platform-layer folder calls kq_platform_component() and keeps one implementation file per
# platform (windows.cpp, posix.cpp), so each build compiles exactly one of them.

# The project's warnings, for every target it builds: link kq_warnings PRIVATE. KQ_WERROR makes
# them errors (off by default, so that a newer compiler's new warning does not stop a build).
option(KQ_WERROR "Treat the project's warnings as errors" OFF)
set(KQ_COMMON_WARNINGS -Wall -Wextra -Wno-unused-parameter)
add_library(kq_warnings INTERFACE)
target_compile_options(kq_warnings INTERFACE ${KQ_COMMON_WARNINGS} $<$<BOOL:${KQ_WERROR}>:-Werror>)

# Sources include each other by their path below src/ (and the host header by its name), so the
# roots are published once, by kq_headers, which every component links; a target that includes
# the library's headers states it by linking a component or kq_headers.
add_library(kq_headers INTERFACE)
target_include_directories(kq_headers INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)

# Where a target's program or library goes: DIR below the output directory (bin/), for programs
# that must find their own set of driver libraries beside them.
function(kq_output_directory target dir)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KQ_OUTPUT_DIR}/${dir}
                                             LIBRARY_OUTPUT_DIRECTORY ${KQ_OUTPUT_DIR}/${dir})
endfunction()

function(kq_component name)
  cmake_parse_arguments(KQ "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${KQ_SOURCES})
  target_link_libraries(${name} PUBLIC kq_headers PRIVATE kq_warnings)
  if(KQ_DEPS)
    target_link_libraries(${name} PUBLIC ${KQ_DEPS})
  endif()
endfunction()

function(kq_platform_component name)
  cmake_parse_arguments(KQ "" "" "SOURCES;DEPS;WINDOWS_LIBS;POSIX_LIBS" ${ARGN})
  kq_component(${name} SOURCES ${KQ_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/${KQ_PLATFORM}.cpp DEPS ${KQ_DEPS})
  if(WIN32 AND KQ_WINDOWS_LIBS)
    target_link_libraries(${name} PUBLIC ${KQ_WINDOWS_LIBS})
  elseif(NOT WIN32 AND KQ_POSIX_LIBS)
    target_link_libraries(${name} PUBLIC ${KQ_POSIX_LIBS})
  endif()
endfunction()

# kq_add_subdirectories([OPTIONAL] DIR ...): the folders below the current one that build
# something, listed by hand in src/, tests/ and tools/CMakeLists.txt (a new folder goes into
# that list). A folder after OPTIONAL may be missing. kq_check_listed_folders() then stops the
# configure on a folder with a CMakeLists.txt that no list names, so that none is left out unseen.
function(kq_add_subdirectories)
  set(optional FALSE)
  foreach(d IN LISTS ARGN)
    if(d STREQUAL "OPTIONAL")
      set(optional TRUE)
      continue()
    endif()
    if(optional AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      set(optional FALSE)
      continue()
    endif()
    set(optional FALSE)
    add_subdirectory(${d})
    set_property(GLOBAL APPEND PROPERTY KQ_LISTED_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
endfunction()

# Checks that every folder below ROOT with a CMakeLists.txt was added by a list (see above).
function(kq_check_listed_folders root)
  file(GLOB_RECURSE lists ${root}/*/CMakeLists.txt)
  get_property(listed GLOBAL PROPERTY KQ_LISTED_FOLDERS)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    if(NOT d IN_LIST listed)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${d})
      file(RELATIVE_PATH lists ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "${rel} has a CMakeLists.txt, but no kq_add_subdirectories() names it: "
                          "add it to the list in ${lists}")
    endif()
  endforeach()
endfunction()
