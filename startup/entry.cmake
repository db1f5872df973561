# The program entry's start-up checks and probes, and the kvinst executable.
# Installer code: it includes platform/os2 headers and the standard library only.
add_library(kv_entry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/boot_drive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boot_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/free_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/os_level.cpp
  ${CMAKE_CURRENT_LIST_DIR}/previous_install.cpp
)
target_include_directories(kv_entry PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kv_entry PUBLIC kv_startup kv_install_log_reader kv_os2_headers)

# The installer links the wizard's pages and what they call: the installation engine with its
# extraction driver, the display detection and the update check. Until all of them are built
# there is no installer to link.
set(kv_engine_libraries kv_install kv_detect kv_update)
set(kv_engine_ready TRUE)
foreach(lib ${kv_engine_libraries})
  if(NOT TARGET ${lib})
    set(kv_engine_ready FALSE)
  endif()
endforeach()

if(TARGET kv_os2_main AND TARGET kv_pm AND kv_engine_ready)
  include(${CMAKE_SOURCE_DIR}/cmake/KvInstallerResources.cmake)
  # Input scripts may name the dialogs and controls as installer_ids.h does.
  file(STRINGS ${CMAKE_SOURCE_DIR}/resources/installer_ids.h kv_id_lines
       REGEX "^#define (DLG|ID)_[A-Z0-9_]+ ")
  set(KV_SCRIPT_NAMES "")
  foreach(line ${kv_id_lines})
    string(REGEX REPLACE "^#define ([A-Z0-9_]+) .*" "\\1" name "${line}")
    string(APPEND KV_SCRIPT_NAMES "    {\"${name}\", ${name}},\n")
  endforeach()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/installer_script_names.cpp.in
                 ${CMAKE_BINARY_DIR}/startup/installer_script_names.cpp @ONLY)
  add_library(kv_installer_script_names STATIC
              ${CMAKE_BINARY_DIR}/startup/installer_script_names.cpp)
  target_include_directories(kv_installer_script_names PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                                                              ${CMAKE_SOURCE_DIR}/resources)
  target_link_libraries(kv_installer_script_names PUBLIC kv_os2_headers kv_pm)
  add_executable(kvinst ${CMAKE_CURRENT_LIST_DIR}/program_entry.cpp)
  set_target_properties(kvinst PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_libraries(kvinst PRIVATE kv_os2_main kv_entry kv_installer_script_names kv_wizard
                                       ${kv_engine_libraries}
                                       kv_boxes kv_wizard_state kv_install_state kv_startup
                                       kv_cp kv_pm kv_display kv_machine)
  kv_add_installer_resources(kvinst)
endif()
