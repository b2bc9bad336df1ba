# Cross build for 64-bit Windows with Debian's mingw-w64: the same sources, for
# running the Windows tests under 64-bit Wine where 32-bit x86 programs cannot run.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ZELVOR_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
