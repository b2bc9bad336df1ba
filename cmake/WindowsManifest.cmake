# The manifests name the processor architecture of the program that carries
# them, and are written for the 32-bit x86 programs users get. Windows will not
# start a program whose manifest names another architecture, nor load the
# Common Controls of another, so a 64-bit build links a copy that names amd64:
# it lies in a folder that windres searches before the one of the .rc file.
#   zelvor_manifest_for_target(TARGET MANIFEST)
function(zelvor_manifest_for_target target manifest)
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
        return()
    endif()
    get_filename_component(name ${manifest} NAME)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/manifest-amd64)
    file(READ ${manifest} text)
    string(REPLACE "processorArchitecture=\"X86\"" "processorArchitecture=\"amd64\"" text
           "${text}")
    file(WRITE ${dir}/${name}.new "${text}")
    configure_file(${dir}/${name}.new ${dir}/${name} COPYONLY)
    file(REMOVE ${dir}/${name}.new)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    target_include_directories(${target} BEFORE PRIVATE ${dir})
endfunction()
