# cpack reads this once per generator (CPACK_PROJECT_CONFIG_FILE) of the Windows packages.

# Stripping writes the time into a Windows binary's header, so the zip's files and the
# installer's, stripped by two cpack runs, would differ. Both take one time instead: the
# SOURCE_DATE_EPOCH given, or the time the module was linked.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(TIMESTAMP "${CPACK_SOLVANE_MODULE_FILE}" linked "%s" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${linked}")
endif()

# The installer is Solvane-<version>-setup.exe, its staged files at the top of the staging folder,
# without the folder the zip unpacks into.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "Solvane-${CPACK_PACKAGE_VERSION}-setup")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
