// The report on a sound engine: see Reports.h. It judges by the connector's
// own entry list (kEngineEntries) and binding rules (BindEngine), so its
// verdict is the connector's; none of the engine's code runs.

#include "Connector.h"
#include "EngineImage.h"
#include "EngineEntries.h"
#include "Report.h"
#include "Reports.h"

#include <string>
#include <vector>

namespace doctor {

namespace {

const char* groupName(connector::EntryGroup group)
{
    switch (group) {
    case connector::EntryGroup::Required:
        return "required";
    case connector::EntryGroup::SoundId:
        return "sound ID";
    case connector::EntryGroup::Optional:
        return "optional";
    case connector::EntryGroup::ThreeD:
        return "3D";
    }
    return "";
}

// What the connection would write, collected from BindEngine's reports.
std::vector<std::string> reportedLines;

void collectReport(const char* message)
{
    reportedLines.push_back(message);
}

}  // namespace

bool ReportEngine(const std::string& path, int libraryBits, bool brief, EngineSummary& summary,
                  std::string& error)
{
    EngineImage engine;
    if (!ReadEngine(path, engine, error))
        return false;
    summary.bits = engine.bits;

    Say("Sound engine: %s\n", Shown(path, 600).c_str());
    Say("  %s\n", engine.kind.c_str());
    // The engine runs in the simulator's process, and so does every add-on:
    // a library of another bitness never shares a process with it.
    if (libraryBits != 0 && engine.bits != 0 && engine.bits != libraryBits)
        Say("  Warning: a %d-bit engine, but the DynamicKelvara.dll asked about is %d-bit.\n"
            "  A simulator with this engine runs only %d-bit add-ons, with the %d-bit\n"
            "  DynamicKelvara.dll (DynamicKelvara-%s-win%d.zip).\n",
            engine.bits, libraryBits, engine.bits, engine.bits, DYNAMICKELVARA_VERSION,
            engine.bits);
    // Which entries are there, found as a connection finds them.
    std::string missing;
    bool without3d = false;
    bool present[connector::kEngineEntryCount] = {};
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        present[entry.number - 1] =
            connector::FindModuleEntry(engine.module(), entry.name) != nullptr;
        if (!present[entry.number - 1]) {
            missing += std::string(missing.empty() ? "" : ", ") + entry.name;
            without3d = without3d || entry.group == connector::EntryGroup::ThreeD;
        }
    }
    connector::EngineEntryTable table{};
    reportedLines.clear();
    summary.connects = connector::BindEngine(table, engine.module(), collectReport);
    summary.has3d = !without3d;
    summary.hasVersion = present[10];  // GetVersionKelvara3, entry 11

    if (brief && missing.empty()) {
        Say("  It has all %d functions DynamicKelvara uses: vessels can get their sound from "
            "it.\n",
            connector::kEngineEntryCount);
        return true;
    }
    Say("  The functions DynamicKelvara looks for in it:\n");
    Say("   #  %-32s %-9s %s\n", "Function", "Group", "Found");
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries)
        Say("  %2d  %-32s %-9s %s\n", entry.number, entry.name, groupName(entry.group),
            present[entry.number - 1] ? "present" : "MISSING");
    Say("Missing functions: %s\n", missing.empty() ? "none" : missing.c_str());

    if (reportedLines.empty()) {
        Say("A connection would write nothing to the log.\n");
    } else {
        Say("A connection would write to the log:\n");
        for (const std::string& line : reportedLines)
            Say("  %s\n", line.c_str());
    }
    if (summary.connects) {
        Say("It would then call GetVesselSoundID3 and answer the vessel's sound ID.\n");
        if (without3d)
            Find(FindingId::EngineWithout3d, "", "the sound engine " + Shown(path, 600));
    } else {
        Say("It would fail: ConnectToKelvaraDLL answers -1 and the vessel is silent.\n");
        Find(FindingId::EngineIncomplete, "", "the sound engine " + Shown(path, 600));
    }
    return true;
}

}  // namespace doctor
