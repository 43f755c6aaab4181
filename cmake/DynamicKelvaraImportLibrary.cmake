# Makes an import library of DynamicKelvara.dll with MinGW's dlltool:
#
#   cmake -DDLLTOOL=... -DMACHINE=i386|i386:x86-64 -DDEF=DynamicKelvara.def
#         -DOUTPUT=... [-DSAFESEH=ON -DAR=... -DOBJCOPY=... -DWORK=dir]
#         -P DynamicKelvaraImportLibrary.cmake
#
# dlltool writes an archive of COFF import objects, which Microsoft's linker
# and lld-link read as MinGW's does. For 32-bit x86, Microsoft's linker with
# /SAFESEH (on in many Visual Studio projects) refuses every object that does
# not say it is safe for that table (LNK2026), and lld-link refuses it by
# default: SAFESEH=ON marks each object with the absolute symbol @feat.00 = 1,
# as Microsoft's compiler marks its own. Import objects hold no exception
# handlers, so the mark is true.

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command} failed:\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE ${OUTPUT})
if(NOT SAFESEH)
    run(${DLLTOOL} -m ${MACHINE} -d ${DEF} -l ${OUTPUT})
    return()
endif()

get_filename_component(name ${OUTPUT} NAME)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(${DLLTOOL} -m ${MACHINE} -d ${DEF} -l ${WORK}/${name})
run(${AR} t ${WORK}/${name})
string(STRIP "${output}" members)
string(REPLACE "\n" ";" members "${members}")
execute_process(COMMAND ${AR} x ${WORK}/${name} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot unpack ${WORK}/${name}")
endif()
foreach(member IN LISTS members)
    run(${OBJCOPY} --add-symbol @feat.00=1,local ${WORK}/${member})
endforeach()
# The members in dlltool's order, the archive's symbol index rebuilt.
execute_process(COMMAND ${AR} rcs ${OUTPUT} ${members} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot write ${OUTPUT}")
endif()
