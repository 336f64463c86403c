# Read by cpack (CPACK_PROJECT_CONFIG_FILE): each Debian package's Depends, from dpkg-shlibdeps run
# over the binaries the package installs, and its description. dpkg-shlibdeps wants a debian/control beside it, which
# it reads nothing from here.
# Each package's binaries are listed as "<component>: <binary>" (debian_package.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  # Each package's description begins with its own synopsis line: cpack would put the shared
  # summary above every one of them.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
  file(STRINGS "${CPACK_SOLVANE_DEB_BINARIES}" lines)
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    set(binaries "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^${component}: (.+)$")
        list(APPEND binaries "${CMAKE_MATCH_1}")
      endif()
    endforeach()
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
    string(TOUPPER ${component} upper)
    set(depends "${CMAKE_MATCH_1}")
    if(upper STREQUAL "GEGL")
      string(PREPEND depends "${CPACK_SOLVANE_GEGL_DEPENDS}, ")
    endif()
    set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends}")
  endforeach()
endif()
