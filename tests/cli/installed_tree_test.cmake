# Installs the command and the module into a fresh prefix, moves the installed tree elsewhere and
# runs the moved command without --plugin: it must find the module beside itself, at the
# installed layout's relative path, and never at a path of the build tree.
#   cmake -DBUILD=DIR -DWORK=DIR -DMODULE_DIR=lib/solvane -DMODULE_NAME=Solvane.so -DVERSION=M.N
#         -P THIS
# VERSION is the project's major and minor version, as the About text shows it.
# A Windows build passes -DCOMMAND=solvane.exe (default bin/solvane), -DEMULATOR=PROGRAM that runs
# it, and -DMISSING=PATH, the module path its error must name (default the Linux layout's).
if(NOT DEFINED COMMAND)
  set(COMMAND bin/solvane)
endif()
if(NOT DEFINED MISSING)
  set(MISSING "${WORK}/moved/bin/../${MODULE_DIR}/${MODULE_NAME}")
endif()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file ${COMMAND} ${MODULE_DIR}/${MODULE_NAME})
  if(NOT EXISTS ${WORK}/installed/${file})
    message(FATAL_ERROR "the install did not write ${file}")
  endif()
endforeach()

file(RENAME ${WORK}/installed ${WORK}/moved)
execute_process(COMMAND ${EMULATOR} ${WORK}/moved/${COMMAND} about
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "Solvane v${VERSION}\nGenerate color gradation using distance transform.\n")
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "moved tree: status ${status}, output '${out}', errors '${err}'")
endif()

# Without the moved module the command must fail naming the moved tree's module: a build path
# compiled into it would still have found the module of the build tree.
file(REMOVE ${WORK}/moved/${MODULE_DIR}/${MODULE_NAME})
execute_process(COMMAND ${EMULATOR} ${WORK}/moved/${COMMAND} about
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "${MISSING}" named)
if(status EQUAL 0 OR named EQUAL -1)
  message(FATAL_ERROR "without its module: status ${status}, errors '${err}'")
endif()
file(REMOVE_RECURSE ${WORK})
