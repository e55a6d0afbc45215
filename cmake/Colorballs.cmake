# colorballs_library(NAME SOURCES ... [DEPS ...])
# A static library whose headers are included by path from the source root.
function(colorballs_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# colorballs_test(NAME SOURCES ... [DEPS ...])
# A GoogleTest executable whose cases CTest runs one by one.
function(colorballs_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Two properties of one value each: gtest_discover_tests cannot pass a list-valued property.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
                                  ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy")
endfunction()

# colorballs_benchmark(NAME SOURCES ... [DEPS ...])
function(colorballs_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# colorballs_fuzz_target(NAME TEST TEST_NAME SOURCES ... [DEPS ...] CORPUS DIR [DICT FILE]
#                        [MAX_LEN N])
# A libFuzzer target (clang only; elsewhere nothing is made). It compiles the code under test
# from its SOURCES itself, so that the code carries the fuzzer's coverage instrumentation. CTest
# runs it for 25 s from the seed CORPUS (new inputs go to a work folder in the build tree)
# through cmake/fuzz_run.py, which keeps the run's executions and coverage for scripts/test.
function(colorballs_fuzz_target name)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "TEST;CORPUS;DICT;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(ARG_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
  file(MAKE_DIRECTORY ${work})
  set(dict "")
  if(ARG_DICT)
    set(dict -dict=${ARG_DICT})
  endif()
  # The runner keeps each run's executions and coverage in fuzz-results/, for scripts/test.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz-results)
  add_test(NAME ${ARG_TEST}
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/fuzz_run.py
                   ${PROJECT_BINARY_DIR}/fuzz-results/${ARG_TEST}.txt ${ARG_TEST} --
                   $<TARGET_FILE:${name}> -max_total_time=25 -max_len=${ARG_MAX_LEN} -timeout=10
                   ${dict} -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}-
                   ${work} ${ARG_CORPUS})
  set_tests_properties(${ARG_TEST} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()
