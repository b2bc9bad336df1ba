# What both mingw-w64 toolchains share: Debian's cross compilers with posix
# threads for the target ZELVOR_MINGW_PREFIX, set by the toolchain file that
# includes this one. The C and C++ runtimes are linked statically, so the
# programs need no DLL beyond Windows's own. Test executables run under Wine
# through scripts/wine/run.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ZELVOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELVOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELVOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest starts every test executable through this wrapper, in the Wine
# environment kept in the build tree (scripts/wine/environment start <build>/wine).
get_filename_component(_zelvor_source_dir "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${_zelvor_source_dir}/scripts/wine/run;--home;${CMAKE_BINARY_DIR}/wine")
unset(_zelvor_source_dir)

# Test executables can run only once a Wine environment exists, which is at test
# time: list the GoogleTest cases then, not after each link.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
