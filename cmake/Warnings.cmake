# Warnings for every target of ours; -Werror where ZELVOR_WERROR is set (CI sets it).
option(ZELVOR_WERROR "Treat compiler warnings as errors" OFF)

function(zelvor_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(ZELVOR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
