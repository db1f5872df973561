# kv_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS threading])
# One GoogleTest executable per module folder, registered with ctest as one test.
function(kv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE KV_SHARED_DIR="${KV_SHARED_DIR}"
                                             KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(KV_SANITIZE OR KV_TSAN)
    # The sanitizer builds compile the tests' own sources unoptimised, which halves their compile
    # time; the code under test keeps the build's optimisation.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
