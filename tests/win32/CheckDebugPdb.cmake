# Fails unless a debug DLL can be debugged with Visual Studio or WinDbg: its
# CodeView debug directory names its PDB by file name, the PDB lies beside
# it with the same GUID and age, and an address in the DLL resolves through
# that PDB to a function and a source line. The DLL holds no DWARF, so the
# answer comes from the PDB; without the PDB beside it, it does not resolve.
#   cmake -DREADOBJ=llvm-readobj -DPDBUTIL=llvm-pdbutil -DSYMBOLIZER=llvm-symbolizer
#         -DLIBRARY=DynamicKelvaraD.dll -DWORK=dir -P CheckDebugPdb.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(failed)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command} failed:\n${out}${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

get_filename_component(folder ${LIBRARY} DIRECTORY)
get_filename_component(name ${LIBRARY} NAME_WE)
set(pdb ${folder}/${name}.pdb)

# The debug directory: a CodeView record naming the PDB by its file name.
run(${READOBJ} --coff-debug-directory ${LIBRARY})
if(NOT output MATCHES "Type: CodeView")
    message(FATAL_ERROR "${LIBRARY} has no CodeView debug directory:\n${output}")
endif()
string(REGEX MATCH "PDBGUID: \\(([0-9A-F ]+)\\)" _ "${output}")
string(REPLACE " " "" guid_bytes "${CMAKE_MATCH_1}")
string(REGEX MATCH "PDBAge: ([0-9]+)" _ "${output}")
set(dll_age ${CMAKE_MATCH_1})
string(REGEX MATCH "PDBFileName: ([^\n]+)" _ "${output}")
set(named "${CMAKE_MATCH_1}")
if(NOT named STREQUAL "${name}.pdb")
    message(FATAL_ERROR "${LIBRARY} names its PDB \"${named}\", not \"${name}.pdb\": the "
        "debugger would look for a path of the build machine")
endif()
if(NOT EXISTS ${pdb})
    message(FATAL_ERROR "no ${pdb} beside ${LIBRARY}")
endif()

# The PDB's GUID, as llvm-pdbutil writes it: the first three fields are the
# debug directory's first 4, 2 and 2 bytes, little-endian.
run(${PDBUTIL} dump --summary ${pdb})
string(REGEX MATCH "GUID: {([0-9A-F-]+)}" _ "${output}")
set(pdb_guid "${CMAKE_MATCH_1}")
string(REGEX MATCH "Age: ([0-9]+)" _ "${output}")
set(pdb_age ${CMAKE_MATCH_1})
set(dll_guid "")
foreach(at 6 4 2 0 - 10 8 - 14 12 - 16 18 - 20 22 24 26 28 30)
    if(at STREQUAL "-")
        string(APPEND dll_guid "-")
    else()
        string(SUBSTRING "${guid_bytes}" ${at} 2 byte)
        string(APPEND dll_guid "${byte}")
    endif()
endforeach()
if(NOT pdb_guid OR NOT pdb_guid STREQUAL dll_guid OR NOT pdb_age STREQUAL dll_age)
    message(FATAL_ERROR "${LIBRARY} asks for PDB {${dll_guid}} age ${dll_age}; ${pdb} is "
        "{${pdb_guid}} age ${pdb_age}")
endif()

# No DWARF in the DLL: what resolves, resolves through the PDB.
run(${READOBJ} --sections ${LIBRARY})
if(output MATCHES "Name: \\.debug_info")
    message(FATAL_ERROR "${LIBRARY} carries DWARF (.debug_info) beside its PDB")
endif()

# CreateInstance's address: the image base plus its export's RVA.
run(${READOBJ} --file-headers --coff-exports ${LIBRARY})
string(REGEX MATCH "ImageBase: 0x([0-9A-Fa-f]+)" _ "${output}")
set(base "${CMAKE_MATCH_1}")
string(REGEX MATCH "Name: CreateInstance\n *RVA: 0x([0-9A-Fa-f]+)" _ "${output}")
set(rva "${CMAKE_MATCH_1}")
if(NOT base OR NOT rva)
    message(FATAL_ERROR "no image base or CreateInstance export in ${LIBRARY}:\n${output}")
endif()
math(EXPR address "0x${base} + 0x${rva}" OUTPUT_FORMAT HEXADECIMAL)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/with ${WORK}/without)
file(COPY ${LIBRARY} ${pdb} DESTINATION ${WORK}/with)
file(COPY ${LIBRARY} DESTINATION ${WORK}/without)
execute_process(COMMAND ${SYMBOLIZER} --obj=${name}.dll ${address}
    WORKING_DIRECTORY ${WORK}/with OUTPUT_VARIABLE with)
if(NOT with MATCHES "^CreateInstance\n[^\n]*DynamicKelvara\\.cpp:([0-9]+):")
    message(FATAL_ERROR "${address} in ${name}.dll does not resolve to CreateInstance and its "
        "line in DynamicKelvara.cpp:\n${with}")
endif()
execute_process(COMMAND ${SYMBOLIZER} --obj=${name}.dll ${address}
    WORKING_DIRECTORY ${WORK}/without OUTPUT_VARIABLE without ERROR_VARIABLE ignored)
if(without MATCHES "DynamicKelvara\\.cpp")
    message(FATAL_ERROR "${name}.dll resolves without its PDB: the answer did not come from it")
endif()
string(REPLACE "\n" " " with "${with}")
message(STATUS "${name}.pdb {${pdb_guid}} age ${pdb_age}; ${address}: ${with}")
