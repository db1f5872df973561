# Precompiled headers. The standard headers are most of the compile time of a typical source here
# (C++20's <algorithm>, <filesystem> and <string> alone take about a second at every include), so
# they are compiled once per build folder and shared by every C++ target: kv_std_pch for the
# program's code, kv_test_pch (cmake/KvTest.cmake) with GoogleTest for the tests at -O0.
# A precompiled header only serves sources compiled with the same options; the sanitizer builds
# make their own with their flags; where one does not fit, g++ reads the headers as text and
# says so (CMake adds -Winvalid-pch).
# g++ 12 forgets the standard library's own "#pragma GCC diagnostic" when it reads a precompiled
# header, so in the -O2 build a chain like std::string("a") + b + "c" can draw a false
# -Warray-bounds or -Wstringop-overflow from inside <string>; appending with += avoids it.
set(KV_STD_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional>
  <set> <span> <stdexcept> <string> <string_view> <thread> <utility> <vector>)

# ccache passes over every source that uses a precompiled header unless it is told to hash the
# header as preprocessed and to accept one made moments ago; the launcher gives it those settings.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" OR CMAKE_CXX_COMPILER MATCHES "ccache")
  add_compile_options(-fpch-preprocess)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

add_library(kv_std_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/precompiled_headers.cpp)
target_precompile_headers(kv_std_pch PRIVATE ${KV_STD_PCH_HEADERS})

# kv_share_std_pch(DIR): every C++ target made in DIR and below that has no precompiled header of
# its own uses kv_std_pch's.
function(kv_share_std_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target STREQUAL kv_std_pch)
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT own AND NOT reused)
      target_precompile_headers(${target} REUSE_FROM kv_std_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kv_share_std_pch(${subdir})
  endforeach()
endfunction()

