# `cmake --workflow --preset package` makes both ZIPs. Its own build folder
# (build/package) builds nothing itself: it drives the two Windows legs, each
# configured and built by its own preset in its own folder (build/win32,
# build/win64), one after the other. The workflow's package steps then run
# each leg's CPack configuration (package presets package-win32 and
# package-win64), which leaves the ZIP in build/<leg>/package.

set(previous "")
foreach(leg IN LISTS DYNAMICKELVARA_PACKAGE_LEGS)
    add_custom_target(build-${leg} ALL
        COMMAND ${CMAKE_COMMAND} --preset ${leg}
        COMMAND ${CMAKE_COMMAND} --build --preset ${leg}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        USES_TERMINAL
        COMMENT "Configuring and building the ${leg} leg in build/${leg}")
    # Each leg builds with the machine's cores; two at once would share them.
    if(previous)
        add_dependencies(build-${leg} build-${previous})
    endif()
    set(previous ${leg})
endforeach()
