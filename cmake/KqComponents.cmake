# One static library per source folder. Each folder's CMakeLists.txt calls kq_component();
# a platform-layer folder calls kq_platform_component() and keeps one implementation file per
# platform (windows.cpp, posix.cpp), so each build compiles exactly one of them.
set(KQ_COMMON_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(kq_component name)
  cmake_parse_arguments(KQ "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${KQ_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(${name} PRIVATE ${KQ_COMMON_WARNINGS})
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

# Every folder below DIR that has a CMakeLists.txt is a component; folders never add each other.
function(kq_add_all_subdirectories dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
