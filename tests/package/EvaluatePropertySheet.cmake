# The Visual Studio property sheet as MSBuild evaluates it, in both
# configurations, Debug and Release: by default, with each switch and with
# the switches together (1.1.0's old one among them), each set before the
# sheet's import and after it, in the project's user macros; and added to
# the other platform's configurations. Mono's xbuild (Debian package
# mono-xbuild) evaluates a .vcxproj that imports the sheet as Visual
# Studio's does and runs its targets; the sheet's folder holds marker files
# in place of the DLLs, so what each build copied, under which name, and the
# name the source was compiled with (DYNAMICKELVARA_COPY_NAME) are plain.
#   cmake -DXBUILD=xbuild -DSHEET=DynamicKelvara.props -DPLATFORM=Win32|x64
#         -DWORK=dir -P EvaluatePropertySheet.cmake
#
# xbuild does not apply item definitions (the include and link entries), so
# those are checked by reading the sheet: the include folder in every
# configuration, lib\DynamicKelvara.lib only under the classic link's
# condition, and nothing that depends on the configuration.

cmake_policy(VERSION 3.25)

file(READ ${SHEET} xml)
string(REGEX MATCHALL "<ItemDefinitionGroup[^>]*>" openings "${xml}")
string(REGEX MATCHALL "<AdditionalIncludeDirectories>" includes "${xml}")
string(REGEX MATCHALL "<AdditionalDependencies>" dependencies "${xml}")
set(include_group "<ItemDefinitionGroup>[ \t\r\n]*<ClCompile>[ \t\r\n]*<AdditionalIncludeDirectories>\\$\\(DynamicKelvaraDir\\)include;%\\(AdditionalIncludeDirectories\\)</AdditionalIncludeDirectories>")
set(link_group "<ItemDefinitionGroup Condition=\"'\\$\\(DynamicKelvaraClassicLink\\)' == 'true'\">[ \t\r\n]*<Link>[ \t\r\n]*<AdditionalDependencies>\\$\\(DynamicKelvaraDir\\)lib\\\\DynamicKelvara\\.lib;%\\(AdditionalDependencies\\)</AdditionalDependencies>")
list(LENGTH includes include_count)
list(LENGTH dependencies dependency_count)
list(LENGTH openings group_count)
if(NOT xml MATCHES "${include_group}" OR NOT include_count EQUAL 1)
    message(FATAL_ERROR "the sheet does not add $(DynamicKelvaraDir)include, once and unconditionally, to the include path")
endif()
if(NOT xml MATCHES "${link_group}" OR NOT dependency_count EQUAL 1 OR NOT group_count EQUAL 2)
    message(FATAL_ERROR "the sheet does not link lib\\DynamicKelvara.lib exactly under the classic link's condition")
endif()
if(xml MATCHES "Condition=\"[^\"]*(Configuration|UseDebugLibraries)[^\"]*\">[^<]*<(ClCompile|Link)")
    message(FATAL_ERROR "the sheet's include or link entries depend on the configuration")
endif()
message(STATUS "include: $(DynamicKelvaraDir)include in every configuration; "
    "link: lib\\DynamicKelvara.lib when DynamicKelvaraClassicLink is true, else nothing")

# The sheet beside marker files in the ZIP's layout.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/sdk/bin ${WORK}/sdk/lib ${WORK}/sdk/include)
file(COPY ${SHEET} DESTINATION ${WORK}/sdk)
file(WRITE ${WORK}/sdk/bin/DynamicKelvara.dll "release DLL")
file(WRITE ${WORK}/sdk/bin/DynamicKelvaraD.dll "debug DLL")
file(WRITE ${WORK}/sdk/bin/DynamicKelvaraD.pdb "debug PDB")
file(WRITE ${WORK}/sdk/lib/DynamicKelvara.lib "import library")

# An add-on's project as Visual Studio writes it, cut to what the sheet reads:
# the configurations' properties, then the sheet, then the user macros, then
# the add-on's name and output folder. A switch goes before the sheet's
# import (@BEFORE@) or into the user macros after it (@AFTER@). Compiling
# writes the preprocessor definitions the sheet gave the add-on's source.
set(project_template [=[<?xml version="1.0" encoding="utf-8"?>
<Project DefaultTargets="Build" ToolsVersion="4.0" xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup Condition="'$(Configuration)' == 'Debug'" Label="Configuration">
    <ConfigurationType>DynamicLibrary</ConfigurationType>
    <UseDebugLibraries>true</UseDebugLibraries>
  </PropertyGroup>
  <PropertyGroup Condition="'$(Configuration)' == 'Release'" Label="Configuration">
    <ConfigurationType>DynamicLibrary</ConfigurationType>
    <UseDebugLibraries>false</UseDebugLibraries>
  </PropertyGroup>
  <PropertyGroup>@BEFORE@
  </PropertyGroup>
  <ImportGroup Label="PropertySheets">
    <Import Project="sdk\DynamicKelvara.props" />
  </ImportGroup>
  <PropertyGroup Label="UserMacros">@AFTER@
  </PropertyGroup>
  <PropertyGroup>
    <TargetName>MyShip</TargetName>
    <OutDir>$(MSBuildThisFileDirectory)out\$(Platform)\$(Configuration)\</OutDir>
  </PropertyGroup>
  <ItemGroup>
    <ClCompile Include="MyShip.cpp" />
  </ItemGroup>
  <Target Name="ClCompile">
    <WriteLinesToFile File="$(MSBuildThisFileDirectory)defines.txt" Lines="%(ClCompile.PreprocessorDefinitions)" Overwrite="true" />
  </Target>
  <Target Name="Build" DependsOnTargets="ClCompile" />
</Project>
]=])

if(PLATFORM STREQUAL "Win32")
    set(other x64)
else()
    set(other Win32)
endif()

# Builds MyShip.vcxproj with `switches` (name=value, comma-separated) placed
# `where` (before or after the import), in `configuration` for `platform`:
# `got` is what the build left beside the add-on (name=content, "+" between,
# sorted; "(nothing)" for none), `macro` the DYNAMICKELVARA_COPY_NAME the
# source was compiled with ("(none)" without), `status` and `out` xbuild's.
function(build_add_on switches where configuration platform)
    set(before "")
    set(after "")
    if(NOT switches STREQUAL "")
        string(REPLACE "," ";" pairs "${switches}")
        set(xml "")
        foreach(pair IN LISTS pairs)
            string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${pair}")
            string(APPEND xml "\n    <${CMAKE_MATCH_1}>${CMAKE_MATCH_2}</${CMAKE_MATCH_1}>")
        endforeach()
        set(${where} "${xml}")
    endif()
    string(REPLACE "@BEFORE@" "${before}" project "${project_template}")
    string(REPLACE "@AFTER@" "${after}" project "${project}")
    file(WRITE ${WORK}/MyShip.vcxproj "${project}")
    file(REMOVE_RECURSE ${WORK}/out ${WORK}/defines.txt)
    execute_process(COMMAND ${XBUILD} /nologo /verbosity:minimal
            /p:Configuration=${configuration} /p:Platform=${platform} MyShip.vcxproj
        WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    file(GLOB copied RELATIVE ${WORK}/out/${platform}/${configuration}
        ${WORK}/out/${platform}/${configuration}/*)
    list(SORT copied)
    set(got "")
    foreach(file IN LISTS copied)
        file(READ ${WORK}/out/${platform}/${configuration}/${file} content)
        list(APPEND got "${file}=${content}")
    endforeach()
    string(REPLACE ";" "+" got "${got}")
    if(got STREQUAL "")
        set(got "(nothing)")
    endif()
    set(macro "(none)")
    if(EXISTS ${WORK}/defines.txt)
        file(READ ${WORK}/defines.txt defines)
        if(defines MATCHES "DYNAMICKELVARA_COPY_NAME=\"([^\"]*)\"")
            set(macro "${CMAKE_MATCH_1}")
        endif()
    endif()
    foreach(variable got macro status out)
        set(${variable} "${${variable}}" PARENT_SCOPE)
    endforeach()
endfunction()

# variant | switches | Debug's files | Release's files. The files are
# name=content, "+" between, in sorted order; the DLL's name is also the
# macro the source is compiled with.
set(variants
    "defaults||DynamicKelvaraD.pdb=debug PDB+DynamicKelvara_MyShip.dll=debug DLL|DynamicKelvara_MyShip.dll=release DLL"
    "own name|DynamicKelvaraFileName=MyShipSound.dll|DynamicKelvaraD.pdb=debug PDB+MyShipSound.dll=debug DLL|MyShipSound.dll=release DLL"
    "shared name|DynamicKelvaraSharedName=true|DynamicKelvara.dll=debug DLL+DynamicKelvaraD.pdb=debug PDB|DynamicKelvara.dll=release DLL"
    "no debug DLL|DynamicKelvaraDebugDll=false|DynamicKelvara_MyShip.dll=release DLL|DynamicKelvara_MyShip.dll=release DLL"
    "own name, shared name|DynamicKelvaraFileName=MyShipSound.dll,DynamicKelvaraSharedName=true|DynamicKelvaraD.pdb=debug PDB+MyShipSound.dll=debug DLL|MyShipSound.dll=release DLL"
    "1.1.0's switch|DynamicKelvaraDll=DynamicKelvaraD.dll|DynamicKelvaraD.dll=debug DLL+DynamicKelvaraD.pdb=debug PDB|DynamicKelvara.dll=release DLL"
    "1.1.0's switch, no debug DLL|DynamicKelvaraDll=DynamicKelvaraD.dll,DynamicKelvaraDebugDll=false|DynamicKelvaraD.dll=release DLL|DynamicKelvara.dll=release DLL"
    "1.1.0's switch, own name|DynamicKelvaraDll=DynamicKelvaraD.dll,DynamicKelvaraFileName=MyShipSound.dll|DynamicKelvaraD.pdb=debug PDB+MyShipSound.dll=debug DLL|MyShipSound.dll=release DLL"
    "1.1.0's switch, shared name|DynamicKelvaraDll=DynamicKelvaraD.dll,DynamicKelvaraSharedName=true|DynamicKelvara.dll=debug DLL+DynamicKelvaraD.pdb=debug PDB|DynamicKelvara.dll=release DLL"
    "classic link|DynamicKelvaraClassicLink=true|(nothing)|(nothing)"
    "classic link, own name|DynamicKelvaraClassicLink=true,DynamicKelvaraFileName=MyShipSound.dll|(nothing)|(nothing)")
set(failures 0)
foreach(variant IN LISTS variants)
    string(REPLACE "|" ";" fields "${variant}")
    list(GET fields 0 name)
    list(GET fields 1 switches)
    list(GET fields 2 expected_Debug)
    list(GET fields 3 expected_Release)
    set(places before after)
    if(switches STREQUAL "")
        set(places before)
    endif()
    foreach(where IN LISTS places)
        foreach(configuration Debug Release)
            build_add_on("${switches}" ${where} ${configuration} ${PLATFORM})
            set(expected "${expected_${configuration}}")
            # The name the code loads is the DLL's copied name, or none.
            set(expected_macro "(none)")
            if(expected MATCHES "(^|\\+)([^=+]+\\.dll)=")
                set(expected_macro "${CMAKE_MATCH_2}")
            endif()
            set(holds TRUE)
            if(NOT status EQUAL 0 OR NOT got STREQUAL expected OR NOT macro STREQUAL expected_macro)
                set(holds FALSE)
            endif()
            if(name MATCHES "^classic link" AND NOT out MATCHES
                    "classic link: Windows loads DynamicKelvara.dll from the simulator's program folder")
                set(holds FALSE)
            endif()
            set(row "${name} (${where} the import), ${configuration}|${PLATFORM}: ${got}; DYNAMICKELVARA_COPY_NAME ${macro}")
            if(holds)
                message(STATUS "ok    ${row}")
            else()
                math(EXPR failures "${failures} + 1")
                message(STATUS "FAIL  ${row}; expected ${expected}; DYNAMICKELVARA_COPY_NAME ${expected_macro}\n${out}")
            endif()
        endforeach()
    endforeach()
endforeach()

# Added to configurations of the other platform, the sheet stops the build
# before anything is compiled or copied.
foreach(configuration Debug Release)
    build_add_on("" before ${configuration} ${other})
    if(NOT status EQUAL 0 AND got STREQUAL "(nothing)" AND macro STREQUAL "(none)" AND
            out MATCHES "is for ${PLATFORM} builds, and this build is for ${other}")
        message(STATUS "ok    defaults, ${configuration}|${other}: refused, the sheet is for ${PLATFORM}")
    else()
        math(EXPR failures "${failures} + 1")
        message(STATUS "FAIL  defaults, ${configuration}|${other}: ${got}, expected a refusal\n${out}")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} configurations of the property sheet are wrong")
endif()
