# cpack reads this once per generator (CPACK_PROJECT_CONFIG_FILE): the installer is
# Solvane-<version>-setup.exe, and its staged files sit at the top of the staging folder, without
# the folder the zip unpacks into.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "Solvane-${CPACK_PACKAGE_VERSION}-setup")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
