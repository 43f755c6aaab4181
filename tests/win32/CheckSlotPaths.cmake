# Counts, in the disassembly of the release DLL, the instructions of each
# slot's common path, and fails when one has more than LIMIT.
#
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DLIBRARY=DynamicKelvara.dll
#         -DLIMIT=20 -P CheckSlotPaths.cmake
#
# A slot's common path is the one a call that is served takes: from the
# method's entry, fall through each conditional branch (a refusal leaves the
# path there), follow each unconditional jump, and stop at the return or at
# a jump through a register or memory (a tail call). Calls count as one
# instruction. Each slot is an instance method, DynamicKelvara::<Name>.

cmake_minimum_required(VERSION 3.25)

foreach(input OBJDUMP LIBRARY LIMIT)
    if(NOT ${input})
        message(FATAL_ERROR "${input} is not set")
    endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not disassemble ${LIBRARY}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# Each instruction by its address, the address that follows it, and each
# method's entry.
set(slots "")
set(previous "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9a-f]+) <_*ZN14DynamicKelvara[0-9]+([A-Za-z0-9]+)E[^>.]*>:$")
        set(entry_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
        list(APPEND slots ${CMAKE_MATCH_2})
        set(previous "")
    elseif(line MATCHES "^ *([0-9a-f]+):\t(.+)$")
        set(address ${CMAKE_MATCH_1})
        string(STRIP "${CMAKE_MATCH_2}" instruction_${address})
        if(previous)
            set(next_${previous} ${address})
        endif()
        set(previous ${address})
    else()
        set(previous "")
    endif()
endforeach()
list(REMOVE_DUPLICATES slots)
if(NOT slots)
    message(FATAL_ERROR "${LIBRARY} has no DynamicKelvara methods in its symbols")
endif()

set(report "")
set(over "")
set(longest 0)
foreach(slot IN LISTS slots)
    set(address ${entry_${slot}})
    set(count 0)
    set(path "")
    while(TRUE)
        if(NOT DEFINED instruction_${address} OR count GREATER 200)
            message(FATAL_ERROR "${slot}: the common path runs off the code at ${address}:\n${path}")
        endif()
        set(instruction "${instruction_${address}}")
        math(EXPR count "${count} + 1")
        string(APPEND path "    ${address}: ${instruction}\n")
        if(instruction MATCHES "^(repz |rep |bnd )?ret")
            break()
        elseif(instruction MATCHES "^jmp +\\*")
            break()
        elseif(instruction MATCHES "^jmp +([0-9a-f]+)")
            set(address ${CMAKE_MATCH_1})
        else()
            set(address ${next_${address}})
        endif()
    endwhile()
    string(APPEND report "  ${slot}: ${count}\n")
    if(count GREATER longest)
        set(longest ${count})
    endif()
    if(count GREATER LIMIT)
        string(APPEND over "${slot} (${count}):\n${path}")
    endif()
endforeach()

get_filename_component(name "${LIBRARY}" NAME)
message("Instructions on each slot's common path in ${name} (limit ${LIMIT}):\n${report}")
if(over)
    message(FATAL_ERROR "common paths over ${LIMIT} instructions:\n${over}")
endif()
