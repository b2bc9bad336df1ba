# Warnings for every target of ours; -Werror where ZELVOR_WERROR is set (CI sets it).
# The code is built with GCC or Clang (mingw-w64 for Windows): it takes their
# options and builtins (__builtin_prefetch) without asking.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "Zelvor is built with GCC or Clang, not ${CMAKE_CXX_COMPILER_ID}")
endif()
option(ZELVOR_WERROR "Treat compiler warnings as errors" OFF)

function(zelvor_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(ZELVOR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
