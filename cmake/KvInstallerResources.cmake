# kv_add_installer_resources(target): resources/installer.rc with the artwork drawn at build time
# (resources/CMakeLists.txt makes the target kv_installer_artwork and its folder).
function(kv_add_installer_resources target)
  kv_add_resources(${target} ${CMAKE_SOURCE_DIR}/resources/installer.rc
                   INCLUDES ${CMAKE_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/resources/artwork)
  add_dependencies(${target} kv_installer_artwork)
endfunction()
