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
#include <iterator>
#include <string>
#include <vector>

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
    // A classic add-on's copy of the library counts wherever the loader
    // finds it; with none of the name it imports, it is missing too.
    std::ofstream(doctor::PathUnder(program, "DynamicKelvara.dll")) << "judged with the copies";
    const std::vector<doctor::MissingImport> missing = doctor::MissingImportsOf(
        {"KERNEL32.dll", "Shared.dll", "beside.DLL", "Elsewhere.dll", "MSVCP140D.dll",
         "DynamicKelvara.dll", "DynamicKelvaraD.dll"},
        32, {program, addOn}, 2);
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(missing[0].name, "Elsewhere.dll");
    EXPECT_EQ(missing[0].kind, doctor::ImportKind::OwnLibrary);
    EXPECT_EQ(missing[1].name, "MSVCP140D.dll");
    EXPECT_EQ(missing[1].kind, doctor::ImportKind::DebugRuntime);
    EXPECT_EQ(missing[2].name, "DynamicKelvaraD.dll");
    std::filesystem::remove_all(root);
}

// A simulator's folder as players leave it: where each missing file went is
// found, with the one move that mends it, and nothing is said of a file
// that is nowhere, or of a file only whose name is like one of the
// simulator's own files higher up.
TEST(Whereabouts, WhereMissingFilesWent)
{
    namespace fs = std::filesystem;
    using doctor::WhereKind;
    const std::string root = ScratchPath("whereabouts-sim");
    fs::remove_all(root);
    struct Case {
        const char* lies;    // the file as the player left it ("": none)
        const char* asked;   // the name the add-on asks for, under Sound\_CustomVesselsSounds
        WhereKind kind;
        const char* from;    // the move ("": none expected)
        const char* to;
        std::string bytes = std::string("RIFF\4\0\0\0WAVE", 12);
    };
    const Case cases[] = {
        {"Sound/_CustomVesselsSounds/MyShip/engine.wav.wav", "MyShip\\engine.wav", WhereKind::ExtensionAdded,
         "Sound/_CustomVesselsSounds/MyShip/engine.wav.wav", "Sound/_CustomVesselsSounds/MyShip/engine.wav"},
        {"Sound/_CustomVesselsSounds/MyShip/rcs.ogg", "MyShip\\rcs.wav", WhereKind::NearMissName,
         "Sound/_CustomVesselsSounds/MyShip/rcs.ogg", "Sound/_CustomVesselsSounds/MyShip/rcs.wav"},
        {"", "MyShip\\gone.wav", WhereKind::NearMissName, "", ""},
        // An OGG sound under another extension: renamed, it still would not play.
        {"Sound/_CustomVesselsSounds/MyShip/song.ogg", "MyShip\\song.wav", WhereKind::NearMissName, "", "",
         "OggS\2\0\0"},
        // One folder too deep: at the top, in a folder of the vessel's name
        // inside its own, in a folder of the archive's name.
        {"Deep/Sound/_CustomVesselsSounds/Deep/hum.wav", "Deep\\hum.wav", WhereKind::AddOnTooDeep,
         "Deep/Sound", "Sound"},
        {"Sound/_CustomVesselsSounds/Twice/Twice/main.wav", "Twice\\main.wav", WhereKind::FilesOneFolderDown,
         "Sound/_CustomVesselsSounds/Twice/Twice", "Sound/_CustomVesselsSounds/Twice"},
        {"Sound/_CustomVesselsSounds/Ship-v2/Boxed/main.wav", "Boxed\\main.wav", WhereKind::AddOnTooDeep,
         "Sound/_CustomVesselsSounds/Ship-v2/Boxed", "Sound/_CustomVesselsSounds/Boxed"},
        // Higher up: the vessel's folder in Sound, the files without it.
        {"Sound/High/hum.wav", "High\\hum.wav", WhereKind::AddOnMisplaced, "Sound/High",
         "Sound/_CustomVesselsSounds/High"},
        {"Sound/_CustomVesselsSounds/loose.wav", "Loose\\loose.wav", WhereKind::AddOnMisplaced,
         "Sound/_CustomVesselsSounds/loose.wav", "Sound/_CustomVesselsSounds/Loose/loose.wav"},
        // The simulator's own file of that name: not the add-on's.
        {"Sound/click.wav", "MyShip\\click.wav", WhereKind::NearMissName, "", ""},
#if !defined(_WIN32)
        // Windows drops the space at the end of a name it is given: the
        // folder "Spaced " cannot be made here (the situations make it under Wine).
        {"Sound/_CustomVesselsSounds/Spaced /beep.wav", "Spaced\\beep.wav", WhereKind::FolderEndsInSpace,
         "Sound/_CustomVesselsSounds/Spaced ", "Sound/_CustomVesselsSounds/Spaced"},
#endif
    };
    fs::create_directories(doctor::PathUnder(root, "Modules"));
    fs::create_directories(doctor::PathUnder(root, "Sound/_CustomVesselsSounds/MyShip"));
    doctor::Evidence e;
    e.folderChecked = true;
    e.simulator.folder = root;
    e.simulator.currentFolder = root;
    for (const Case& c : cases) {
        if (c.lies[0] != '\0') {
            const std::string file = doctor::PathUnder(root, c.lies);
            fs::create_directories(file.substr(0, file.find_last_of("/\\")));
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        doctor::Wave wave;
        wave.passed = wave.shown = std::string("Sound\\_CustomVesselsSounds\\") + c.asked;
        wave.path = doctor::PathUnder(root, wave.passed);
        wave.shape = doctor::WaveShape::Missing;
        e.waves.push_back(wave);
    }
    doctor::FindWhereabouts(e);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<doctor::Whereabouts> found;
        for (const doctor::Whereabouts& where : e.whereabouts)
            if (where.wave == i)
                found.push_back(where);
        if (c.from[0] == '\0') {
            EXPECT_TRUE(found.empty()) << c.asked << ": " << found[0].from;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.asked;
        EXPECT_EQ(found[0].kind, c.kind) << c.asked;
        EXPECT_EQ(found[0].from, doctor::PathUnder(root, c.from)) << c.asked;
        EXPECT_EQ(found[0].to, doctor::PathUnder(root, c.to)) << c.asked;
    }
    fs::remove_all(root);
}

// Many vessels' folders and many files of a vessel whose folder is nowhere:
// the folder is looked for once, so what is looked for after it is still
// found.
TEST(Whereabouts, AFolderMissingForManyFilesIsLookedForOnce)
{
    namespace fs = std::filesystem;
    const std::string root = ScratchPath("whereabouts-many");
    fs::remove_all(root);
    const std::string vessels = doctor::PathUnder(root, "Sound/_CustomVesselsSounds");
    for (int v = 0; v < 300; ++v)
        fs::create_directories(doctor::PathUnder(vessels, "V" + std::to_string(v)));
    fs::create_directories(doctor::PathUnder(vessels, "Twice/Twice"));
    std::ofstream(doctor::PathUnder(vessels, "Twice/Twice/main.wav"), std::ios::binary)
        << std::string("RIFF\4\0\0\0WAVE", 12);
    doctor::Evidence e;
    e.simulator.currentFolder = root;
    for (int w = 0; w <= 100; ++w) {
        doctor::Wave wave;
        wave.passed = wave.shown = w < 100 ? "Sound\\_CustomVesselsSounds\\Gone\\w" + std::to_string(w) + ".wav"
                                           : std::string("Sound\\_CustomVesselsSounds\\Twice\\main.wav");
        wave.path = doctor::PathUnder(root, wave.passed);
        wave.shape = doctor::WaveShape::Missing;
        e.waves.push_back(wave);
    }
    doctor::FindWhereabouts(e);
    ASSERT_EQ(e.whereabouts.size(), 1u);
    EXPECT_EQ(e.whereabouts[0].wave, 100u);
    EXPECT_EQ(e.whereabouts[0].kind, doctor::WhereKind::FilesOneFolderDown);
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
