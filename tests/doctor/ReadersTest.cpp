// The readers' bounds: the line stream in every encoding a player's editor
// may leave, a long text read from both ends within a small budget (the
// newest lines always among those read), files that are not in the format,
// and a library of many sections and names read once, its names capped and
// counted. The budgets here are small so that the files stay small; the
// benchmark (bench/doctor_benchmark.py) runs the doctor on the large ones.

#include "Evidence.h"
#include "Gather.h"
#include "LogFile.h"
#include "ProgramFile.h"
#include "Text.h"
#include "TextFile.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using doctor::TextEncoding;
using doctor::TextRead;

// `utf8` in `encoding`, with its byte-order mark when `mark`.
std::string encoded(const std::string& utf8, TextEncoding encoding, bool mark)
{
    if (encoding == TextEncoding::Bytes)
        return utf8;
    if (encoding == TextEncoding::Utf8Bom)
        return "\xEF\xBB\xBF" + utf8;
    std::u16string units;
    for (size_t at = 0; at < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[at]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
        for (size_t i = 1; i < length; ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        at += length;
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    if (mark)
        units.insert(units.begin(), u'\xFEFF');
    std::string bytes;
    const bool little = encoding == TextEncoding::Utf16Le;
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

// The bytes of a string, handed out `step` at a time.
struct Source {
    std::string bytes;
    size_t step;
    size_t at = 0;
};

size_t fromSource(void* context, unsigned char* buffer, size_t size)
{
    Source& source = *static_cast<Source*>(context);
    size_t length = source.bytes.size() - source.at;
    length = length < source.step ? length : source.step;
    length = length < size ? length : size;
    std::memcpy(buffer, source.bytes.data() + source.at, length);
    source.at += length;
    return length;
}

std::vector<std::string> streamed(const std::string& bytes, TextEncoding encoding, size_t step,
                                  size_t maxLine, bool dropFirst, std::uint64_t* cut = nullptr)
{
    Source source{bytes, step};
    doctor::LineStream stream(fromSource, &source, encoding, maxLine, dropFirst);
    std::vector<std::string> lines;
    std::string_view line;
    while (stream.Next(line))
        lines.emplace_back(line);
    if (cut != nullptr)
        *cut = stream.linesCut();
    return lines;
}

struct StreamCase {
    const char* name;
    std::string text;  // UTF-8
    size_t maxLine;
    bool dropFirst;
    std::vector<std::string> lines;
    std::uint64_t cut;
};

// Every shape of line, in every encoding, a byte or a unit at a time as well
// as a chunk at a time: the chunks' edges never show.
TEST(LineStream, ReadsEveryShapeInEveryEncoding)
{
    const StreamCase cases[] = {
        {"line ends of three systems", "a\nb\r\nc\rd", 64, false, {"a", "b", "c", "d"}, 0},
        {"empty lines are lines", "a\n\n\r\n\rb\n", 64, false, {"a", "", "", "", "b"}, 0},
        {"a long line is cut once", "abcdefghij\nxy\n", 4, false, {"abcd", "xy"}, 1},
        {"a long last line is cut too", "ab\ncdefghij", 4, false, {"ab", "cdef"}, 1},
        {"the rest of a cut line is dropped", "rest of one\nnext\n", 64, true, {"next"}, 0},
        {"characters beyond ASCII and past the BMP", "\xC3\xA9t\xC3\xA9\r\n\xF0\x9F\x98\x80x", 64,
         false, {"\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80x"}, 0},
    };
    const TextEncoding encodings[] = {TextEncoding::Bytes, TextEncoding::Utf8Bom,
                                      TextEncoding::Utf16Le, TextEncoding::Utf16Be};
    for (const StreamCase& c : cases) {
        for (const TextEncoding encoding : encodings) {
            for (const bool mark : {true, false}) {
                if (!mark && encoding == TextEncoding::Utf8Bom)
                    continue;
                const bool wide = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
                // The cut and the limit are in UTF-8 bytes, whatever was read.
                for (const size_t step : {size_t{1}, size_t{3}, size_t{1} << 16}) {
                    std::uint64_t cut = 0;
                    const auto lines = streamed(encoded(c.text, encoding, mark && !c.dropFirst),
                                                encoding, step, c.maxLine, c.dropFirst, &cut);
                    EXPECT_EQ(lines, c.lines) << c.name << ", encoding " << static_cast<int>(encoding)
                                              << (wide && mark ? " with its mark" : "") << ", step " << step;
                    EXPECT_EQ(cut, c.cut) << c.name;
                }
            }
        }
    }
}

// A file of the test's own, removed at the end.
class TempFile {
public:
    explicit TempFile(const std::string& bytes, const char* name = "file.txt")
    {
        static int made = 0;
        path_ = ScratchPath("readers-test-" + std::to_string(++made) + "-" + name);
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::vector<std::string> readLines(const std::string& path, const doctor::TextBudget& budget,
                                   TextRead& facts)
{
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(doctor::ReadTextLines(path, budget, [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    }, facts, error)) << error;
    return lines;
}

bool cutAt(const TextRead& facts, TextRead::Limit limit)
{
    for (const TextRead::Cut& cut : facts.cuts)
        if (cut.limit == limit)
            return true;
    return false;
}

// A long text is read from both ends: its first lines and its newest ones,
// whole lines only, and the cut is said, never silent. Within the budget it
// is read whole and nothing is said.
TEST(ReadTextLines, ALongFileIsReadFromBothEnds)
{
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
    const doctor::TextBudget small{120, 5, 60, 3, 64};
    const doctor::TextBudget ample{1 << 20, 1000, 1 << 20, 1000, 64};
    for (const TextEncoding encoding : {TextEncoding::Bytes, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        // UTF-16 cut after an odd byte (a save cut short): that byte is no unit.
        const bool wide = encoding != TextEncoding::Bytes;
        const TempFile file(encoded(text, encoding, wide) + (wide ? "x" : ""));
        TextRead facts;
        const auto lines = readLines(file.path(), small, facts);
        // Three lines of the head (its budget in lines), then the last five.
        EXPECT_EQ(lines, (std::vector<std::string>{"line 1", "line 2", "line 3", "line 196",
                                                   "line 197", "line 198", "line 199", "line 200"}))
            << static_cast<int>(encoding);
        EXPECT_TRUE(cutAt(facts, TextRead::Limit::Bytes));
        EXPECT_TRUE(cutAt(facts, TextRead::Limit::Lines));
        EXPECT_LT(facts.headEnd, facts.tailStart);

        const auto all = readLines(file.path(), ample, facts);
        EXPECT_EQ(all.size(), 200u);
        EXPECT_EQ(all.back(), "line 200");
        EXPECT_TRUE(facts.cuts.empty());
    }
}

// One line of many bytes: kept to its limit, the cut said, and what
// follows it read as usual.
TEST(ReadTextLines, AHugeLineIsCutAndSaid)
{
    const TempFile file("header\n" + std::string(100000, 'x') + "\nlast\n");
    TextRead facts;
    const auto lines = readLines(file.path(), doctor::TextBudget{1 << 20, 1000, 1 << 20, 1000, 16}, facts);
    EXPECT_EQ(lines, (std::vector<std::string>{"header", std::string(16, 'x'), "last"}));
    EXPECT_TRUE(cutAt(facts, TextRead::Limit::LineLength));
}

// The trace's text, one run after another; the newest run last.
std::string traceOfRuns(int earlierRuns, const char* newestWave)
{
    const std::string header = "] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n";
    auto run = [&](const std::string& tag, const std::string& started, const std::string& wave) {
        return "[" + tag + header + "[" + tag +
               "] DynamicKelvara process: codepage=1252 bits=64 pid=7 started=" + started +
               " program=\"C:\\Sim\\sim.exe\" folder=\"C:\\Sim\"\n[" + tag +
               "] LoadVesselWave(4, 1, \"" + wave + "\", 1) -> 70001 path \"" + wave + "\"\n";
    };
    std::string text;
    for (int i = 0; i < earlierRuns; ++i)
        text += run("a", "2026-01-01T00:00:00Z", "engine.wav");
    return text + run("b", "2026-12-01T00:00:00Z", newestWave);
}

// However long the trace, its newest run is read: with a budget of a few
// lines the last run's header, process line and load are all among them.
TEST(ReadTextLines, TheNewestRunIsAlwaysRead)
{
    const TempFile file(traceOfRuns(500, "gone.wav"));
    TextRead facts;
    const auto lines = readLines(file.path(), doctor::TextBudget{4096, 3, 1024, 3, 1024}, facts);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[3].find("[b] DynamicKelvara trace"), std::string::npos);
    EXPECT_NE(lines[5].find("gone.wav"), std::string::npos);
    EXPECT_TRUE(cutAt(facts, TextRead::Limit::Bytes));
}

// A newest run longer than the tail: the last lines that open a copy (its
// header and process line), from before the tail, come just ahead of it, so
// its loads are the newest run's and not a nameless copy's.
TEST(ReadTextLines, ANewestRunLongerThanTheTailKeepsItsHeader)
{
    std::string text = traceOfRuns(50, "first.wav");
    for (int i = 0; i < 20; ++i)
        text += "[b] PlayVesselWave(4, 1, 1, " + std::to_string(i) + ", 0) -> 1\n";
    for (const TextEncoding encoding : {TextEncoding::Bytes, TextEncoding::Utf16Le}) {
        const TempFile file(encoded(text, encoding, encoding != TextEncoding::Bytes));
        TextRead facts;
        const auto lines = readLines(
            file.path(), doctor::TextBudget{8192, 5, 1024, 3, 1024, doctor::IsTraceOpener, 2}, facts);
        // Three lines of the head, the two openers, the last five lines.
        ASSERT_EQ(lines.size(), 10u) << static_cast<int>(encoding);
        EXPECT_EQ(lines[3].rfind("[b] DynamicKelvara trace: ", 0), 0u);
        EXPECT_EQ(lines[4].rfind("[b] DynamicKelvara process: ", 0), 0u);
        EXPECT_EQ(lines[5], "[b] PlayVesselWave(4, 1, 1, 15, 0) -> 1");
        EXPECT_EQ(lines[9], "[b] PlayVesselWave(4, 1, 1, 19, 0) -> 1");
        EXPECT_TRUE(cutAt(facts, TextRead::Limit::Lines));

        // Without openers the tail's lines have no header among those read.
        const auto bare = readLines(file.path(), doctor::TextBudget{8192, 5, 1024, 3, 1024}, facts);
        ASSERT_EQ(bare.size(), 8u);
        EXPECT_EQ(bare[3], "[b] PlayVesselWave(4, 1, 1, 15, 0) -> 1");
    }
}

// A player's trace after many runs of many add-ons: the newest run, at its
// end, is named and dated like the first, however many copies came before;
// a sound file loaded run after run is one file, of the newest run.
TEST(Gather, TheNewestRunOfALongTraceKeepsItsNamesAndDate)
{
    std::string text;
    int tag = 0;
    for (int run = 1; run <= 20; ++run) {
        for (int ship = 0; ship < 30; ++ship) {
            const std::string t = "[" + std::to_string(++tag) + "] ";
            const std::string library = "C:\\Sim\\Modules\\Ship" + std::to_string(ship) + "\\DynamicKelvara.dll";
            text += t + "DynamicKelvara trace: " + library + " (release)\n" + t +
                    "DynamicKelvara process: codepage=1252 bits=64 pid=" + std::to_string(run) +
                    " started=2026-01-" + (run < 10 ? "0" : "") + std::to_string(run) +
                    "T00:00:00Z program=\"C:\\Sim\\sim.exe\" folder=\"C:\\Sim\"\n" + t +
                    "LoadVesselWave(4, 1, \"engine.wav\", 1) -> 70001 path \"Ship" + std::to_string(ship) +
                    "\\engine.wav\"\n";
        }
    }
    const TempFile file(text, "DynamicKelvara_Trace.txt");
    doctor::Evidence e;
    doctor::GatherTrace(file.path(), e);
    ASSERT_EQ(e.traceCopies.size(), 600u);
    ASSERT_EQ(e.requests.size(), 600u);
    const doctor::TraceCopy& newest = e.traceCopies[e.requests.back().copy];
    EXPECT_EQ(newest.library, "C:\\Sim\\Modules\\Ship29\\DynamicKelvara.dll");
    EXPECT_EQ(newest.startTime, "2026-01-20T00:00:00Z");
    EXPECT_EQ(newest.when, doctor::When::Now);
    EXPECT_EQ(e.traceCopies[e.requests.front().copy].when, doctor::When::Earlier);
    ASSERT_EQ(e.waves.size(), 30u);
    const doctor::Wave& wave = e.waves[e.requests.back().wave];
    EXPECT_EQ(wave.passed, "Ship29\\engine.wav");
    EXPECT_EQ(wave.loads, 20u);
    EXPECT_EQ(wave.when, doctor::When::Now);
}

// The names kept stay within their budget, the oldest forgotten first; a
// library whose name was forgotten is named again by its next header.
TEST(TraceReader, KeepsTheNewestNamesWithinItsBudget)
{
    doctor::TraceReader reader;
    doctor::TraceEvent event;
    const std::string padding(3000, 'x');
    auto header = [&](int tag, int ship) {
        return "[" + std::to_string(tag) + "] DynamicKelvara trace: C:\\" + padding + "\\Ship" +
               std::to_string(ship) + "\\DynamicKelvara.dll (release)";
    };
    const int copies = static_cast<int>(doctor::TraceReader::kNamedBytes / padding.size()) + 100;
    for (int i = 0; i < copies; ++i)
        reader.Read(header(i + 1, i), event);
    reader.Read(header(copies + 1, 0), event);

    size_t kept = 0;
    for (size_t copy = 0; copy < reader.copies().size(); ++copy)
        kept += reader.Library(copy).size() + reader.Process(copy).size();
    EXPECT_LE(kept, doctor::TraceReader::kNamedBytes);
    EXPECT_TRUE(reader.Library(0).empty());
    EXPECT_NE(reader.Library(static_cast<size_t>(copies) - 1).find("Ship" + std::to_string(copies - 1)),
              std::string_view::npos);
    ASSERT_EQ(reader.copies().size(), static_cast<size_t>(copies) + 1);
    EXPECT_NE(reader.Library(static_cast<size_t>(copies)).find("\\Ship0\\"), std::string_view::npos);
}

std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Random bytes under the log's and the trace's names, and another text
// under them, are not in the format: never entries, never "no run". The
// files of the library are.
TEST(Gather, UnreadableIsNotEmpty)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool log;
        bool inFormat;
    };
    const std::string log = "Kelvara Log Started\n*****************************\n\n"
                            "--------------------------------------\n"
                            "ERR02= ConnectToKelvaraDLL (5.0 SDK): Unable to find routines.\n\n";
    const Case cases[] = {
        {"random bytes as the log", randomBytes(100000, 1), true, false},
        {"random bytes as the trace", randomBytes(100000, 2), false, false},
        {"a trace's header, then random bytes", traceOfRuns(1, "a.wav") + randomBytes(100000, 3),
         false, false},
        {"the log", log, true, true},
        {"the log as UTF-16", encoded(log, TextEncoding::Utf16Le, true), true, true},
        {"the trace", traceOfRuns(3, "gone.wav"), false, true},
    };
    for (const Case& c : cases) {
        const TempFile file(c.bytes, c.log ? "Kelvara_Log.txt" : "DynamicKelvara_Trace.txt");
        doctor::Evidence e;
        const doctor::FileRead read =
            c.log ? doctor::GatherLog(file.path(), e) : doctor::GatherTrace(file.path(), e);
        const TextRead& facts = c.log ? e.logText : e.traceText;
        EXPECT_EQ(facts.notInFormat, !c.inFormat) << c.name;
        EXPECT_EQ(read.state == doctor::ReadState::NotInFormat, !c.inFormat) << c.name;
        if (!c.inFormat) {
            EXPECT_TRUE(e.logEntries.empty() && e.requests.empty() && e.traceCopies.empty()) << c.name;
            EXPECT_EQ(e.log.otherEntries, 0u) << c.name;
        } else if (c.log) {
            EXPECT_EQ(e.logEntries.size(), 1u) << c.name;
        } else {
            EXPECT_EQ(e.waves.back().passed, "gone.wav") << c.name;
        }
    }
}

// A Windows DLL of `bits`, with `sections` sections (all but the last
// empty) and an export table of `names` names, CreateInstance and
// DestroyInstance the last two; it imports KERNEL32.dll and delay-loads
// Late.dll.
std::vector<unsigned char> library(int bits, std::uint32_t sections, std::uint32_t names)
{
    const bool is64 = bits == 64;
    const std::uint32_t header = 0x40;
    const std::uint32_t optional = header + 24;
    const std::uint32_t optionalSize = is64 ? 240 : 224;
    const std::uint32_t table = optional + optionalSize;
    const std::uint32_t raw = (table + sections * 40 + 0x1FF) & ~0x1FFu;
    const std::uint32_t base = 0x1000 * (sections + 1);  // the last section's address
    std::vector<std::string> strings;
    for (std::uint32_t i = 0; i + 2 < names; ++i)
        strings.push_back("Name" + std::to_string(i));
    strings.push_back("CreateInstance");
    strings.push_back("DestroyInstance");
    // The last section: export directory, name table, imports, delay
    // imports, then the texts.
    const std::uint32_t nameTable = 40;
    const std::uint32_t imports = nameTable + names * 4;
    const std::uint32_t delays = imports + 40;
    std::uint32_t texts = delays + 64;
    std::vector<unsigned char> data(raw + texts, 0);
    auto put = [&](std::uint32_t at, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            data[at + static_cast<std::uint32_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    auto text = [&](const std::string& s) {
        const std::uint32_t at = static_cast<std::uint32_t>(data.size());
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
        return base + (at - raw);
    };
    data[0] = 'M';
    data[1] = 'Z';
    put(0x3C, header, 4);
    put(header, 0x00004550, 4);
    put(header + 4, is64 ? 0x8664 : 0x14C, 2);
    put(header + 6, sections, 2);
    put(header + 20, optionalSize, 2);
    put(header + 22, 0x2102, 2);
    put(optional, is64 ? 0x20B : 0x10B, 2);
    put(optional + (is64 ? 24 : 28), 0x10000000, is64 ? 8 : 4);
    const std::uint32_t directories = optional + (is64 ? 112 : 96);
    put(optional + (is64 ? 108 : 92), 16, 4);
    put(directories, base, 4);                   // exports
    put(directories + 8, base + imports, 4);     // imports
    put(directories + 13 * 8, base + delays, 4); // delay-load imports
    for (std::uint32_t i = 0; i + 1 < sections; ++i)
        put(table + i * 40 + 12, 0x1000 * (i + 1), 4);
    put(raw + 24, names, 4);
    put(raw + 32, base + nameTable, 4);
    for (std::uint32_t i = 0; i < names; ++i)
        put(raw + nameTable + i * 4, text(strings[i]), 4);
    put(raw + imports + 12, text("KERNEL32.dll"), 4);
    put(raw + delays, 1, 4);
    put(raw + delays + 4, text("Late.dll"), 4);
    const std::uint32_t last = table + (sections - 1) * 40;
    const auto size = static_cast<std::uint32_t>(data.size() - raw);
    put(last + 8, size, 4);
    put(last + 12, base, 4);
    put(last + 16, size, 4);
    put(last + 20, raw, 4);
    return data;
}

// Many sections and many names: each address is found once, the names are
// counted and capped, and the two that make a copy are kept wherever they
// stand; the imports and delay-load imports of either bitness are read.
TEST(ProgramImage, ManySectionsAndNamesAreReadOnceAndCapped)
{
    for (const int bits : {32, 64}) {
        for (const std::uint32_t names : {std::uint32_t{3}, std::uint32_t{5000}}) {
            const auto bytes = library(bits, 4000, names);
            doctor::ProgramImage image;
            doctor::ExportNames kept;
            ASSERT_TRUE(doctor::ReadProgramImage(bytes.data(), bytes.size(), bytes.size(), image, &kept))
                << bits << "-bit, " << names << " names";
            EXPECT_EQ(image.shape, doctor::ImageShape::Library);
            EXPECT_EQ(image.bits, bits);
            EXPECT_EQ(image.exportNames, names);
            EXPECT_LE(kept.size(), doctor::kKeptExportNames + 2);
            EXPECT_TRUE(image.exportsInstance);
            EXPECT_EQ(image.imports, (std::vector<std::string>{"KERNEL32.dll", "Late.dll"}));
        }
    }
}

}  // namespace
