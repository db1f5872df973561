# Modules, queues, sessions and threads of kv_cp: the FTPAPI module's transfer runs on libcurl,
# loaded on the first fetch; only its headers are needed to build.
find_package(CURL REQUIRED)
target_include_directories(kv_cp PUBLIC ${CURL_INCLUDE_DIRS})
target_link_libraries(kv_cp PUBLIC ${CMAKE_DL_LIBS})
