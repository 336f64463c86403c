# cpack runs this after staging the install rules for each generator (CPACK_PRE_BUILD_SCRIPTS).
# For the installer it writes installed-files.nsh beside the staging folder: one line per staged
# file, which the installer script expands into each of its steps (unpack, check, replace,
# remove), so that the installer installs and the uninstaller removes exactly the files the
# install rules give.
if(NOT CPACK_GENERATOR STREQUAL "NSIS")
  return()
endif()

file(GLOB staged RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" LIST_DIRECTORIES true
  "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT staged)
set(lines "")
foreach(name IN LISTS staged)
  if(IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/${name}")
    message(FATAL_ERROR "The installer installs one flat folder, but the install rules made "
      "the folder ${name}")
  endif()
  # The names go into the script as they are: nothing NSIS would read as a variable or a quote.
  if(NOT name MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "The installer cannot name the staged file ${name}")
  endif()
  string(APPEND lines "  !insertmacro \${ACTION} \"${name}\"\n")
endforeach()
if(NOT CPACK_NSIS_SOLVANE_MODULE IN_LIST staged)
  message(FATAL_ERROR "The install rules gave no ${CPACK_NSIS_SOLVANE_MODULE} for the installer")
endif()

file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/installed-files.nsh"
  "; The files the Windows install rules give, made by cpack from its staging folder.\n"
  "!macro SOLVANE_FOR_EACH_INSTALLED_FILE ACTION\n"
  "${lines}"
  "!macroend\n")
