# dynamickelvara_copy_beside(<target> [FILE_NAME <name>]), part of the CMake
# package (DynamicKelvaraConfig.cmake says what it does). After each build of
# <target> the DLL lies beside <target>'s file under <name>, the name the
# target's code passes to DynamicKelvaraLoad: in the Debug configuration the
# debug DLL, with its PDB where the package has one, in every other the
# release DLL.

function(dynamickelvara_copy_beside target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FILE_NAME" "")
    if(NOT ARG_FILE_NAME)
        get_filename_component(ARG_FILE_NAME "${DynamicKelvara_RELEASE_LIBRARY}" NAME)
    endif()
    set(debug "$<CONFIG:Debug>")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "$<IF:${debug},${DynamicKelvara_DEBUG_LIBRARY},${DynamicKelvara_RELEASE_LIBRARY}>"
            "$<TARGET_FILE_DIR:${target}>/${ARG_FILE_NAME}")
    if(DynamicKelvara_DEBUG_PDB)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E "$<IF:${debug},copy_if_different,echo>"
                "$<${debug}:${DynamicKelvara_DEBUG_PDB}>" "$<${debug}:$<TARGET_FILE_DIR:${target}>>")
    endif()
endfunction()
