# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the Debian package's Depends, from dpkg-shlibdeps run
# over the binaries the package installs. dpkg-shlibdeps wants a debian/control beside it, which
# it reads nothing from here.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(STRINGS "${CPACK_SOLVANE_DEB_BINARIES}" binaries)
  set(work "${CPACK_PACKAGE_DIRECTORY}/shlibdeps")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/debian")
  file(TOUCH "${work}/debian/control")
  execute_process(COMMAND dpkg-shlibdeps -O ${binaries}
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE substvars
    ERROR_VARIABLE errors)
  file(REMOVE_RECURSE "${work}")
  if(NOT status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${binaries}: ${errors}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
