# The Debian packages, one per install component: solvane (the command, the module, its manual
# page and completion, installed with the command) and, when the GEGL operation is built,
# solvane-gegl (the operation in GEGL's module folder, which needs the module of solvane); each
# with the documentation Debian expects in /usr/share/doc/<package>: the copyright file and the
# changelog with the release's entry, and solvane's with the README.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL solvane)
set(CPACK_DEBIAN_SOLVANE_PACKAGE_NAME solvane)
if(TARGET solvane_gegl)
  list(APPEND CPACK_COMPONENTS_ALL gegl)
  set(CPACK_DEBIAN_GEGL_PACKAGE_NAME solvane-gegl)
endif()
# Both come from one source, whose changelog they carry.
set(CPACK_DEBIAN_PACKAGE_SOURCE solvane)
# <package>_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Lines of at most 80 columns, as the control file's readers show them.
string(CONCAT CPACK_DEBIAN_SOLVANE_DESCRIPTION
  "distance gradation video effect and its command-line renderer\n"
  "Solvane makes a colour gradation from the exact Euclidean distance to the\n"
  "edge of a layer's alpha, inside the shape, outside it or both. This package\n"
  "holds the plug-in module built for Linux and the solvane command, which loads\n"
  "it into an embedded host and renders PNG, TIFF and OpenEXR files and numbered\n"
  "sequences through it.")
string(CONCAT CPACK_DEBIAN_GEGL_DESCRIPTION
  "Solvane distance gradation as a GEGL operation, for GIMP\n"
  "The operation solvane:gradation renders the Solvane effect (a colour\n"
  "gradation from the exact Euclidean distance to the edge of a layer's alpha)\n"
  "in GEGL's tools and in GIMP, through the plug-in module of the solvane\n"
  "package, with the same parameters and the same pixels as the solvane command.\n"
  "GIMP lists it under Tools > GEGL Operation.")

# Dependencies on the runtime library packages, read by dpkg-shlibdeps from the binaries when
# cpack runs (debian_depends.cmake). CPack's own dpkg-shlibdeps step would also add postinst and
# postrm scripts calling ldconfig for any shared object below /usr/lib, the module included,
# although the module is no library of the linker's path and ldconfig has nothing to do for it.
# One list of binaries per package, "<component>: <binary>" a line; solvane-gegl also depends
# on the very version of solvane whose module it loads.
set(binaries "solvane: $<TARGET_FILE:Solvane>")
if(TARGET solvane)
  list(APPEND binaries "solvane: $<TARGET_FILE:solvane>")
endif()
if(TARGET solvane_gegl)
  list(APPEND binaries "gegl: $<TARGET_FILE:solvane_gegl>")
  set(CPACK_SOLVANE_GEGL_DEPENDS "solvane (= ${PROJECT_VERSION})")
endif()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/deb-binaries.txt
  CONTENT "$<JOIN:${binaries},\n>\n")
set(CPACK_SOLVANE_DEB_BINARIES ${PROJECT_BINARY_DIR}/packaging/deb-binaries.txt)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian_depends.cmake)

# Stripped as dh_strip strips Debian's binaries: without the compilers' version notes (.comment)
# as well, which no user of the package reads.
function(solvane_strip_comments component)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(binary ${ARGN})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()" COMPONENT ${component})
endfunction()
set(stripped_binaries "${SOLVANE_MODULE_INSTALL_DIR}/$<TARGET_FILE_NAME:Solvane>")
if(TARGET solvane)
  list(APPEND stripped_binaries "${SOLVANE_COMMAND_INSTALL_DIR}/$<TARGET_FILE_NAME:solvane>")
endif()
solvane_strip_comments(solvane ${stripped_binaries})
if(TARGET solvane_gegl)
  solvane_strip_comments(gegl "${SOLVANE_GEGL_INSTALL_DIR}/$<TARGET_FILE_NAME:solvane_gegl>")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/compressed_doc.cmake)
set(debian_docs ${PROJECT_BINARY_DIR}/packaging/doc)
solvane_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${debian_docs}/changelog.gz)
solvane_gzip(${PROJECT_SOURCE_DIR}/README.md ${debian_docs}/README.md.gz)
add_custom_target(solvane_debian_docs ALL
  DEPENDS ${debian_docs}/changelog.gz ${debian_docs}/README.md.gz)
install(FILES
  ${PROJECT_SOURCE_DIR}/packaging/copyright
  ${debian_docs}/changelog.gz
  ${debian_docs}/README.md.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/solvane)
if(TARGET solvane_gegl)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${debian_docs}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/solvane-gegl COMPONENT gegl)
endif()
