// A libFuzzer target for the doctor's judgement: its input is turned into a
// random Evidence (any mix of engines, copies, add-ons, log entries, trace
// copies, requests, waves, unread files and links, cross-referenced at
// random) and judged. Besides the sanitizers' checks: every piece of
// evidence is claimed by at most one finding and every claim points into
// the evidence; the report renders; and the evidence given in the reverse
// order gives the same findings.

#include "Judge.h"
#include "ReaderCheck.h"
#include "Render.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using doctor::Evidence;

// Draws an enumerator by its number, from 0 up to and including `last`. This relies on the enum
// being numbered without gaps from 0 and on each caller naming the highest value; an enumerator
// added after `last` would not be generated until the call is changed.
template <typename Enum>
Enum pick(FuzzedDataProvider& in, Enum last)
{
    return static_cast<Enum>(in.ConsumeIntegralInRange<int>(0, static_cast<int>(last)));
}

doctor::When when(FuzzedDataProvider& in)
{
    return pick(in, doctor::When::Now);
}

// Makes a cross-reference into a list of `count` items. With a count of 2, a drawn 0 or 1 is a
// real item, 2 is one past the end and 3 becomes kNone. With an empty list only the last two cases
// remain: 0, already past the end, or kNone.
size_t index(FuzzedDataProvider& in, size_t count)
{
    // Now and then no index at all, or one past the end: the judge must cope.
    const size_t value = in.ConsumeIntegralInRange<size_t>(0, count + 1);
    return value == count + 1 ? doctor::kNone : value;
}

doctor::ProgramImage image(FuzzedDataProvider& in)
{
    doctor::ProgramImage image;
    image.shape = pick(in, doctor::ImageShape::Library);
    image.bits = in.PickValueInArray({0, 32, 64});
    image.hasVersion = in.ConsumeBool();
    image.version[1] = in.ConsumeIntegralInRange<unsigned>(0, 2);
    image.debugBuild = in.ConsumeBool();
    image.exportsInstance = in.ConsumeBool();
    // The mask keeps the low 14 bits, so the value lies between 0 and 16383.
    image.engineEntries = in.ConsumeIntegral<unsigned>() & 0x3FFF;
    return image;
}

// Builds the whole evidence from the input alone, so the same bytes give the same evidence again.
// Once the bytes run out, the provider returns the lowest value of each range and false, so an
// empty input gives empty lists. Lists that others point into, the trace copies and waves, must be
// filled before the requests and whereabouts that index them.
Evidence evidenceFrom(FuzzedDataProvider& in)
{
    Evidence e;
    // These flags are drawn independently of the lists below, so contradictory evidence is
    // possible, such as trace copies present although `traceRead` is false.
    e.folderChecked = in.ConsumeBool();
    e.traceRead = in.ConsumeBool();
    e.logRead = in.ConsumeBool();
    e.simulator.bits = in.PickValueInArray({0, 32, 64});
    e.simulator.folderLooksLikeSimulator = in.ConsumeBool();
    e.simulator.folderWritable = in.ConsumeBool();
    e.launch.launched = in.ConsumeBool();
    e.launch.ended = in.ConsumeBool();
    e.launch.simulatorSeen = in.ConsumeBool();
    e.launch.seconds = in.ConsumeIntegralInRange<unsigned long>(0, 100);
    // Sets how many folders the paths share: a value of 1 allows Ship0 and Ship1, a value of 4
    // allows Ship0 to Ship4. A small pool makes engines, add-ons and library copies often land in
    // the same folder.
    const int names = in.ConsumeIntegralInRange<int>(1, 4);
    // The folder is random but the file name carries the item's number, so two items of one kind
    // cannot get the same path. For example, engine 1 may become
    // C:\Sim\Modules\Ship2\Kelvara1.dll.
    auto name = [&](const char* kind, size_t i) {
        return std::string("C:\\Sim\\Modules\\Ship") +
               std::to_string(in.ConsumeIntegralInRange<int>(0, names)) + "\\" + kind +
               std::to_string(i) + ".dll";
    };
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 3); i < n; ++i) {
        doctor::Engine engine;
        engine.path = name("Kelvara", i);
        engine.place = pick(in, doctor::Place::Elsewhere);
        engine.image = image(in);
        engine.namedByTrace = in.ConsumeBool();
        e.engines.push_back(engine);
    }
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 4); i < n; ++i) {
        doctor::AddOn addOn;
        addOn.path = name("AddOn", i);
        addOn.name = addOn.path;
        addOn.bits = in.PickValueInArray({0, 32, 64});
        addOn.classic = in.ConsumeBool();
        addOn.importName = in.PickValueInArray({"DynamicKelvara.dll", "DynamicKelvara_Own.dll"});
        // An add-on is never both classic and a loader. The && stops early, so a classic add-on
        // takes no input for this field.
        addOn.loader = !addOn.classic && in.ConsumeBool();
        for (size_t m = 0, n2 = in.ConsumeIntegralInRange<size_t>(0, 2); m < n2; ++m) {
            doctor::MissingImport import;
            import.name = in.PickValueInArray({"MSVCP140D.dll", "VCRUNTIME140.dll",
                                               "libgcc_s_dw2-1.dll", "Own.dll", "KERNEL32.dll",
                                               "DynamicKelvara.dll"});
            import.kind = pick(in, doctor::ImportKind::OwnLibrary);
            import.otherBitnessAt = in.ConsumeBool() ? "C:\\Sim\\Own.dll" : "";
            addOn.missingImports.push_back(import);
        }
        e.addOns.push_back(addOn);
    }
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 4); i < n; ++i) {
        doctor::LibraryCopy copy;
        copy.path = name("DynamicKelvara", i);
        copy.place = pick(in, doctor::Place::Elsewhere);
        copy.fileName = in.PickValueInArray({"DynamicKelvara.dll", "DynamicKelvara_Own.dll"});
        // Derived from the file name rather than drawn, so the two fields cannot contradict each
        // other.
        copy.privateName = copy.fileName != std::string("DynamicKelvara.dll");
        copy.image = image(in);
        e.copies.push_back(copy);
    }
    // The braces matter here: a braced list is evaluated from left to right, so the message is
    // drawn before the time whatever the compiler, and a saved input keeps its meaning.
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 8); i < n; ++i)
        e.logEntries.push_back({pick(in, doctor::LogMessage::DirectoryTooLong),
                                "entry " + std::to_string(i), when(in), 1});
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 4); i < n; ++i) {
        doctor::TraceCopy copy;
        // Numbering from 100 keeps these paths apart from the copies above, which use 0 to 3. A
        // trace copy therefore never names the same file as a library copy.
        copy.library = name("DynamicKelvara", 100 + i);
        copy.hostBits = in.PickValueInArray({0, 32, 64});
        copy.stopped = in.ConsumeBool();
        copy.when = when(in);
        e.traceCopies.push_back(copy);
    }
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 6); i < n; ++i) {
        doctor::Wave wave;
        wave.passed = "wave" + std::to_string(i) + ".wav";
        wave.shown = wave.passed;
        // Uses the same folder names as the paths above, so a wave can belong to a folder that
        // also holds an engine, add-on or copy.
        wave.addOn = "Ship" + std::to_string(in.ConsumeIntegralInRange<int>(0, names));
        wave.name = pick(in, doctor::NameTrouble::TooLong);
        wave.foundAsUtf8 = in.ConsumeBool();
        // Only `passed` changes to a name with the UTF-8 bytes of an o with umlaut; `shown` keeps
        // the plain name, so the two may differ.
        if (in.ConsumeBool())
            wave.passed = "T\xC3\xB6ne" + std::to_string(i) + ".wav";
        wave.shape = pick(in, doctor::WaveShape::MayNotPlay);
        wave.loads = in.ConsumeIntegralInRange<size_t>(0, 2);
        // Bounded by `loads`, so a wave is never answered with zero more often than it was loaded.
        wave.answeredZero = in.ConsumeIntegralInRange<size_t>(0, wave.loads);
        e.waves.push_back(wave);
    }
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 10); i < n; ++i) {
        doctor::Request request;
        const size_t copy = index(in, e.traceCopies.size());
        // A request's copy is never kNone: that draw becomes the list's size, one past the end.
        // The wave below may be kNone.
        request.copy = copy == doctor::kNone ? e.traceCopies.size() : copy;
        request.operation = pick(in, doctor::Operation::Other);
        request.answer = in.ConsumeIntegralInRange<int>(-1, 2);
        request.refusal = pick(in, doctor::Refusal::Unknown);
        request.engineWithout3d = in.ConsumeBool();
        request.soundIdMinusOne = in.ConsumeBool();
        request.wave = index(in, e.waves.size());
        request.when = when(in);
        request.line = "line " + std::to_string(i);
        e.requests.push_back(request);
    }
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 3); i < n; ++i)
        e.unread.push_back({pick(in, doctor::Unread::What::Program),
                            pick(in, doctor::Unread::Why::TooDeep), "unread" + std::to_string(i), ""});
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 2); i < n; ++i) {
        doctor::FileRead file;
        file.what = static_cast<unsigned char>(in.ConsumeBool() ? doctor::Unread::What::Log
                                                                : doctor::Unread::What::Trace);
        file.path = "file" + std::to_string(i);
        file.state = pick(in, doctor::ReadState::NotInFormat);
        file.linesNotInFormat = in.ConsumeIntegralInRange<std::uint64_t>(0, 3);
        e.files.push_back(file);
    }
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 2); i < n; ++i) {
        doctor::Whereabouts found;
        found.kind = pick(in, doctor::WhereKind::LibraryElsewhere);
        found.looked = found.to = "looked" + std::to_string(i);
        found.found = found.from = "found" + std::to_string(i);
        found.wave = index(in, e.waves.size());
        e.whereabouts.push_back(found);
    }
    if (in.ConsumeBool())
        e.dropped.push_back({pick(in, doctor::DroppedKind::Zip), "Addon.zip", ""});
    e.simulator.codePageUnknown = in.ConsumeBool() ? 99999 : 0;
    for (size_t i = 0, n = in.ConsumeIntegralInRange<size_t>(0, 2); i < n; ++i) {
        doctor::LinkNotFollowed link;
        link.path = "link" + std::to_string(i);
        e.links.push_back(link);
    }
    return e;
}

// The reverse of `v`, and where each old index went.
template <typename T>
std::vector<size_t> reverse(std::vector<T>& v)
{
    // After this, the item once at i stands at size - 1 - i. In a list of three, old index 0 maps
    // to 2, 1 to 1 and 2 to 0.
    std::reverse(v.begin(), v.end());
    std::vector<size_t> moved(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        moved[i] = v.size() - 1 - i;
    return moved;
}

// Carries an index over to the reversed list. One past the end and kNone are not below the size,
// so they stay as they are and still point at nothing.
size_t remap(size_t old, const std::vector<size_t>& moved)
{
    return old < moved.size() ? moved[old] : old;
}

// Takes the evidence by value, so the caller's copy keeps its order for comparison. Requests and
// whereabouts refer to waves, and requests to trace copies, by index; those indices must be moved
// along with the lists, or the reversed evidence would describe a different situation.
Evidence reversed(Evidence e)
{
    const auto engines = reverse(e.engines);
    (void)engines;
    const auto addOns = reverse(e.addOns);
    const auto copies = reverse(e.copies);
    const auto traceCopies = reverse(e.traceCopies);
    const auto waves = reverse(e.waves);
    reverse(e.logEntries);
    reverse(e.requests);
    reverse(e.unread);
    reverse(e.links);
    (void)addOns;
    (void)copies;
    reverse(e.whereabouts);
    for (doctor::Whereabouts& found : e.whereabouts)
        found.wave = remap(found.wave, waves);
    for (doctor::Request& request : e.requests) {
        request.copy = remap(request.copy, traceCopies);
        request.wave = remap(request.wave, waves);
    }
    return e;
}

using Summary = std::vector<std::tuple<int, int, std::vector<std::string>, int, size_t>>;

// Reduces findings to what must not depend on order. Claims are only counted, since their indices
// change when the lists are reversed, and sorting removes the order of the findings themselves.
// The subjects within one finding are compared in the order given.
Summary summary(const std::vector<doctor::Finding>& findings)
{
    Summary all;
    for (const doctor::Finding& finding : findings)
        all.emplace_back(static_cast<int>(finding.cause), static_cast<int>(finding.severity),
                         finding.subjects, finding.bits, finding.evidence.size());
    std::sort(all.begin(), all.end());
    return all;
}

// Gives the number of valid indices for a kind of claim. Launch has no list and accepts only index
// 0, Folder accepts 0 to 2. A kind not handled here ends at 0, so any claim of that kind fails the
// bounds check.
size_t sizeOf(const Evidence& e, doctor::EvidenceRef::Kind kind)
{
    using Kind = doctor::EvidenceRef::Kind;
    switch (kind) {
    case Kind::Engine: return e.engines.size();
    case Kind::Copy: return e.copies.size();
    case Kind::AddOn: return e.addOns.size();
    case Kind::LogEntry: return e.logEntries.size();
    case Kind::TraceCopy: return e.traceCopies.size();
    case Kind::Request: return e.requests.size();
    case Kind::Wave: return e.waves.size();
    case Kind::Unread: return e.unread.size();
    case Kind::File: return e.files.size();
    case Kind::Link: return e.links.size();
    case Kind::Launch: return 1;
    case Kind::Folder: return 3;
    case Kind::Elsewhere: return e.whereabouts.size();
    case Kind::Archive: return e.dropped.size();
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const Evidence evidence = evidenceFrom(in);
    const std::vector<doctor::Finding> findings = doctor::Judge(evidence);
    std::set<std::pair<int, size_t>> claimed;
    for (const doctor::Finding& finding : findings) {
        READER_REQUIRE(!finding.evidence.empty(), "a finding without evidence");
        for (const doctor::EvidenceRef& ref : finding.evidence) {
            READER_REQUIRE(ref.index < sizeOf(evidence, ref.kind), "a claim outside the evidence");
            // The insertion reports false when the pair is already present, so this catches a
            // repeat within one finding as well as between two. The kind is part of the key
            // because wave 0 and request 0 are different pieces of evidence.
            READER_REQUIRE(claimed.insert({static_cast<int>(ref.kind), ref.index}).second,
                           "a piece of evidence claimed twice");
        }
    }
    READER_REQUIRE(doctor::ExitStatus(findings) == 0 || doctor::ExitStatus(findings) == 1,
                   "an exit status the help does not give");
    READER_REQUIRE(!doctor::ReportText(doctor::RenderReport({}, evidence, findings, "")).empty(), "no report");
    // Judges a second time on the mirrored evidence and compares summaries, so a result that
    // depends on which item comes first shows up here.
    READER_REQUIRE(summary(doctor::Judge(reversed(evidence))) == summary(findings),
                   "the order of the evidence changed the findings");
    return 0;
}
