// Connection: find the engine among the process's modules, bind its entries
// by name and ask it for the vessel's sound ID.

#include "Connector.h"
#include "ConnectorLog.h"
#include "Trace.h"

namespace connector {

ConnectorState connectorState;

#define KELVARA_ENTRY_INFO(number, name, group, result, parameters) \
    {number, #name, EntryGroup::group},
const EngineEntryInfo kEngineEntries[kEngineEntryCount] = {
    KELVARA_ENGINE_ENTRIES(KELVARA_ENTRY_INFO)};
#undef KELVARA_ENTRY_INFO

namespace {

constexpr const char* kEngineModuleName = kEngineFileName;
constexpr const char* kOperation = OperationName(Operation::ConnectToKelvaraDLL);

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

// The entries this connection looked up and did not find, bit n - 1 for entry
// n. The 3D entries count only when they were looked up: after a missing
// required entry they still hold what an earlier connection bound.
unsigned missingEntries(const EngineEntryTable& entries)
{
    const int lastLookedUp =
        anyMissing(entries, EntryGroup::Required) ? kFirstThreeDEntry - 1 : kEngineEntryCount;
    unsigned missing = 0;
#define KELVARA_MISSING_ENTRY(number, name, group, result, parameters) \
    if (number <= lastLookedUp && entries.name == nullptr)              \
        missing |= 1u << (number - 1);
    KELVARA_ENGINE_ENTRIES(KELVARA_MISSING_ENTRY)
#undef KELVARA_MISSING_ENTRY
    return missing;
}

// `engine`: the engine found, or null before one is.
CONNECTOR_COLD int refuseConnection(void* vesselHandle, const Refusal& refusal,
                                    ModuleHandle engine = nullptr)
{
    if (Tracing())
        TraceConnectionRefusal(TracedCall(kOperation, -1, vesselHandle), refusal, engine);
    return -1;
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
    connectorState.composedHoldsDirectory = 0;

    if (vesselHandle == nullptr) {
        logMessage(kLogNullVesselHandle);
        return refuseConnection(vesselHandle, Refused(kReasonNullVessel));
    }

    // Entries bound by an earlier connection stay in place from here on: only
    // a lookup replaces them.
    connectorState.engineModule = FindLoadedModule(kEngineModuleName);
    if (connectorState.engineModule == nullptr) {
        logMessage(kLogEngineNotLoaded);
        return refuseConnection(vesselHandle, Refused(kReasonEngineNotLoaded));
    }
    const bool bound = BindEngine(connectorState.entries, connectorState.engineModule, logMessage);
    RefreshForwardEntries();
    if (!bound)
        return refuseConnection(vesselHandle,
                                EntriesMissing(missingEntries(connectorState.entries)),
                                connectorState.engineModule);
    const int soundId = connectorState.entries.GetVesselSoundID3(vesselHandle);
    if (Tracing())
        TraceEngineFound(TracedCall(kOperation, soundId, vesselHandle),
                         missingEntries(connectorState.entries), connectorState.engineModule);
    return soundId;
}

}  // namespace connector
