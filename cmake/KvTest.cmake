# GoogleTest's headers with the standard ones, precompiled once for all test sources: they take
# most of a test source's compile time. Built with the tests' options (-O0, GoogleTest's
# definitions) so that every test executable can use it.
add_library(kv_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/precompiled_headers.cpp)
target_link_libraries(kv_test_pch PRIVATE GTest::gtest Threads::Threads)
target_compile_options(kv_test_pch PRIVATE -O0)
target_precompile_headers(kv_test_pch PRIVATE <gtest/gtest.h> ${KV_STD_PCH_HEADERS})

# kv_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS threading])
# One GoogleTest executable per module folder, registered with ctest as one test; it writes a
# report of every test case to test-results/NAME.xml.
function(kv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE KV_SHARED_DIR="${KV_SHARED_DIR}"
                                             KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The tests' own sources compile unoptimised, in well under half the time (they are most of
  # the build); the code under test keeps the build's optimisation.
  target_compile_options(${name} PRIVATE -O0)
  target_precompile_headers(${name} REUSE_FROM kv_test_pch)
  # Each test's outcome, skips included, goes to test-results/ for ./test's summary.
  add_test(NAME ${name} COMMAND ${name}
           --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
