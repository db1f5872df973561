// Empty: the targets kv_std_pch and kv_test_pch exist to build the precompiled headers that the
// other targets share (cmake/KvPrecompiledHeaders.cmake).
