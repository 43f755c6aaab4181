# The Visual Studio property sheet as MSBuild evaluates it, in every
# configuration: Debug and Release, Win32 and x64, with the loader under the
# shipped name and under a name of the add-on's own, with the debug DLL
# switched off, with 1.1.0's switch, and with the classic link. Mono's
# xbuild (Debian package mono-xbuild) evaluates a .vcxproj that imports the
# sheet as Visual Studio's does (after the configuration's properties) and
# runs its targets; the sheet's folder holds marker files in place of the
# DLLs, so what each build copied, and under which name, is plain.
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
# An add-on's project as Visual Studio writes it, cut to what the sheet reads.
file(WRITE ${WORK}/MyShip.vcxproj [=[<?xml version="1.0" encoding="utf-8"?>
<Project DefaultTargets="Build" ToolsVersion="4.0" xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup Condition="'$(Configuration)' == 'Debug'" Label="Configuration">
    <ConfigurationType>DynamicLibrary</ConfigurationType>
    <UseDebugLibraries>true</UseDebugLibraries>
  </PropertyGroup>
  <PropertyGroup Condition="'$(Configuration)' == 'Release'" Label="Configuration">
    <ConfigurationType>DynamicLibrary</ConfigurationType>
    <UseDebugLibraries>false</UseDebugLibraries>
  </PropertyGroup>
  <PropertyGroup>
    <TargetName>MyShip</TargetName>
    <OutDir>$(MSBuildThisFileDirectory)out\$(Platform)\$(Configuration)\</OutDir>
  </PropertyGroup>
  <ImportGroup Label="PropertySheets">
    <Import Project="sdk\DynamicKelvara.props" />
  </ImportGroup>
  <Target Name="ClCompile" />
  <Target Name="Build" DependsOnTargets="ClCompile" />
</Project>
]=])

if(PLATFORM STREQUAL "Win32")
    set(other x64)
else()
    set(other Win32)
endif()
# variant | properties | Debug's files | Release's files (name=content, "+" between,
# in sorted order)
set(variants
    "loader|/p:DynamicKelvaraClassicLink=false|DynamicKelvara.dll=debug DLL+DynamicKelvaraD.pdb=debug PDB|DynamicKelvara.dll=release DLL"
    "private name|/p:DynamicKelvaraFileName=DynamicKelvara_MyShip.dll|DynamicKelvaraD.pdb=debug PDB+DynamicKelvara_MyShip.dll=debug DLL|DynamicKelvara_MyShip.dll=release DLL"
    "no debug DLL|/p:DynamicKelvaraDebugDll=false|DynamicKelvara.dll=release DLL|DynamicKelvara.dll=release DLL"
    "1.1.0's switch|/p:DynamicKelvaraDll=DynamicKelvaraD.dll|DynamicKelvaraD.dll=debug DLL+DynamicKelvaraD.pdb=debug PDB|DynamicKelvara.dll=release DLL"
    "classic link|/p:DynamicKelvaraClassicLink=true|(nothing)|(nothing)")
set(failures 0)
foreach(variant IN LISTS variants)
    string(REPLACE "|" ";" fields "${variant}")
    list(GET fields 0 name)
    list(GET fields 1 property)
    list(GET fields 2 expected_Debug)
    list(GET fields 3 expected_Release)
    foreach(platform ${PLATFORM} ${other})
        foreach(configuration Debug Release)
            file(REMOVE_RECURSE ${WORK}/out)
            execute_process(COMMAND ${XBUILD} /nologo /verbosity:minimal
                    /p:Configuration=${configuration} /p:Platform=${platform} ${property}
                    MyShip.vcxproj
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
            if(platform STREQUAL PLATFORM)
                set(expected "${expected_${configuration}}")
                set(holds TRUE)
                if(NOT status EQUAL 0 OR NOT got STREQUAL expected)
                    set(holds FALSE)
                endif()
                if(name STREQUAL "classic link" AND NOT out MATCHES
                        "classic link: Windows loads DynamicKelvara.dll from the simulator's program folder")
                    set(holds FALSE)
                endif()
            else()
                set(expected "refused: the sheet is for ${PLATFORM}")
                set(holds FALSE)
                if(NOT status EQUAL 0 AND got STREQUAL "(nothing)" AND
                        out MATCHES "is for ${PLATFORM} builds, and this build is for ${platform}")
                    set(holds TRUE)
                    set(got "${expected}")
                endif()
            endif()
            if(holds)
                message(STATUS "ok    ${name}, ${configuration}|${platform}: ${got}")
            else()
                math(EXPR failures "${failures} + 1")
                message(STATUS "FAIL  ${name}, ${configuration}|${platform}: ${got}, expected ${expected}\n${out}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} configurations of the property sheet are wrong")
endif()
