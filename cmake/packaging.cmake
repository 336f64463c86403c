# Release packages, made by cpack from the install rules (make package): on Linux a Debian
# package of the command and the module under /usr, for Windows a zip of one folder holding what
# the Windows install rules give, a README.txt and the licence texts of the libraries linked in.

set(CPACK_PACKAGE_VENDOR "Pelko")
set(CPACK_PACKAGE_CONTACT
  "Solvane maintainers <maintainers@users.noreply.c-seed-0d18dbd2.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "distance gradation video effect and its command-line renderer")
# Symbols are for debugging builds, not for users' machines.
set(CPACK_STRIP_FILES ON)
# The install step, cpack's included, installs what is built and builds nothing itself:
# make package builds just the packaged targets first, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Licence texts travel beside the Windows binaries as LICENSE-<name>.txt. A library that is
# linked in but whose text is missing stops the configuration: the zip must not ship without it.
function(solvane_install_license name)
  list(LENGTH ARGN count)
  if(count EQUAL 0)
    message(FATAL_ERROR "No licence text found for ${name}, which the Windows binaries link")
  endif()
  foreach(text IN LISTS ARGN)
    if(NOT EXISTS "${text}")
      message(FATAL_ERROR "Licence text of ${name} (linked into the Windows binaries) is missing: "
        "${text}")
    endif()
    if(count EQUAL 1)
      set(target_name "LICENSE-${name}.txt")
    else()
      get_filename_component(stem "${text}" NAME_WE)
      set(target_name "LICENSE-${name}-${stem}.txt")
    endif()
    install(FILES "${text}" DESTINATION . RENAME "${target_name}")
  endforeach()
endfunction()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Solvane-${PROJECT_VERSION}-win64")
  # Unpacking gives one folder of that name, everything flat inside it.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # And an installer of the same files.
  include(${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake)

  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
    ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)

  # Linked into every Windows binary: OpenCV (its install puts LICENSE at the top of its
  # prefix), the zlib it links, and the mingw-w64 runtime (the C runtime start-up code and
  # winpthread); the latter two as Debian's cross packages document them.
  solvane_install_license(OpenCV "${OpenCV_INSTALL_PATH}/LICENSE")
  solvane_install_license(zlib /usr/share/doc/libz-mingw-w64-dev/copyright)
  solvane_install_license(mingw-w64 /usr/share/doc/mingw-w64-x86-64-dev/copyright)

  # The command links the image libraries, cross-built into one prefix that keeps their
  # licence texts in share/licenses/<library>/; the image-file layer names them (imageio/).
  if(TARGET solvane)
    get_filename_component(licenses "${OpenEXR_DIR}/../../../share/licenses" ABSOLUTE)
    get_target_property(image_licenses solvane_image_libraries SOLVANE_LICENSES)
    foreach(library IN LISTS image_licenses)
      file(GLOB texts LIST_DIRECTORIES false "${licenses}/${library}/*")
      solvane_install_license(${library} ${texts})
    endforeach()
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)
endif()

include(CPack)
