# The Windows installer, Solvane-<version>-setup.exe, beside the zip: cpack's NSIS generator
# stages the same install rules and runs makensis on our own script,
# packaging/windows-installer/NSIS.template.in (cpack finds it by that name on CPACK_MODULE_PATH),
# which installs the module into the host's plug-in folder and the rest into Program Files.
# Included by packaging.cmake for Windows builds; needs makensis (Debian's nsis) when cpack runs.

list(APPEND CPACK_GENERATOR NSIS)
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows-installer)
set(CPACK_NSIS_SOLVANE_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/packaging/windows-installer)
# Per generator: one time in the stripped binaries' headers, so that the installer's files are
# the zip's byte for byte; the installer's own file name, its files without the zip's top folder.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows_cpack_settings.cmake)
# After staging: the list of staged files the installer installs and the uninstaller removes.
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows_installer_files.cmake)

get_target_property(solvane_module_suffix Solvane SUFFIX)
set(CPACK_NSIS_SOLVANE_MODULE "Solvane${solvane_module_suffix}")
get_target_property(solvane_module_dir Solvane LIBRARY_OUTPUT_DIRECTORY)
set(CPACK_SOLVANE_MODULE_FILE "${solvane_module_dir}/${CPACK_NSIS_SOLVANE_MODULE}")
# Windows version resources take four numbers.
set(solvane_patch 0)
if(NOT PROJECT_VERSION_PATCH STREQUAL "")
  set(solvane_patch ${PROJECT_VERSION_PATCH})
endif()
set(CPACK_NSIS_SOLVANE_FILE_VERSION
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${solvane_patch}.0")
