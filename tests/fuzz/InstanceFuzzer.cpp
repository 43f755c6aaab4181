// A libFuzzer target: its input becomes a sequence of calls on the instance
// interface, as a careless or hostile host might make them, against the
// in-process engine of FuzzEngine.cpp. The connector and the boundary are
// linked in directly; each input starts from a zeroed library.
//
// Besides the engine's own checks, every call is compared with a small model
// of the rules (which entries a connection binds, which directory is in
// force, which requests are refused): a call reaches exactly the entry it
// should, with exactly the arguments and path it should, or nothing at all,
// and its result is the engine's answer unchanged, or the refusal value.
//
// A quarter of the inputs (those whose length leaves 3 over 4) run with the
// trace on, so that its writer formats every kind of host text under the
// sanitizers; each traced line costs a file's open and close, so not all do.
// The trace must then hold a header and exactly the lines the model expects:
// each call's operation, its arguments as the trace shows them, its answer,
// and the path handed over, the directory stored or a refusal with the
// reason the model gives: the first rule the call broke, in the order the
// operation checks its rules.
//
// Input, read front to back (anything past the end reads as zero bytes):
//   step    := op:u8 operands...            op % 20 picks the step
//   number  := b:u8 [i32 if b >= 0x80]     b < 0x80 picks a boundary value
//   text    := kind:u8 ...                  kind % 6: null, bytes, prefix in
//              any letter case (maybe damaged) + bytes, long run with or
//              without the prefix, the directory in force + bytes, empty
//   bytes   := length:u8 then that many bytes (may hold NULs and high bits)

#include "Connector.h"
#include "ConnectorLog.h"
#include "DynamicKelvara_DLL.h"
#include "FuzzEngine.h"
#include "WaveDirectory.h"

#include "Trace.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using fuzzengine::engine;

namespace {

constexpr int kMaxInstances = 8;
constexpr size_t kMaxPathLength = 511;
constexpr size_t kLongestRun = 1600;

const int kBoundaryValues[] = {INT_MIN, INT_MIN + 1, -61, -60, -2, -1, 0,  1,   2,     6,
                               7,       8,           23,  24,  25, 58, 59, 60,  61,    75,
                               255,     256,         511, 512, 65535,  INT_MAX - 1, INT_MAX};

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool done() const { return position_ >= size_; }

    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

    uint32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(byte()) << (8 * i);
        return value;
    }

    int number()
    {
        const uint8_t pick = byte();
        if (pick < 0x80)
            return kBoundaryValues[pick % (sizeof kBoundaryValues / sizeof kBoundaryValues[0])];
        return static_cast<int>(word());
    }

    std::string bytes()
    {
        const size_t length = byte();
        std::string text;
        for (size_t i = 0; i < length && !done(); ++i)
            text.push_back(static_cast<char>(byte()));
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// A text as a host passes it: null, or a heap block of exactly its bytes and
// a NUL, so that AddressSanitizer sees any read past the end.
class Text {
public:
    Text() = default;
    explicit Text(const std::string& bytes) : block_(new char[bytes.size() + 1])
    {
        std::memcpy(block_.get(), bytes.data(), bytes.size());
        block_[bytes.size()] = '\0';
    }
    const char* get() const { return block_.get(); }
    bool isNull() const { return block_ == nullptr; }
    // What the library reads: up to the first NUL.
    std::string value() const { return isNull() ? std::string() : std::string(block_.get()); }

private:
    std::unique_ptr<char[]> block_;
};

constexpr const char kTraceFile[] = "instance-fuzzer-trace.txt";

// A host text as a trace line shows it: quoted, control bytes and quotes as
// '?', cut after 511 characters.
std::string shownText(const std::string& value)
{
    std::string shown = "\"";
    for (size_t i = 0; i < value.size() && i < kMaxPathLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        shown += (c < 0x20 || c == '"') ? '?' : static_cast<char>(c);
    }
    shown += '"';
    if (value.size() > kMaxPathLength)
        shown += " (cut)";
    return shown;
}

std::string shown(int number)
{
    return std::to_string(number);
}

std::string shown(const Text& text)
{
    return text.isNull() ? "null" : shownText(text.value());
}

std::string shownArguments(std::initializer_list<std::string> arguments)
{
    std::string joined;
    for (const std::string& argument : arguments)
        joined += (joined.empty() ? "" : ", ") + argument;
    return joined;
}

// The entries' exported names, by number.
const char* const kEntryNames[15] = {
    "",
    "LoadVesselWaveKelvara3",
    "PlayVesselWaveKelvara3",
    "PlayVesselExclusiveWaveKelvara3",
    "StopVesselWave3",
    "IsPlayingVesselWave3",
    "IsPlayingRadioVesselWave",
    "SoundOption3",
    "SetFrequency",
    "GetVesselSoundID3",
    "ReplaceStockKelvara3",
    "GetVersionKelvara3",
    "LoadVesselWave3dKelvara4",
    "Set3dWaveParametersKelvara4",
    "IsKelvara3dKelvara4",
};

// The names of the entries numbered up to `last` whose bit is set in
// `missing` (bit n - 1 for entry n), as a refusal lists them.
std::string missingNames(unsigned missing, int last)
{
    std::string names;
    for (int entry = 1; entry <= last; ++entry) {
        if (missing & (1u << (entry - 1)))
            names += (names.empty() ? "" : ", ") + std::string(kEntryNames[entry]);
    }
    return names;
}

// The refusals' reasons, as the trace words them.
std::string notBound(int entry)
{
    return std::string(kEntryNames[entry]) + " is not bound";
}

std::string outside(const char* what, int number, const char* range)
{
    return std::string(what) + " " + std::to_string(number) + " is outside " + range;
}

const std::string kPathTooLong = "the path is longer than 511 characters";
const std::string kFileNameMissing = "the file name is missing";

struct Model {
    bool bound[15] = {};
    bool directorySet = false;
    std::string directory;
};

bool isSoundId(int value) { return value >= 0 && value <= 59; }
bool isWave(int value) { return value >= 1 && value <= 60; }

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool hasPrefix(const std::string& text)
{
    if (text.size() < static_cast<size_t>(connector::kDirectoryPrefixLength))
        return false;
    for (int i = 0; i < connector::kDirectoryPrefixLength; ++i) {
        if (lowerAscii(text[static_cast<size_t>(i)]) != lowerAscii(connector::kDirectoryPrefix[i]))
            return false;
    }
    return true;
}

std::string prefixInCase(uint32_t caseMask)
{
    std::string prefix = connector::kDirectoryPrefix;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = prefix[i];
        if ((caseMask >> (i % 32)) & 1u) {
            if (c >= 'a' && c <= 'z')
                prefix[i] = static_cast<char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                prefix[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return prefix;
}

class Session {
public:
    explicit Session(Input& input) : in_(input) {}

    ~Session()
    {
        for (DynamicKelvara_DLL* instance : instances_)
            DestroyInstance(instance);
    }

    void run()
    {
        while (!in_.done())
            step();
    }

    // With the trace on: the file holds the header and the expected lines.
    void checkTrace(bool traced) const
    {
        std::ifstream file(kTraceFile, std::ios::binary);
        // The header comes with the first line, never alone.
        FUZZ_REQUIRE((traced && !expectedLines_.empty()) || !file,
                     "the trace was written though it was off or had nothing to say");
        if (!file)
            return;
        // Each line starts with the tag of the one copy loaded: "[<hex>] ".
        std::vector<std::string> lines;
        std::string tag;
        for (std::string line; std::getline(file, line);) {
            const size_t close = line.find("] ");
            FUZZ_REQUIRE(!line.empty() && line[0] == '[' && close != std::string::npos &&
                             close > 1 && line.find_first_not_of("0123456789abcdef", 1) == close,
                         "a trace line without its tag");
            FUZZ_REQUIRE(tag.empty() || line.compare(0, close + 2, tag) == 0,
                         "trace lines with different tags from one copy");
            tag = line.substr(0, close + 2);
            lines.push_back(line.substr(close + 2));
        }
        FUZZ_REQUIRE(lines.size() >= 2 && lines[0].rfind("DynamicKelvara trace: ", 0) == 0 &&
                         lines[0].back() == ')' &&
                         lines[1].rfind("DynamicKelvara process: codepage=65001 bits=", 0) == 0,
                     "the trace has no header");
        FUZZ_REQUIRE(lines.size() == expectedLines_.size() + 2, "the trace has %zu lines, not %zu",
                     lines.size() - 2, expectedLines_.size());
        for (size_t i = 0; i < expectedLines_.size(); ++i)
            FUZZ_REQUIRE(lines[i + 2] == expectedLines_[i], "trace line %zu is '%s', expected '%s'",
                         i + 2, lines[i + 2].c_str(), expectedLines_[i].c_str());
    }

private:
    Text text()
    {
        switch (in_.byte() % 6) {
        case 0:
            return Text();
        case 1:
            return Text(in_.bytes());
        case 2: {
            std::string prefix = prefixInCase(in_.word());
            const uint8_t damage = in_.byte();
            if (damage != 0)
                prefix[damage % prefix.size()] = static_cast<char>(in_.byte());
            return Text(prefix + in_.bytes());
        }
        case 3: {
            const uint8_t flags = in_.byte();
            std::string text = (flags & 1) ? prefixInCase(in_.word()) : std::string();
            const size_t run = (in_.byte() | (static_cast<size_t>(in_.byte()) << 8)) % kLongestRun;
            text.append(run, static_cast<char>(in_.byte()));
            return Text(text + in_.bytes());
        }
        case 4:
            return Text(model_.directory + in_.bytes());
        default:
            return Text(std::string());
        }
    }

    DynamicKelvara_DLL& instance()
    {
        if (instances_.empty())
            create();
        return *instances_[in_.byte() % instances_.size()];
    }

    void create()
    {
        DynamicKelvara_DLL* made = CreateInstance();
        FUZZ_REQUIRE(made != nullptr, "CreateInstance answered null");
        for (DynamicKelvara_DLL* other : instances_)
            FUZZ_REQUIRE(other != made, "CreateInstance handed out a live instance again");
        instances_.push_back(made);
    }

    // The path a load of this name must hand the engine; false when it does
    // not fit and the load must be refused.
    bool composed(const Text& name, std::string& path) const
    {
        path = name.isNull() ? std::string()
                             : (model_.directorySet ? model_.directory : std::string()) + name.value();
        return path.size() <= kMaxPathLength;
    }

    // The reason a call on one wave is refused, empty when it is not: its
    // entry, its sound ID, its wave number.
    std::string waveCallReason(int entry, int soundId, int waveNumber) const
    {
        if (!model_.bound[entry])
            return notBound(entry);
        if (!isSoundId(soundId))
            return outside("sound ID", soundId, "0-59");
        if (!isWave(waveNumber))
            return outside("wave number", waveNumber, "1-60");
        return "";
    }

    // The other operations' rules, each in its order.
    std::string load2dReason(int soundId, int waveNumber, bool fits) const
    {
        const std::string broken = waveCallReason(1, soundId, waveNumber);
        if (!broken.empty())
            return broken;
        return fits ? "" : kPathTooLong;
    }

    // The path first, whichever load takes it; without the 3D load, the 2D
    // load's rules.
    std::string load3dReason(int soundId, int waveNumber, int waveType, int argA, int argB,
                             const Text& name, bool fits) const
    {
        if (!fits)
            return kPathTooLong;
        if (!model_.bound[12])
            return waveCallReason(1, soundId, waveNumber);
        if (!isSoundId(soundId))
            return outside("sound ID", soundId, "0-59");
        if (!isWave(waveNumber))
            return outside("wave number", waveNumber, "1-60");
        if (waveType < 1 || waveType > 7)
            return outside("wave type", waveType, "1-7");
        if (argA == 0 || argB == 0)
            return "the 3D argument is 0";
        return name.isNull() ? kFileNameMissing : "";
    }

    std::string replaceReason(int soundId, const Text& name, bool fits) const
    {
        if (!model_.bound[10])
            return notBound(10);
        if (!isSoundId(soundId))
            return outside("sound ID", soundId, "0-59");
        if (name.isNull())
            return kFileNameMissing;
        return fits ? "" : kPathTooLong;
    }

    std::string optionReason(int soundId, int option) const
    {
        if (!model_.bound[7])
            return notBound(7);
        if (!isSoundId(soundId))
            return outside("sound ID", soundId, "0-59");
        if (option < 1 || option > 24)
            return outside("option number", option, "1-24");
        return "";
    }

    std::string entryReason(int entry) const { return model_.bound[entry] ? "" : notBound(entry); }

    // Makes one call and checks what reached the engine and what came back.
    // `arguments` are the call's as the trace shows them: a refusal and a
    // path handed over are traced, nothing else. `reason` is empty for a call
    // that must reach the engine, else the reason it must be refused for.
    template <typename Call>
    void expect(const char* slot, const std::string& arguments, const std::string& reason,
                int entry, std::vector<int> args, const std::string* path, Call call,
                int refusal = 0)
    {
        const bool reaches = reason.empty();
        engine.result = in_.number();
        const int callsBefore = engine.callCount;
        const int result = call();
        const std::string head = std::string(slot) + "(" + arguments + ") -> " + shown(result);
        if (!reaches)
            expectedLines_.push_back(head + " refused: " + reason);
        else if (path != nullptr)
            expectedLines_.push_back(head + " path " + shownText(*path));
        if (!reaches) {
            FUZZ_REQUIRE(engine.callCount == callsBefore, "%s reached entry %d though refused",
                         slot, engine.lastCall.entry);
            FUZZ_REQUIRE(result == refusal, "%s refused with %d", slot, result);
            return;
        }
        const fuzzengine::Call& got = engine.lastCall;
        FUZZ_REQUIRE(engine.callCount == callsBefore + 1 && got.entry == entry,
                     "%s should reach entry %d once, reached %d (%d calls)", slot, entry,
                     got.entry, engine.callCount - callsBefore);
        FUZZ_REQUIRE(result == engine.result, "%s answered %d, the engine %d", slot, result,
                     engine.result);
        FUZZ_REQUIRE(got.argCount == static_cast<int>(args.size()) &&
                         std::equal(args.begin(), args.end(), got.args),
                     "%s handed entry %d other numbers", slot, entry);
        if (path != nullptr)
            FUZZ_REQUIRE(got.hasPath && got.path == *path, "%s handed '%s', expected '%s'", slot,
                         got.path.c_str(), path->c_str());
    }

    void connect(DynamicKelvara_DLL& host)
    {
        const uint8_t handleByte = in_.byte();
        void* handle = handleByte == 0 ? nullptr
                                       : reinterpret_cast<void*>(static_cast<uintptr_t>(handleByte) << 4);
        model_.directorySet = false;
        model_.directory.clear();
        engine.directory.clear();

        // The entries looked up: 1 to 11, and 12 to 14 only when no
        // required one is missing. Those not found are named.
        std::string reason = handle == nullptr ? "the vessel handle is null"
                             : !engine.loaded  ? "Kelvara.dll is not loaded"
                                               : "";
        int lastLookedUp = 0;
        // A connection that found the engine names its file.
        const std::string engineFile = std::string("; file \"") + fuzzengine::kEngineFile + "\"";
        if (reason.empty()) {
            for (int entry = 1; entry <= 11; ++entry)
                model_.bound[entry] = !(engine.missingEntries & (1u << (entry - 1)));
            lastLookedUp = 11;
            bool required = true;
            for (int entry : {1, 2, 3, 4, 5, 6, 7, 8, 10})
                required = required && model_.bound[entry];
            if (required) {
                for (int entry = 12; entry <= 14; ++entry)
                    model_.bound[entry] = !(engine.missingEntries & (1u << (entry - 1)));
                lastLookedUp = 14;
            }
            if (!required || !model_.bound[9])
                reason = "engine found, missing: " +
                         missingNames(engine.missingEntries, lastLookedUp) + engineFile;
        }
        const std::string shownHandle = handle == nullptr ? "null" : "vessel";
        expect("ConnectToKelvaraDLL", shownHandle, reason, 9, {}, nullptr,
               [&] { return host.ConnectToKelvaraDLL(handle); }, -1);
        if (reason.empty()) {
            FUZZ_REQUIRE(engine.lastCall.vesselHandle == handle, "the vessel handle changed");
            const std::string missing = missingNames(engine.missingEntries, lastLookedUp);
            expectedLines_.push_back(
                "ConnectToKelvaraDLL(" + shownHandle + ") -> " + shown(engine.result) +
                " engine found, " + (missing.empty() ? "all entries bound" : "missing: " + missing) +
                engineFile);
        }
    }

    void setDirectory(DynamicKelvara_DLL& host)
    {
        const Text directory = text();
        const std::string value = directory.value();
        const std::string reason =
            directory.isNull() ? "the directory is missing"
            : !hasPrefix(value)
                ? "the directory does not start with \"Sound\\_CustomVesselsSounds\\\""
            : value.size() + (value.back() != '\\' ? 1 : 0) > kMaxPathLength
                ? "the directory is longer than 511 characters"
                : "";
        const bool accepted = reason.empty();
        const int result = host.SetMyDefaultWaveDirectory(directory.get());
        FUZZ_REQUIRE(result == (accepted ? 1 : 0), "SetMyDefaultWaveDirectory answered %d", result);
        const std::string head =
            "SetMyDefaultWaveDirectory(" + shown(directory) + ") -> " + shown(result);
        if (accepted) {
            model_.directorySet = true;
            model_.directory = value.back() == '\\' ? value : value + '\\';
            engine.directory = model_.directory;
            expectedLines_.push_back(head + " stored " + shownText(model_.directory));
        } else {
            expectedLines_.push_back(head + " refused: " + reason);
        }
    }

    void version(DynamicKelvara_DLL& host)
    {
        const uint32_t bits = in_.word();  // any float, NaNs and infinities included
        std::memcpy(&engine.version, &bits, sizeof engine.version);
        const int callsBefore = engine.callCount;
        const float result = host.GetKelvaraVersion();
        if (model_.bound[11]) {
            FUZZ_REQUIRE(engine.callCount == callsBefore + 1 && engine.lastCall.entry == 11,
                         "GetKelvaraVersion did not ask the engine");
            FUZZ_REQUIRE(std::memcmp(&result, &engine.version, sizeof result) == 0,
                         "GetKelvaraVersion changed the engine's answer");
        } else {
            FUZZ_REQUIRE(engine.callCount == callsBefore, "GetKelvaraVersion reached the engine");
            FUZZ_REQUIRE(result == (probePresent_ ? 3.0f : 0.0f), "GetKelvaraVersion answered %g",
                         static_cast<double>(result));
        }
    }

    void load3d(DynamicKelvara_DLL& host, bool twoArguments)
    {
        const int soundId = in_.number(), waveNumber = in_.number(), waveType = in_.number();
        const int argA = in_.number(), argB = twoArguments ? in_.number() : argA;
        const Text name = text();
        std::string path;
        const bool fits = composed(name, path);
        const char* slot = twoArguments ? "LoadVesselWave3dEx" : "LoadVesselWave3d";
        const std::string arguments =
            twoArguments
                ? shownArguments({shown(soundId), shown(waveNumber), shown(name), shown(waveType),
                                  shown(argA), shown(argB)})
                : shownArguments({shown(soundId), shown(waveNumber), shown(name), shown(waveType),
                                  shown(argA)});
        auto call = [&] {
            return twoArguments ? host.LoadVesselWave3dEx(soundId, waveNumber, name.get(), waveType,
                                                          argA, argB)
                                : host.LoadVesselWave3d(soundId, waveNumber, name.get(), waveType,
                                                        argA);
        };
        const std::string reason =
            load3dReason(soundId, waveNumber, waveType, argA, argB, name, fits);
        if (!model_.bound[12]) {
            // The fallback is the 2D load, limits included.
            expect(slot, arguments, reason, 1, {soundId, waveNumber, waveType}, &path, call);
            return;
        }
        expect(slot, arguments, reason, 12,
               {soundId, waveNumber, waveType, argA, argB, twoArguments ? 1 : 0},
               &path, call);
    }

    void step()
    {
        const uint8_t op = in_.byte() % 20;
        if (op == 16) {
            if (instances_.size() < kMaxInstances)
                create();
            return;
        }
        if (op == 17) {
            const uint8_t pick = in_.byte();
            if (pick == 0xff || instances_.empty()) {
                DestroyInstance(nullptr);
                return;
            }
            const size_t index = pick % instances_.size();
            DestroyInstance(instances_[index]);
            instances_.erase(instances_.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        if (op == 18) {
            engine.loaded = (in_.byte() & 1) == 0;
            const unsigned low = in_.byte();
            const unsigned high = in_.byte();
            engine.missingEntries = (low | (high << 8)) & 0x3fffu;
            return;
        }
        if (op == 19) {
            // Several instances share one connection: any of them may call.
            instance();
            return;
        }

        DynamicKelvara_DLL& host = instance();
        switch (op) {
        case 0:
            connect(host);
            break;
        case 1:
            setDirectory(host);
            break;
        case 2:
            version(host);
            break;
        case 3:
            expect("IsKelvara3d", "", entryReason(14), 14, {}, nullptr,
                   [&] { return host.IsKelvara3d(); });
            break;
        case 4:
        case 5:
            load3d(host, op == 5);
            break;
        case 6: {
            const int s = in_.number(), w = in_.number();
            const int v1 = in_.number(), v2 = in_.number(), v3 = in_.number(), v4 = in_.number(),
                      v5 = in_.number();
            expect("Set3dWaveParameters",
                   shownArguments({shown(s), shown(w), shown(v1), shown(v2), shown(v3), shown(v4),
                                   shown(v5)}),
                   waveCallReason(13, s, w), 13,
                   {s, w, v1, v2, v3, v4, v5}, nullptr,
                   [&] { return host.Set3dWaveParameters(s, w, v1, v2, v3, v4, v5); });
            break;
        }
        case 7: {
            const int s = in_.number(), w = in_.number(), type = in_.number();
            const Text name = text();
            std::string path;
            const bool fits = composed(name, path);
            expect("LoadVesselWave", shownArguments({shown(s), shown(w), shown(name), shown(type)}),
                   load2dReason(s, w, fits), 1, {s, w, type}, &path, [&] { return host.LoadVesselWave(s, w, name.get(), type); });
            break;
        }
        case 8: {
            const int s = in_.number(), w = in_.number();
            const int p1 = in_.number(), p2 = in_.number(), p3 = in_.number();
            expect("PlayVesselWave",
                   shownArguments({shown(s), shown(w), shown(p1), shown(p2), shown(p3)}),
                   waveCallReason(2, s, w), 2,
                   {s, w, p1, p2, p3}, nullptr, [&] { return host.PlayVesselWave(s, w, p1, p2, p3); });
            break;
        }
        case 9: {
            const int s = in_.number(), w = in_.number();
            expect("StopVesselWave", shownArguments({shown(s), shown(w)}),
                   waveCallReason(4, s, w), 4, {s, w}, nullptr,
                   [&] { return host.StopVesselWave(s, w); });
            break;
        }
        case 10: {
            const int s = in_.number(), w = in_.number();
            expect("IsPlayingVesselWave", shownArguments({shown(s), shown(w)}),
                   waveCallReason(5, s, w), 5, {s, w},
                   nullptr, [&] { return host.IsPlayingVesselWave(s, w); });
            break;
        }
        case 11: {
            const int s = in_.number(), w = in_.number(), p = in_.number();
            expect("PlayVesselExclusiveWave", shownArguments({shown(s), shown(w), shown(p)}),
                   waveCallReason(3, s, w), 3,
                   {s, w, 0, p, 0}, nullptr, [&] { return host.PlayVesselExclusiveWave(s, w, p); });
            break;
        }
        case 12: {
            const int s = in_.number(), selector = in_.number();
            const Text name = text();
            std::string path;
            const bool fits = composed(name, path);
            expect("ReplaceStockSound", shownArguments({shown(s), shown(name), shown(selector)}),
                   replaceReason(s, name, fits), 10, {s, selector}, &path,
                   [&] { return host.ReplaceStockSound(s, name.get(), selector); });
            break;
        }
        case 13: {
            const int s = in_.number(), option = in_.number(), value = in_.number();
            expect("SoundOption", shownArguments({shown(s), shown(option), shown(value)}),
                   optionReason(s, option), 7, {s, option, value}, nullptr, [&] { return host.SoundOption(s, option, value); });
            break;
        }
        case 14:
            expect("IsPlayingRadioVesselWave", "", entryReason(6), 6, {}, nullptr,
                   [&] { return host.IsPlayingRadioVesselWave(); });
            break;
        case 15: {
            const int value = in_.number();
            expect("SetFrequency", shown(value), entryReason(8), 8, {value}, nullptr,
                   [&] { return host.SetFrequency(value); });
            break;
        }
        }
    }

    Input& in_;
    Model model_;
    std::vector<std::string> expectedLines_;
    std::vector<DynamicKelvara_DLL*> instances_;

public:
    static bool probePresent_;
};

bool Session::probePresent_ = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The probe file is relative to the working directory, which the run
    // keeps for its whole length.
    struct stat status;
    Session::probePresent_ =
        ::stat("Sound/cfg/Kelvara3.cfg", &status) == 0 && S_ISREG(status.st_mode);
    // Read by the library whenever an input runs with the trace on.
    ::setenv(connector::kTraceVariable, kTraceFile, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A freshly loaded library for every input, so that each input replays
    // on its own. The log counter is left to reach its cap: after the first
    // 101 entries of a run the log costs no file access.
    std::memset(&connector::connectorState, 0, sizeof connector::connectorState);
    connector::RefreshForwardEntries();
    std::memset(&connector::traceState, 0, sizeof connector::traceState);
    const bool traced = size % 4 == 3;
    if (!traced)
        connector::traceState.status = connector::kTraceOff;  // as if the switch said off
    std::remove(kTraceFile);
    engine = fuzzengine::Engine{};
    Input input(data, size);
    Session session(input);
    session.run();
    session.checkTrace(traced);
    return 0;
}
