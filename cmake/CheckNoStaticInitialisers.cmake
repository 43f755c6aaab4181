# Fails when any of the given object files holds code that would have to run
# at load or unload: a static constructor or destructor (.ctors, .dtors,
# .init_array, .fini_array, .preinit_array), an entry of the Windows C
# run-time's initialiser and terminator tables (.CRT$X*), or thread-local
# data (.tls). The libraries are linked without start-up code, so nothing
# would ever run such an entry: the link stops here instead of dropping it.
#   cmake -DOBJDUMP=objdump -DOBJECTS=a.o;b.o -P CheckNoStaticInitialisers.cmake

set(forbidden "^(\\.(ctors|dtors|init_array|fini_array|preinit_array|tls)([.$].*)?|\\.CRT\\$.*)$")
set(found "")
foreach(object IN LISTS OBJECTS)
    execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${OBJDUMP} could not read ${object}")
    endif()
    # One "index name size vma ..." line per section.
    string(REGEX MATCHALL "\n *[0-9]+ +[^ \n]+" sections "${listing}")
    list(TRANSFORM sections REPLACE "^\n *[0-9]+ +" "")
    foreach(section IN LISTS sections)
        if(section MATCHES "${forbidden}")
            get_filename_component(name ${object} NAME)
            list(APPEND found "${name}: ${section}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " found)
    message(FATAL_ERROR "code that would run at load or unload, which nothing in the library "
        "runs:\n  ${found}")
endif()
