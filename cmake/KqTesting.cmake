# GoogleTest built from Debian's sources with the project's compiler, and one function to add a
# test program. In the Windows build every test runs under Wine in a private prefix inside the
# build tree, served by one persistent wineserver that the "wine" fixture starts and stops.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(KQ_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/kq-wine.in ${CMAKE_BINARY_DIR}/kq-wine
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/kq-wine)
endif()

if(NOT BUILD_TESTING)
  return()
endif()

if(NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(KQ_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  add_subdirectory(${KQ_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  add_test(NAME wine_start COMMAND ${CMAKE_BINARY_DIR}/kq-wine --start)
  add_test(NAME wine_stop COMMAND ${CMAKE_BINARY_DIR}/kq-wine --stop)
  # Creating the prefix takes a minute on a slow machine; stopping the server, a moment.
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endif()

# kq_test_properties(TEST [TIMEOUT seconds] [other properties...]): the time limit of a test
# program and, in the Windows build, the Wine fixture. The default limit is several times the
# slowest program's time on two cores, so that a hang ends the run in minutes. Under Wine the
# program itself gets the limit less a minute (kq-wine's KQ_WINE_TIMEOUT): kq-wine then ends it,
# and ends a wineserver that no longer answers, so that the tests after it do not hang too.
function(kq_test_properties test)
  cmake_parse_arguments(KQ "" "TIMEOUT" "" ${ARGN})
  if(NOT KQ_TIMEOUT)
    set(KQ_TIMEOUT 420)
  endif()
  set_tests_properties(${test} PROPERTIES TIMEOUT ${KQ_TIMEOUT} ${KQ_UNPARSED_ARGUMENTS})
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    math(EXPR wineTimeout "${KQ_TIMEOUT} - 60")
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine
                         ENVIRONMENT_MODIFICATION "KQ_WINE_TIMEOUT=set:${wineTimeout}")
  endif()
endfunction()

# kq_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...]): one GoogleTest program, run by ctest in
# both builds. The fuzzing build runs only its fuzz targets; the ThreadSanitizer build runs the
# programs labelled "concurrency" (and builds the targets its build preset names).
function(kq_add_gtest name)
  if(KQ_FUZZ)
    return()
  endif()
  cmake_parse_arguments(KQ "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${KQ_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${KQ_LIBS} kq_headers kq_warnings GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${KQ_OUTPUT_DIR})
  kq_test_properties(${name})
  if(KQ_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${KQ_LABELS}")
  endif()
endfunction()

# kq_add_fuzzer(NAME SOURCES ... LIBS ... [RUNS n]): a libFuzzer target (fuzzing build only).
# ctest runs it over its seed corpus (the folder "corpus" beside the CMakeLists.txt) and then for
# a bounded number of generated inputs; a crash or sanitizer report fails the test.
function(kq_add_fuzzer name)
  if(NOT KQ_FUZZ)
    return()
  endif()
  cmake_parse_arguments(KQ "" "RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT KQ_RUNS)
    set(KQ_RUNS 20000)
  endif()
  add_executable(${name} ${KQ_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${KQ_LIBS} kq_headers)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                   $<TARGET_FILE:${name}> -runs=${KQ_RUNS} -max_len=4096 -seed=1
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${work} ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  file(MAKE_DIRECTORY ${work})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
