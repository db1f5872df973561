# Modules, queues, sessions and threads of kv_cp: the FTPAPI module's transfer runs on libcurl.
find_package(CURL REQUIRED)
target_link_libraries(kv_cp PUBLIC CURL::libcurl)
