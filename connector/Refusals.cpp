// The one refusal of the guarded forwards that take no path. The forwards
// themselves are inline in Connector.h and come here only when they refuse,
// so the trace costs their success path nothing. Which rule a call broke is
// found again here, by its operation's list of rules, in the list's order.

#include "Connector.h"
#include "Trace.h"

#include <cassert>

namespace connector {

namespace {

// The reasons of each set of rules, in the list's order.
constexpr RuleReason kWaveCallReasons[] = {CONNECTOR_WAVE_CALL_RULES(CONNECTOR_RULE_REASON)};
constexpr RuleReason kOptionReasons[] = {CONNECTOR_OPTION_RULES(CONNECTOR_RULE_REASON)};
constexpr RuleReason kEntryReasons[] = {CONNECTOR_ENTRY_RULES(CONNECTOR_RULE_REASON)};

// The first rule of each set that the call broke; its numbers are its first
// two arguments.
WaveCallRule brokenWaveCallRule(bool entryBound, const TraceCall& call)
{
    return BrokenWaveCallRule(entryBound, call.arguments[0].number, call.arguments[1].number);
}

OptionRule brokenOptionRule(bool entryBound, const TraceCall& call)
{
    return BrokenOptionRule(entryBound, call.arguments[0].number, call.arguments[1].number);
}

EntryRule brokenEntryRule(bool entryBound, const TraceCall&)
{
    return BrokenEntryRule(entryBound);
}

// Traces the call with the rule it broke. A call that, looked at again,
// breaks none (another thread connected in between) is not traced.
template <typename Rule, std::size_t Count>
void traceBroken(const TraceCall& call, Rule broken, const RuleReason (&reasons)[Count],
                 const char* entryName)
{
    if (broken != Rule::Ok)
        TraceRefusal(call, RefusalFor(reasons, broken, call, entryName));
}

CONNECTOR_COLD void traceRefusedCall(Operation operation, const int* numbers, int count)
{
    assert(count <= kMaxTraceArguments);
    TraceCall call;
    call.operation = OperationName(operation);
    call.answer = 0;
    call.argumentCount = count;
    for (int i = 0; i < count; ++i)
        call.arguments[i] = TracedArgument(numbers[i]);
    const EngineEntryTable& entries = connectorState.entries;
    switch (operation) {
#define CONNECTOR_TRACE_FORWARD(name, entry, rules)                                           \
    case Operation::name:                                                                     \
        traceBroken(call, broken##rules##Rule(entries.entry != nullptr, call), k##rules##Reasons, \
                    KELVARA_ENTRY_NAME(entry));                                               \
        break;
        CONNECTOR_FORWARDS(CONNECTOR_TRACE_FORWARD)
#undef CONNECTOR_TRACE_FORWARD
    default:
        // Only the forwards above refuse here.
        break;
    }
}

// An unbound entry's stand-in: the forward's refusal, in the entry's shape.
template <Operation kOperation, typename Entry>
struct Unbound;

template <Operation kOperation, typename... Parameters>
struct Unbound<kOperation, int(KELVARA_ENGINE_CALL*)(Parameters...)> {
    static int KELVARA_ENGINE_CALL call(Parameters... values)
    {
        return Refuse<kOperation>(values...);
    }
};

// The exclusive play's entry is given the host's one play value in the
// middle of three.
template <>
struct Unbound<Operation::PlayVesselExclusiveWave, PlayVesselExclusiveWaveKelvara3Entry> {
    static int KELVARA_ENGINE_CALL call(int soundId, int waveNumber, int, int play, int)
    {
        return Refuse<Operation::PlayVesselExclusiveWave>(soundId, waveNumber, play);
    }
};

}  // namespace

#define CONNECTOR_UNBOUND_ENTRY(name, entry, rules) &Unbound<Operation::name, entry##Entry>::call,
ForwardEntries forwardEntries = {CONNECTOR_FORWARDS(CONNECTOR_UNBOUND_ENTRY)};

void RefreshForwardEntries()
{
    const EngineEntryTable& entries = connectorState.entries;
#define CONNECTOR_REFRESH_ENTRY(name, entry, rules)                                 \
    forwardEntries.entry = entries.entry != nullptr ? entries.entry                 \
                                                    : &Unbound<Operation::name, entry##Entry>::call;
    CONNECTOR_FORWARDS(CONNECTOR_REFRESH_ENTRY)
#undef CONNECTOR_REFRESH_ENTRY
}

int RefuseCall(Operation operation, const int* numbers, int count)
{
    if (Tracing())
        traceRefusedCall(operation, numbers, count);
    return 0;
}

}  // namespace connector
