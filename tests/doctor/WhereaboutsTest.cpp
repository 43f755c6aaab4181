// Where missing files went and what an add-on's imports are: the name rules
// as tables (Whereabouts.h, AddOnImports.h), and the import search over a
// small folder of files.

#include "AddOnImports.h"
#include "FileChecks.h"
#include "Whereabouts.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(Whereabouts, NearMissNames)
{
    struct Case {
        const char* candidate;
        const char* wanted;
        bool miss;
    };
    const Case cases[] = {
        {"engine.wav.wav", "engine.wav", true},  // extensions hidden when it was named
        {"engine.wav.txt", "engine.wav", true},
        {"engine.ogg", "engine.wav", true},       // another extension
        {"engine.wave", "engine.wav", true},
        {"engine", "engine.wav", true},           // none
        {"engine .wav", "engine.wav", true},      // a space more
        {"engine.wav ", "engine.wav", true},
        {"main engine.wav", "mainengine.wav", true},
        {"ENGINE.WAV", "engine.wav", false},      // case alone: Windows finds it
        {"engine.wav", "engine.wav", false},
        {"engine2.wav", "engine.wav", false},     // another sound
        {"rcs.wav", "engine.wav", false},
        {"engines.wav", "engine.wav", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doctor::IsNearMiss(c.candidate, c.wanted), c.miss) << c.candidate << " for " << c.wanted;
}

TEST(AddOnImports, WhoseLibraryAnImportIs)
{
    using doctor::ImportKind;
    struct Case {
        const char* name;
        bool system;
        ImportKind kind;
    };
    const Case cases[] = {
        {"KERNEL32.dll", true, ImportKind::OwnLibrary},
        {"user32.DLL", true, ImportKind::OwnLibrary},
        {"api-ms-win-crt-runtime-l1-1-0.dll", true, ImportKind::OwnLibrary},
        {"MSVCP140.dll", true, ImportKind::OwnLibrary},
        {"VCRUNTIME140.dll", true, ImportKind::OwnLibrary},
        {"d3d9.dll", true, ImportKind::OwnLibrary},
        {"WINSPOOL.DRV", true, ImportKind::OwnLibrary},
        {"MSVCP140D.dll", false, ImportKind::DebugRuntime},
        {"VCRUNTIME140D.dll", false, ImportKind::DebugRuntime},
        {"ucrtbased.dll", false, ImportKind::DebugRuntime},
        {"MSVCR120D.dll", false, ImportKind::DebugRuntime},
        {"libgcc_s_dw2-1.dll", false, ImportKind::MinGwRuntime},
        {"libgcc_s_seh-1.dll", false, ImportKind::MinGwRuntime},
        {"libstdc++-6.dll", false, ImportKind::MinGwRuntime},
        {"libwinpthread-1.dll", false, ImportKind::MinGwRuntime},
        {"ShipCore.dll", false, ImportKind::OwnLibrary},
        {"kernel32d.dll", false, ImportKind::OwnLibrary},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doctor::IsSystemLibrary(c.name), c.system) << c.name;
        EXPECT_EQ(doctor::ImportKindOf(c.name), c.kind) << c.name;
    }
}

TEST(AddOnImports, LookedForInTheProgramsAndTheAddOnsFolders)
{
    const std::string root = ScratchPath("imports-search");
    const std::string program = doctor::PathUnder(root, "program");
    const std::string addOn = doctor::PathUnder(root, "addon");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(addOn);
    std::ofstream(doctor::PathUnder(program, "Shared.dll")) << "not read for its bitness";
    std::ofstream(doctor::PathUnder(addOn, "Beside.dll")) << "not read for its bitness";
    const std::vector<doctor::MissingImport> missing = doctor::MissingImportsOf(
        {"KERNEL32.dll", "Shared.dll", "beside.DLL", "Elsewhere.dll", "MSVCP140D.dll",
         "DynamicKelvara.dll"},
        32, {program, addOn}, 2);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].name, "Elsewhere.dll");
    EXPECT_EQ(missing[0].kind, doctor::ImportKind::OwnLibrary);
    EXPECT_EQ(missing[1].name, "MSVCP140D.dll");
    EXPECT_EQ(missing[1].kind, doctor::ImportKind::DebugRuntime);
    std::filesystem::remove_all(root);
}

// A simulator's folder as players leave it: where each missing file went is
// found, with the one move that mends it, and nothing is said of a file
// that is nowhere.
TEST(Whereabouts, WhereMissingFilesWent)
{
    namespace fs = std::filesystem;
    const std::string root = ScratchPath("whereabouts-sim");
    fs::remove_all(root);
    const std::string ship = doctor::PathUnder(root, "Sound/_CustomVesselsSounds/MyShip");
    fs::create_directories(ship);
    fs::create_directories(doctor::PathUnder(root, "Modules"));
    fs::create_directories(doctor::PathUnder(root, "MyShip/Sound/_CustomVesselsSounds/Deep"));
    fs::create_directories(doctor::PathUnder(root, "Sound/_CustomVesselsSounds/Spaced "));
    // Unpacked into a folder of the vessel's name inside its own, and into
    // a folder of the archive's name beside the others.
    fs::create_directories(doctor::PathUnder(root, "Sound/_CustomVesselsSounds/Twice/Twice"));
    fs::create_directories(doctor::PathUnder(root, "Sound/_CustomVesselsSounds/Ship-v2/Boxed"));
    for (const char* file : {"Sound/_CustomVesselsSounds/MyShip/engine.wav.wav",
                             "Sound/_CustomVesselsSounds/MyShip/rcs.ogg",
                             "MyShip/Sound/_CustomVesselsSounds/Deep/hum.wav",
                             "Sound/_CustomVesselsSounds/Spaced /beep.wav",
                             "Sound/_CustomVesselsSounds/Twice/Twice/main.wav",
                             "Sound/_CustomVesselsSounds/Ship-v2/Boxed/main.wav"})
        std::ofstream(doctor::PathUnder(root, file)) << "RIFF";
    doctor::Evidence e;
    e.folderChecked = true;
    e.simulator.folder = root;
    e.simulator.currentFolder = root;
    for (const char* name : {"Sound\\_CustomVesselsSounds\\MyShip\\engine.wav",
                             "Sound\\_CustomVesselsSounds\\MyShip\\rcs.wav",
                             "Sound\\_CustomVesselsSounds\\Deep\\hum.wav",
                             "Sound\\_CustomVesselsSounds\\Spaced\\beep.wav",
                             "Sound\\_CustomVesselsSounds\\MyShip\\gone.wav",
                             "Sound\\_CustomVesselsSounds\\Twice\\main.wav",
                             "Sound\\_CustomVesselsSounds\\Boxed\\main.wav"}) {
        doctor::Wave wave;
        wave.passed = wave.shown = name;
        wave.path = doctor::PathUnder(root, name);
        wave.shape = doctor::WaveShape::Missing;
        e.waves.push_back(wave);
    }
    doctor::FindWhereabouts(e);
#if defined(_WIN32)
    // Windows drops the space at the end of a name it is given: the folder
    // "Spaced " cannot be made here (the situations make it under Wine).
    ASSERT_EQ(e.whereabouts.size(), 5u);
#else
    ASSERT_EQ(e.whereabouts.size(), 6u);
#endif
    using doctor::WhereKind;
    EXPECT_EQ(e.whereabouts[0].kind, WhereKind::NearMissName);
    EXPECT_EQ(e.whereabouts[0].from, doctor::PathUnder(ship, "engine.wav.wav"));
    EXPECT_EQ(e.whereabouts[0].to, doctor::PathUnder(ship, "engine.wav"));
    EXPECT_EQ(e.whereabouts[1].kind, WhereKind::NearMissName);
    EXPECT_EQ(e.whereabouts[1].wave, 1u);
    EXPECT_EQ(e.whereabouts[2].kind, WhereKind::AddOnTooDeep);
    EXPECT_EQ(e.whereabouts[2].from, doctor::PathUnder(root, "MyShip/Sound"));
    EXPECT_EQ(e.whereabouts[2].to, doctor::PathUnder(root, "Sound"));
    const size_t next = e.whereabouts.size() - 2;
#if !defined(_WIN32)
    EXPECT_EQ(e.whereabouts[3].kind, WhereKind::FolderEndsInSpace);
    EXPECT_EQ(e.whereabouts[3].to, doctor::PathUnder(root, "Sound/_CustomVesselsSounds/Spaced"));
#endif
    const std::string vessels = doctor::PathUnder(root, "Sound/_CustomVesselsSounds");
    EXPECT_EQ(e.whereabouts[next].kind, WhereKind::AddOnTooDeep);
    EXPECT_EQ(e.whereabouts[next].from, doctor::PathUnder(vessels, "Twice/Twice/main.wav"));
    EXPECT_EQ(e.whereabouts[next].to, doctor::PathUnder(vessels, "Twice/main.wav"));
    EXPECT_EQ(e.whereabouts[next + 1].kind, WhereKind::AddOnTooDeep);
    EXPECT_EQ(e.whereabouts[next + 1].from, doctor::PathUnder(vessels, "Ship-v2/Boxed"));
    EXPECT_EQ(e.whereabouts[next + 1].to, doctor::PathUnder(vessels, "Boxed"));
    fs::remove_all(root);
}

// The engine saved by a browser under another name, or unpacked into a
// folder of its own in Modules: found by its exports, with the move.
TEST(Whereabouts, TheEngineUnderAnotherNameOrFolder)
{
    const std::string engine = TEST_ENGINE_64[0] != '\0' ? TEST_ENGINE_64 : TEST_ENGINE_32;
    if (engine.empty())
        GTEST_SKIP() << "no Windows engine built here";
    namespace fs = std::filesystem;
    const std::string root = ScratchPath("whereabouts-engine");
    fs::remove_all(root);
    const std::string modules = doctor::PathUnder(root, "Modules");
    fs::create_directories(doctor::PathUnder(modules, "Kelvara"));
    fs::copy_file(engine, doctor::PathUnder(modules, "Kelvara (1).dll"));
    fs::copy_file(engine, doctor::PathUnder(modules, "Kelvara/Kelvara.dll"));
    std::ofstream(doctor::PathUnder(modules, "Kelvara.dll.txt")) << "a note, not the engine";
    doctor::Evidence e;
    e.folderChecked = true;
    e.simulator.folder = root;
    doctor::Engine inSubfolder;
    inSubfolder.path = doctor::PathUnder(modules, "Kelvara/Kelvara.dll");
    inSubfolder.image.engineEntries = 1;
    e.engines.push_back(inSubfolder);
    doctor::FindWhereabouts(e);
    ASSERT_EQ(e.whereabouts.size(), 2u);
    EXPECT_EQ(e.whereabouts[0].kind, doctor::WhereKind::EngineRenamed);
    EXPECT_EQ(e.whereabouts[0].from, doctor::PathUnder(modules, "Kelvara (1).dll"));
    EXPECT_EQ(e.whereabouts[0].to, doctor::PathUnder(modules, "Kelvara.dll"));
    EXPECT_EQ(e.whereabouts[1].kind, doctor::WhereKind::EngineInSubfolder);
    EXPECT_EQ(e.whereabouts[1].to, doctor::PathUnder(modules, "Kelvara.dll"));
    fs::remove_all(root);
}

#if defined(TEST_SITUATION_ADDONS)
// Add-ons built as players get them from their authors (the situations'):
// each one's import that no player has is found, and only that one.
TEST(AddOnImports, AddOnsThatWindowsCannotStart)
{
    namespace fs = std::filesystem;
    const std::string root = ScratchPath("imports-sim");
    fs::remove_all(root);
    fs::create_directories(doctor::PathUnder(root, "Modules/Ship"));
    doctor::Evidence e;
    e.simulator.folder = root;
    for (const char* name : {"DebugShip.dll", "MingwShip.dll", "OwnShip.dll"}) {
        const std::string path = doctor::PathUnder(root, std::string("Modules/Ship/") + name);
        fs::copy_file(doctor::PathUnder(TEST_SITUATION_ADDONS, name), path);
        doctor::AddOn addOn;
        addOn.path = path;
        addOn.name = name;
        e.addOns.push_back(addOn);
    }
    doctor::FindMissingImports(e);
    ASSERT_EQ(e.addOns[0].missingImports.size(), 1u);
    EXPECT_EQ(e.addOns[0].missingImports[0].name, "MSVCP140D.dll");
    EXPECT_EQ(e.addOns[0].missingImports[0].kind, doctor::ImportKind::DebugRuntime);
    ASSERT_FALSE(e.addOns[1].missingImports.empty());
    for (const doctor::MissingImport& missing : e.addOns[1].missingImports)
        EXPECT_EQ(missing.kind, doctor::ImportKind::MinGwRuntime) << missing.name;
    ASSERT_EQ(e.addOns[2].missingImports.size(), 1u);
    EXPECT_EQ(e.addOns[2].missingImports[0].name, "ShipCore.dll");
    EXPECT_EQ(e.addOns[2].missingImports[0].kind, doctor::ImportKind::OwnLibrary);
    // Beside it, its own library is found.
    fs::copy_file(doctor::PathUnder(TEST_SITUATION_ADDONS, "own/ShipCore.dll"),
                  doctor::PathUnder(root, "Modules/Ship/ShipCore.dll"));
    doctor::FindMissingImports(e);
    EXPECT_TRUE(e.addOns[2].missingImports.empty());
    fs::remove_all(root);
}
#endif

}  // namespace
