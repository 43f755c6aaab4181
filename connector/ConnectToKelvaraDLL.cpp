// Connection: find the engine among the process's modules, bind its entries
// by name and ask it for the vessel's sound ID.

#include "Connector.h"
#include "ConnectorLog.h"

namespace connector {

ConnectorState connectorState;

#define KELVARA_ENTRY_INFO(number, name, group, result, parameters) \
    {number, #name, EntryGroup::group},
const EngineEntryInfo kEngineEntries[kEngineEntryCount] = {
    KELVARA_ENGINE_ENTRIES(KELVARA_ENTRY_INFO)};
#undef KELVARA_ENTRY_INFO

namespace {

constexpr const char kEngineModuleName[] = "Kelvara.dll";

// Looks up entries first..last by name, each answer (null when the engine
// lacks the name) replacing what an earlier connection bound.
void bindEntries(EngineEntryTable& entries, ModuleHandle module, int first, int last)
{
#define KELVARA_BIND_ENTRY(number, name, group, result, parameters) \
    if (number >= first && number <= last)                          \
        entries.name = reinterpret_cast<name##Entry>(FindModuleEntry(module, #name));
    KELVARA_ENGINE_ENTRIES(KELVARA_BIND_ENTRY)
#undef KELVARA_BIND_ENTRY
}

bool anyMissing(const EngineEntryTable& entries, EntryGroup wanted)
{
    bool missing = false;
#define KELVARA_TEST_ENTRY(number, name, group, result, parameters) \
    if (EntryGroup::group == wanted && entries.name == nullptr)     \
        missing = true;
    KELVARA_ENGINE_ENTRIES(KELVARA_TEST_ENTRY)
#undef KELVARA_TEST_ENTRY
    return missing;
}

void logMessage(const char* message)
{
    WriteConnectorLog(message, "");
}

}  // namespace

bool BindEngine(EngineEntryTable& entries, ModuleHandle module, void (*report)(const char* message))
{
    bindEntries(entries, module, 1, kFirstThreeDEntry - 1);
    if (anyMissing(entries, EntryGroup::Required)) {
        report(kLogRequiredEntryMissing);
        return false;
    }
    // Without the 3D entries the engine still serves 2D sound; each 3D entry
    // that was found stays usable on its own.
    bindEntries(entries, module, kFirstThreeDEntry, kEngineEntryCount);
    if (anyMissing(entries, EntryGroup::ThreeD))
        report(kLogThreeDEntryMissing);
    if (entries.GetVesselSoundID3 == nullptr) {
        report(kLogSoundIdEntryMissing);
        return false;
    }
    return true;
}

int ConnectToKelvaraDLL(void* vesselHandle)
{
    // Every connection starts the vessel's directory afresh, whatever follows.
    connectorState.defaultDirectorySet = 0;
    connectorState.defaultDirectoryLength = 0;
    connectorState.defaultDirectory[0] = '\0';
    connectorState.composedPath[0] = '\0';

    if (vesselHandle == nullptr) {
        logMessage(kLogNullVesselHandle);
        return -1;
    }

    // Entries bound by an earlier connection stay in place from here on: only
    // a lookup replaces them.
    connectorState.engineModule = FindLoadedModule(kEngineModuleName);
    if (connectorState.engineModule == nullptr) {
        logMessage(kLogEngineNotLoaded);
        return -1;
    }
    if (!BindEngine(connectorState.entries, connectorState.engineModule, logMessage))
        return -1;
    return connectorState.entries.GetVesselSoundID3(vesselHandle);
}

}  // namespace connector
