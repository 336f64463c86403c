# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threading variant).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# The posix variant is required: OpenCV's worker pool and std::thread need winpthread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(SOLVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SOLVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SOLVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SOLVANE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${SOLVANE_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SOLVANE_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Headers and libraries come only from the mingw sysroot (and from prefixes the caller
# adds, such as the cross-built OpenCV); programs run at build time are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${SOLVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC cannot realign the stack for 32-byte AVX spills on Win64 (GCC bug 54412) and emits
# aligned moves to 16-byte aligned slots, which fault in OpenCV's AVX2 code paths. The
# assembler option turns every aligned vector move into its unaligned form, which costs
# nothing on processors that have AVX.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Link the compiler's own runtimes (libstdc++, libgcc, winpthread) into every binary so that
# the plug-in and the test programs need nothing beyond the system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# The released plug-in carries no symbol table: it would almost double the file's size.
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

# Test programs run under Wine: ctest, and GoogleTest's listing of the tests of a program. The
# wrapper launches a program again when Wine ends it before it has written anything.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
