# dynamickelvara_copy_beside(<target> [FILE_NAME <name>] [SHARED_NAME]), part
# of the CMake package (DynamicKelvaraConfig.cmake says what it does). After
# each build of <target> the DLL lies beside <target>'s file under <name>: in
# the Debug configuration the debug DLL, with its PDB where the package has
# one, in every other the release DLL. <name> is the target's own copy,
# DynamicKelvara_<the target's file name>.dll (DynamicKelvara_MyShip.dll for
# MyShip.dll), unless FILE_NAME gives another, or SHARED_NAME asks for
# DynamicKelvara.dll, the name add-ons linked the classic way bind to
# (FILE_NAME wins over SHARED_NAME). The target's sources are compiled with
# DYNAMICKELVARA_COPY_NAME defined as <name>, which DynamicKelvaraLoad loads
# when given no name.

function(dynamickelvara_copy_beside target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "SHARED_NAME" "FILE_NAME" "")
    get_filename_component(library_file "${DynamicKelvara_RELEASE_LIBRARY}" NAME)
    get_filename_component(library_suffix "${DynamicKelvara_RELEASE_LIBRARY}" LAST_EXT)
    if(ARG_FILE_NAME)
        set(name "${ARG_FILE_NAME}")
    elseif(ARG_SHARED_NAME)
        set(name "${library_file}")
    else()
        set(name "DynamicKelvara_$<TARGET_FILE_PREFIX:${target}>$<TARGET_FILE_BASE_NAME:${target}>${library_suffix}")
    endif()
    target_compile_definitions(${target} PRIVATE "DYNAMICKELVARA_COPY_NAME=\"${name}\"")
    set(debug "$<CONFIG:Debug>")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "$<IF:${debug},${DynamicKelvara_DEBUG_LIBRARY},${DynamicKelvara_RELEASE_LIBRARY}>"
            "$<TARGET_FILE_DIR:${target}>/${name}")
    if(DynamicKelvara_DEBUG_PDB)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E "$<IF:${debug},copy_if_different,echo>"
                "$<${debug}:${DynamicKelvara_DEBUG_PDB}>" "$<${debug}:$<TARGET_FILE_DIR:${target}>>")
    endif()
endfunction()
