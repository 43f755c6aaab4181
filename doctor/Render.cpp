// The report: see Render.h. The words of every cause stand in the table of
// causes (Judge.cpp); here they are filled in and laid out. The evidence
// under a finding is counted and named, never quoted raw: the raw lines go
// to the technical part at the end.

#include "Render.h"

#include "EngineEntries.h"
#include "Limits.h"
#include "Texts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

namespace doctor {

namespace {

// Turns the evidence and the judged findings into the text a player reads. RenderReport is the way
// in: it builds the head, one block per finding ordered by severity, the verdict, what was looked
// at and the technical lines, and ReportText later joins those blocks into one string. A finding
// holds references, each a kind and an index into the matching list of Evidence, and the helpers
// here resolve them into words. Shown makes a name or path bounded and printable before wrapped
// lays it out. The blocks end in '\n', which the counting of heights and the splitting into lines
// depend on. Nothing here changes the evidence.
constexpr size_t kWidth = 79;
// A finding names this many files or add-ons, then how many more there are
// (the report file gives them all in its technical part).
constexpr size_t kNamesShown = 8;
// The lines of evidence under one finding: this many at most, and fewer
// printed lines when there are many findings, so that the findings of any
// report stay within about two screens: kEvidenceLines under all of them
// together, each finding keeping room for at least kFewestLines.
constexpr size_t kLinesShown = 8;
// A budget for evidence alone: a finding's own words, its next step and the closing "and N more
// like these" line are not charged to it.
constexpr size_t kEvidenceLines = 48;
// This floor wins over the shared budget once there are more than 12 findings: 48 / 12 is 4, but
// 48 / 13 is 3 and is raised to 4, so 13 findings may print 52 lines.
constexpr size_t kFewestLines = 4;

// Width in characters of UTF-8 text, for lining up and breaking. A character that takes two
// columns on screen still counts as one.
size_t columns(const std::string& text)
{
    size_t count = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts once at
    // its first byte: C3 A9 adds 1 for C3 and 0 for A9.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// `text` after `lead`, broken between words into lines of at most kWidth,
// and at each '\n'; later lines start with `indent`, and a paragraph's own
// leading spaces (a command) keep it whole.
std::string wrapped(const std::string& lead, const std::string& text, const std::string& indent)
{
    // `column` follows the width of the line being built, in characters, and has to change with
    // each piece added to `result`; otherwise later breaks fall in the wrong place.
    std::string result = lead;
    size_t column = columns(lead);
    size_t start = 0;
    for (bool firstParagraph = true;; firstParagraph = false) {
        // On the last paragraph `end` is npos; `end - start` is then still at least the length
        // left, and substr stops at the end of the text. An empty text gives one empty paragraph,
        // so the result is the lead and a newline.
        const size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end - start);
        if (!firstParagraph) {
            result += "\n" + indent;
            // The size in bytes serves as the width here because the indents passed are plain
            // spaces.
            column = indent.size();
        }
        // Such a paragraph is copied without any break, even past kWidth, so that a command can be
        // copied from the report in one piece. Its leading spaces come on top of the indent.
        if (!paragraph.empty() && paragraph[0] == ' ') {
            result += paragraph;
        } else {
            size_t at = 0;
            for (bool firstWord = true; at < paragraph.size(); firstWord = false) {
                // Words are split at single spaces, so two spaces in a row give an empty word
                // between them, and the doubled space is kept unless a line breaks there.
                size_t wordEnd = paragraph.find(' ', at);
                if (wordEnd == std::string::npos)
                    wordEnd = paragraph.size();
                const std::string word = paragraph.substr(at, wordEnd - at);
                at = wordEnd + 1;
                // The 1 is the space before the word. A line may fill kWidth exactly: at column 70
                // a word of 8 characters ends at 79 and stays, while one of 9 would reach 80 and
                // moves down. The first word of a paragraph is never moved, and a word longer than
                // a line is left whole, since a path broken in two would be of no use.
                if (!firstWord && column + 1 + columns(word) > kWidth) {
                    result += "\n" + indent;
                    column = indent.size();
                } else if (!firstWord || (firstParagraph && !lead.empty())) {
                    // The space parts a word from the one before it, or the very first word from
                    // the lead. The first word of a later paragraph gets none, because the indent
                    // already stands before it.
                    result += ' ';
                    ++column;
                }
                result += word;
                column += columns(word);
            }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The closing newline is part of what callers get: evidenceLines counts newlines to learn a
    // block's height, and blocks are joined with nothing between them.
    return result + "\n";
}

// Replaces each occurrence of `key`. The key must not be empty: an empty one is found at every
// position, and the loop would not end.
std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    // The search goes on behind the value just put in, so a value that contains the key itself is
    // not replaced again without end.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// Zero takes the plural: "0 files", "1 file", "2 files".
std::string plural(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A list of names, each cut at `width` characters: the first `count` of
// them, then how many more.
std::string listed(const std::vector<std::string>& names, size_t count = kNamesShown,
                   size_t width = 200)
{
    // With 10 names and a count of 8 this gives eight names and ", and 2 more"; with exactly 8
    // there is no tail. An empty list gives an empty string.
    std::string text;
    for (size_t i = 0; i < names.size() && i < count; ++i)
        text += (i == 0 ? "" : ", ") + Shown(names[i], width);
    if (names.size() > count)
        text += ", and " + std::to_string(names.size() - count) + " more";
    return text;
}

// What a refused request was, in a player's words, by Refusal.
constexpr const char* kRefusalWords[] = {
    nullptr,  // None: see requestWords
    "asked for sound without naming its vessel",
    "found no sound engine loaded",
    "found a sound engine that lacks functions",
    "needed a function the sound engine lacks",
    "named a vessel the sound engine never gave sound to",
    "named a sound number that does not exist",
    "asked for a kind of sound that does not exist",
    "named a sound setting that does not exist",
    "asked for a 3D sound without its 3D setting",
    "named no sound file",
    "named a sound file too long with its folder",
    "named no sound folder",
    "named a sound folder outside Sound\\_CustomVesselsSounds",
    "named a sound folder too long",
    "was refused for a reason this doctor does not know",
};
// Refusal's values are used as indexes into the table, so a value added before Unknown without its
// words stops the build. The check is of the number of rows only: their order has to be kept the
// same as the enum's by hand.
static_assert(std::size(kRefusalWords) == static_cast<size_t>(Refusal::Unknown) + 1, "words for each Refusal");

// The order of the tests decides the words. A refusal comes first, which also keeps the table's
// null entry for None from being returned; an engine without 3D is named next, even when the
// answer was -1; only then does the answer itself count.
const char* requestWords(const Request& request)
{
    if (request.refusal != Refusal::None)
        return kRefusalWords[static_cast<size_t>(request.refusal)];
    if (request.operation == Operation::Connect && request.engineWithout3d)
        return "connected to a sound engine without 3D";
    if (request.operation == Operation::Connect)
        return request.answer == -1 ? "was refused a sound by the engine"
                                    : "connected to the sound engine";
    return "went through";
}

// A log's entry in a player's words, by LogMessage.
constexpr const char* kLogWords[] = {
    "an entry",
    "a vessel asked for sound without its handle",
    "a vessel could not reach the sound engine",
    "the sound engine lacked functions",
    "the sound engine lacked functions",
    "the sound engine had no 3D sound",
    "an add-on named no sound folder",
    "an add-on named a sound folder outside Sound\\_CustomVesselsSounds",
    "an add-on named a sound folder too long",
};
static_assert(std::size(kLogWords) == static_cast<size_t>(LogMessage::DirectoryTooLong) + 1,
              "words for each LogMessage");

// The result is also the key under which evidenceLines adds up counts, so entries with the same
// words become one line, while those of earlier runs stay apart from the others.
std::string logLine(const LogEntry& entry)
{
    return std::string("the log") + (entry.when == When::Earlier ? " of earlier runs" : "") + ": " +
           kLogWords[static_cast<size_t>(entry.message)];
}

const char* unreadWhy(Unread::Why why)
{
    return why == Unread::Why::IsFolder ? "is a folder, where a file is expected"
           : why == Unread::Why::Denied ? "cannot be opened"
                                        : "lies too deep to be looked into";
}

// A log or trace as a finding names it: its record's state.
const char* fileWhy(const FileRead& file)
{
    return file.state == ReadState::IsFolder ? "is a folder, where a file is expected"
           : file.state == ReadState::Locked ? "cannot be opened"
                                             : "is not as DynamicKelvara writes it";
}

// Why a link was not followed, by its Why.
constexpr const char* kLinkWhy[] = {
    "it leads back into a folder already looked through",
    "what it points to is not there",
    "what it points to cannot be opened",
    "it lies too deep",
    "links to other places are not followed",
};
static_assert(std::size(kLinkWhy) == static_cast<size_t>(LinkNotFollowed::Why::NotFollowed) + 1,
              "words for each Why");

std::string bitsText(int bits)
{
    return bits == 0 ? std::string("of unknown bitness") : std::to_string(bits) + "-bit";
}

// What is wrong with a copy's file, by ImageShape; a library is wrong when it
// is not DynamicKelvara.
constexpr const char* kCopyShapeWords[] = {
    "could not be read",
    "an empty file (0 bytes)",
    "not a library at all",
    "cut short",
    "damaged",
    "not a library at all",  // a program
    nullptr,
};
// The last entry is null because a proper library has nothing wrong with it; copyLine tests the
// pointer before using it.
static_assert(std::size(kCopyShapeWords) == static_cast<size_t>(ImageShape::Library) + 1,
              "words for each ImageShape");

// Null means that nothing is wrong. A library that lacks the expected export is caught before the
// table is read, since the shape alone would pass it as good.
const char* copyShapeWords(const ProgramImage& image)
{
    if (image.shape == ImageShape::Library && !image.exportsInstance)
        return "another library under DynamicKelvara's name, not DynamicKelvara";
    return kCopyShapeWords[static_cast<size_t>(image.shape)];
}

// Each part is added only when it is known: a damaged 32-bit copy of version 1.2.0 reads "<path>:
// version 1.2.0, 32-bit: damaged", and a copy that could not be read is just "<path>: could not be
// read". The fourth part of the version is left out.
std::string copyLine(const LibraryCopy& copy)
{
    std::string text = Shown(copy.path, 300);
    if (copy.image.hasVersion)
        text += ": version " + std::to_string(copy.image.version[0]) + "." +
                std::to_string(copy.image.version[1]) + "." + std::to_string(copy.image.version[2]);
    if (copy.image.bits != 0)
        text += ", " + bitsText(copy.image.bits);
    if (const char* wrong = copyShapeWords(copy.image))
        text += ": " + std::string(wrong);
    return text;
}

// What an add-on lacks to start; empty when nothing.
std::string addOnLine(const AddOn& addOn)
{
    std::string text;
    for (const MissingImport& import : addOn.missingImports)
        text += (text.empty() ? "" : ", ") + Shown(import.name, 120) + " (" + LibraryKindWords(import) + ")";
    // The add-on's name is put in front only when something is missing, because evidenceLines
    // drops an empty line and a lone name would be printed as evidence.
    return text.empty() ? text : Shown(addOn.name, 120) + " needs " + text;
}

// The one move that mends it.
std::string elsewhereLine(const Whereabouts& found)
{
    const std::string from = "`" + Shown(found.from, 300) + "`";
    const std::string to = "`" + Shown(found.to, 300) + "`";
    switch (found.kind) {
    case WhereKind::EngineRenamed:
    case WhereKind::NearMissName:
    case WhereKind::ExtensionAdded:
        return "rename " + from + " to " + to;
    case WhereKind::FolderEndsInSpace:
        return "rename the folder " + from + " to " + to + ", without the space or dot at its end";
    case WhereKind::FilesOneFolderDown:
        return "move the files in " + from + " up into " + to;
    case WhereKind::LibraryElsewhere:
        return "copy " + from + " to " + to;
    // These kinds share the plain "move" sentence after the switch. They are written out instead
    // of being left to a default, so a compiler that warns of unhandled enum values can point to a
    // kind added later.
    case WhereKind::EngineInSubfolder:
    case WhereKind::AddOnTooDeep:
    case WhereKind::AddOnMisplaced:
        break;
    }
    return "move " + from + " to " + to;
}

std::string requestLine(const Evidence& e, const Request& request)
{
    // A copy's index outside the list is allowed and means that no copy made the request; the
    // library's name is then empty and the source becomes "the request given".
    const std::string library =
        request.copy < e.traceCopies.size() ? e.traceCopies[request.copy].library : "";
    const std::string addOn = AddOnOf(library);
    // The options stand for an add-on of no name.
    const std::string source =
        library.empty() ? std::string("the request given")
                        : std::string(request.when == When::Earlier ? "the record of earlier runs"
                                                                    : "the record of the run") + ": " +
                              (addOn.empty() ? std::string("an add-on") : Shown(addOn, 120));
    return source + " " + requestWords(request);
}

// The resolved name is preferred, with the name as passed standing in when there is none. With
// `withAddOn` the folder is cut off and the add-on put in front, so "Sound\x\horn.wav" of the
// add-on A becomes "A (horn.wav)". This tells apart files of the same name when several add-ons
// are listed together.
std::string waveName(const Wave& wave, bool withAddOn)
{
    std::string name = wave.shown.empty() ? wave.passed : wave.shown;
    if (withAddOn) {
        // Both separators are looked for, as a name may use either or mix them; a name with no
        // folder is taken whole.
        const size_t slash = name.find_last_of("\\/");
        name = (wave.addOn.empty() ? std::string("an add-on") : wave.addOn) + " (" +
               (slash == std::string::npos ? name : name.substr(slash + 1)) + ")";
    }
    // The cut at 200 characters comes before the format is added, so the note about the format
    // survives even behind a very long name.
    name = Shown(name, 200);
    if (wave.shape == WaveShape::OtherFormat && !wave.format.empty())
        name += " (" + wave.format + " sound)";
    return name;
}

// A line of evidence of its own; empty for an add-on that lacks nothing, for
// what is counted or named together, and for what the finding's words say.
std::string evidenceLine(const Evidence& e, const EvidenceRef& ref)
{
    // `ref.index` counts in the list that belongs to `ref.kind`, so each case must read its own
    // list. The kinds at the end return an empty string, and evidenceLines then counts or names
    // them where it has a use for them.
    switch (ref.kind) {
    case EvidenceRef::Kind::Engine: {
        const Engine& engine = e.engines[ref.index];
        return "the sound engine " + Shown(engine.path, 300) + " (" + bitsText(engine.image.bits) +
               (engine.image.shape == ImageShape::Unread ? "): it could not be read" : ")");
    }
    case EvidenceRef::Kind::Copy:
        return copyLine(e.copies[ref.index]);
    case EvidenceRef::Kind::AddOn:
        return addOnLine(e.addOns[ref.index]);
    case EvidenceRef::Kind::TraceCopy:
        return "the record of " + Shown(AddOnOf(e.traceCopies[ref.index].library), 120) +
               " stopped at its limit of lines";
    case EvidenceRef::Kind::Unread:
        return Shown(e.unread[ref.index].path, 300) + " " + unreadWhy(e.unread[ref.index].why);
    case EvidenceRef::Kind::File:
        return Shown(e.files[ref.index].path, 300) + " " + fileWhy(e.files[ref.index]);
    case EvidenceRef::Kind::Link: {
        const LinkNotFollowed& link = e.links[ref.index];
        return "the link " + Shown(link.path, 200) +
               (link.target.empty() ? "" : " to " + Shown(link.target, 200)) +
               " was not followed: " + kLinkWhy[static_cast<size_t>(link.why)];
    }
    case EvidenceRef::Kind::Elsewhere:
        return elsewhereLine(e.whereabouts[ref.index]);
    case EvidenceRef::Kind::Archive:
        return Shown(e.dropped[ref.index].path, 300);
    case EvidenceRef::Kind::LogEntry:
    case EvidenceRef::Kind::Request:
    case EvidenceRef::Kind::Wave:
    case EvidenceRef::Kind::Launch:
    case EvidenceRef::Kind::Folder:
        break;
    }
    return std::string();
}

// The evidence under a finding: a line for each piece of its own, then the
// log's entries and the requests counted, then the sound files named.
std::vector<std::string> evidenceLines(const Evidence& e, const Finding& finding, size_t room)
{
    // Three gatherings keep the order of the output: single lines as the finding gives them,
    // counted texts sorted by the map, and the sound files joined in one last line.
    std::vector<std::string> lines;
    std::vector<std::string> names;
    std::map<std::string, size_t> counted;
    for (const EvidenceRef& ref : finding.evidence) {
        const std::string line = evidenceLine(e, ref);
        if (!line.empty())
            lines.push_back(line);
        // The entry's own count is added, not 1: two entries with the same words and counts of 3
        // and 4 print as one line ending in "(7 times)".
        if (ref.kind == EvidenceRef::Kind::LogEntry)
            counted[logLine(e.logEntries[ref.index])] += e.logEntries[ref.index].count;
        // A request for a sound file is said with its file.
        if (ref.kind == EvidenceRef::Kind::Request && e.requests[ref.index].wave == kNone)
            counted[requestLine(e, e.requests[ref.index])] += e.requests[ref.index].count;
        // With more than one subject each file also needs its add-on's name, because the finding's
        // words then give no single owner.
        if (ref.kind == EvidenceRef::Kind::Wave)
            names.push_back(waveName(e.waves[ref.index], finding.subjects.size() > 1));
    }
    for (const auto& [text, count] : counted)
        lines.push_back(text + (count > 1 ? " (" + plural(count, "time", "times") + ")" : ""));
    if (!names.empty())
        lines.push_back(listed(names));
    std::vector<std::string> blocks;
    std::set<std::string> said;
    size_t printed = 0;
    size_t more = 0;
    for (const std::string& line : lines) {
        // A line already met is dropped before the budget is looked at, so repeats neither take
        // room nor raise the "more" count.
        if (!said.insert(line).second)
            continue;
        const std::string block = wrapped("    -", line, "      ");
        const size_t height = static_cast<size_t>(std::count(block.begin(), block.end(), '\n'));
        // The first block is printed even if it alone is higher than `room`, so a finding with
        // evidence shows some. Once one block is left out, `more == 0` keeps out the later ones
        // too, even short ones that would fit, so what is shown is an unbroken beginning of the
        // list. With a room of 4 and heights 2, 2, 1 and 1, two blocks are printed and "and 2 more
        // like these" follows.
        if (more == 0 && blocks.size() < kLinesShown && (blocks.empty() || printed + height <= room)) {
            blocks.push_back(block);
            printed += height;
        } else {
            ++more;
        }
    }
    if (more > 0)
        blocks.push_back(wrapped("    -", "and " + std::to_string(more) + " more like these", "      "));
    return blocks;
}

// Who a finding is about: "The add-on X", "3 add-ons (A, B, C)".
std::string whoText(const Finding& finding)
{
    // No subjects is a valid case, for evidence that could not be tied to an add-on, and is worded
    // in the singular; filled relies on that when it picks verbs.
    const std::vector<std::string>& subjects = finding.subjects;
    if (subjects.empty())
        return "An add-on";
    if (subjects.size() == 1)
        return "The add-on " + Shown(subjects[0], 120);
    return std::to_string(subjects.size()) + " add-ons (" + listed(subjects, kNamesShown, 120) + ")";
}

// The sound files a finding names: "A sound file of the add-on X",
// "20 sound files of 20 add-ons".
std::string filesText(const Finding& finding, size_t n)
{
    // The number of add-ons is tested before the number of files: several owners are only counted,
    // a single one is named. Three files of the add-on X give "3 of the sound files of the add-on
    // X", and one file without an owner gives "An add-on's sound file".
    const size_t addOns = finding.subjects.size();
    if (addOns > 1)
        return std::to_string(n) + " sound files of " + std::to_string(addOns) + " add-ons";
    const std::string whose = addOns == 0 ? std::string() : " of the add-on " + Shown(finding.subjects[0], 120);
    if (n == 1)
        return addOns == 0 ? "An add-on's sound file" : "A sound file" + whose;
    return std::to_string(n) + (addOns == 0 ? " of an add-on's sound files" : " of the sound files" + whose);
}

// Fills the placeholders in a cause's words. `text` is taken by value because it is rewritten step
// by step; a placeholder that the words do not use changes nothing.
std::string filled(const Evidence& e, const Finding& finding, std::string text)
{
    size_t n = 0;
    for (const EvidenceRef& ref : finding.evidence)
        n += ref.kind == EvidenceRef::Kind::Wave ? 1 : 0;
    // This has to be asked before the replacements below, which remove the very placeholders it
    // looks for.
    const bool aboutFiles = text.find("{Files}") != std::string::npos || text.find("{files-of}") != std::string::npos;
    std::string files = filesText(finding, n);
    std::string filesOf = files;
    // The same phrase is needed in the middle of a sentence. Only the phrases in the singular
    // begin with a letter, always 'A'; the others begin with a digit and stay as they are.
    if (filesOf[0] == 'A')
        filesOf[0] = 'a';
    text = replaced(text, "{Files}", files);
    text = replaced(text, "{files-of}", filesOf);
    text = replaced(text, "{who}", whoText(finding));
    // Without subjects the space before the placeholder is taken out along with it, so no double
    // space or space before a full stop is left behind.
    text = replaced(text, finding.subjects.empty() ? " {paths}" : "{paths}",
                    listed(finding.subjects));
    // A finding with 0 bits gets wording of its own here in place of bitsText's "of unknown
    // bitness".
    text = replaced(text, "{bits}", finding.bits == 0 ? "of another bitness" : bitsText(finding.bits));
    text = replaced(text, "{sim}", bitsText(e.simulator.bits));
    text = replaced(text, "{codepage}", std::to_string(e.simulator.codePageUnknown));
    // Words that agree with the files, else with the subjects.
    const bool one = aboutFiles ? n == 1 : finding.subjects.size() <= 1;
    static const char* const kAgreeing[][3] = {
        {"{are}", "is", "are"},   {"{is}", "is", "are"},      {"{have}", "has", "have"},
        {"{s}", "s", ""},         {"{use}", "uses", "use"},   {"{it}", "it", "they"},
        {"{them}", "it", "them"}, {"{their}", "its", "their"}, {"{those}", "that sound", "those sounds"},
        {"{they}", "it", "they"}, {"{look}", "looks", "look"}, {"{play}", "plays", "play"},
        {"{do}", "does", "do"},   {"{a}", "a ", ""},          {"{files}", "file", "files"}};
    // The second column is used for one, the third for more: "{who} {have}" becomes "The add-on X
    // has" or "2 add-ons (X, Y) have". The keys are case-sensitive, so "{files}", the bare noun,
    // is not touched by the earlier replacement of "{Files}".
    for (const auto& words : kAgreeing)
        text = replaced(text, words[0], one ? words[1] : words[2]);
    return text;
}

// Builds the finished blocks of one finding. `room` is its share of printed evidence lines, worked
// out once in RenderReport for all findings alike.
Report::Finding reportFinding(const Evidence& e, const Finding& finding, size_t room)
{
    const Words& words = WordsOf(finding);
    // Indexed by the severity's value, so the order of these words has to follow the enum's.
    static const char* const kSeverities[] = {"Problem", "Warning", "Note"};
    const char* severity = kSeverities[static_cast<size_t>(finding.severity)];
    return {finding.severity, wrapped(std::string("  ") + severity + ":", filled(e, finding, words.what), "    "),
            evidenceLines(e, finding, room), wrapped("    Next step:", filled(e, finding, words.next), "    ")};
}

// The sound files named, and how many are fine: claimed by no finding
// but the resolved one.
std::string wavesLine(const Evidence& e, const std::vector<Finding>& findings)
{
    // One flag per file, so a file claimed by several findings is taken from the fine ones only
    // once.
    std::vector<bool> claimed(e.waves.size(), false);
    size_t unchecked = 0;
    for (const Finding& finding : findings) {
        for (const EvidenceRef& ref : finding.evidence) {
            if (ref.kind == EvidenceRef::Kind::Wave && finding.cause != Cause::Resolved)
                claimed[ref.index] = true;
            // Files that could not be checked are flagged above as well, which keeps them out of
            // the fine count. With 5 files of which 2 are in such a finding and no other is
            // claimed, the line reads "5 files named, 2 of them not checked, 3 fine".
            unchecked += ref.kind == EvidenceRef::Kind::Wave && finding.cause == Cause::CurrentFolderGone;
        }
    }
    const std::string fine = std::to_string(std::count(claimed.begin(), claimed.end(), false));
    std::string text = plural(e.waves.size(), "file", "files") + " named, ";
    if (unchecked == 0)
        text += fine + " of them fine";
    else
        text += std::to_string(unchecked) + " of them not checked, " + fine + " fine";
    return wrapped("  Sound files:", text, "    ");
}

// The copies of the library, the first few, with the add-ons each serves.
void copiesLines(const Evidence& e, const std::vector<size_t>& loads, std::vector<std::string>& blocks)
{
    // At most 20 copies get a block, and the number left over is said below. `loads` runs parallel
    // to the add-ons: loads[a] is the index of the copy that add-on a uses, and a value that is no
    // copy's index matches none.
    for (size_t c = 0; c < e.copies.size() && c < 20; ++c) {
        std::string line = copyLine(e.copies[c]);
        // The kind of build is named only for a copy that really is the library; for a damaged or
        // foreign file the flag would say nothing useful.
        if (e.copies[c].image.shape == ImageShape::Library && e.copies[c].image.exportsInstance)
            line += e.copies[c].image.debugBuild ? ", debug build" : ", release build";
        std::vector<std::string> users;
        for (size_t a = 0; a < loads.size(); ++a) {
            if (loads[a] == c)
                users.push_back(Shown(e.addOns[a].name, 120));
        }
        if (!users.empty())
            line += "; serves " + listed(users);
        if (e.copies[c].privateName)
            line += " (a private copy, under a name of its own)";
        blocks.push_back(wrapped("  Copy of DynamicKelvara:", line, "    "));
    }
    if (e.copies.size() > 20)
        blocks.push_back(wrapped("  ", "and " + std::to_string(e.copies.size() - 20) + " more copies of DynamicKelvara", "    "));
}

// What was looked at, counted: the files that are fine are not listed.
std::vector<std::string> lookedAt(const Evidence& e, const std::vector<Finding>& findings,
                                  const std::vector<size_t>& loads)
{
    std::vector<std::string> text;
    for (const Engine& engine : e.engines)
        text.push_back(wrapped("  Sound engine:", Shown(engine.path, 300) + " (" + bitsText(engine.image.bits) + ")", "    "));
    copiesLines(e, loads, text);
    if (!e.addOns.empty())
        text.push_back(wrapped("  Add-ons:", plural(e.addOns.size(), "library", "libraries") + " of add-ons", "    "));
    if (e.logRead)
        text.push_back(wrapped("  Log:", Shown(e.log.path, 300) + ": " +
                                      plural(e.logEntries.size() + e.log.otherEntries, "entry", "entries") +
                                      (e.log.encoding != LogFacts::Encoding::Bytes
                                           ? " (saved again by an editor as Unicode: read as such)"
                                           : "") +
                                      (e.log.crOnly ? " (its lines end in CR alone)" : ""),
                        "    "));
    if (e.traceRead) {
        // Each record stands for `count` equal requests, so the counts are added up; the number of
        // records would be too low.
        size_t requests = 0;
        for (const Request& request : e.requests)
            requests += request.count;
        text.push_back(wrapped("  Record of the run:",
                        plural(e.traceCopies.size(), "copy of DynamicKelvara", "copies of DynamicKelvara") +
                            " wrote " + plural(requests, "request", "requests") + " in it",
                        "    "));
        // One copy with the old header is enough for this remark. It is added to the block pushed
        // just above, so the two must stay together in this order: text.back() has to be the
        // record's own block.
        if (std::any_of(e.traceCopies.begin(), e.traceCopies.end(),
                        [](const TraceCopy& copy) { return !copy.newHeader; }))
            text.back() += wrapped("   ", "Its copies are of an older version that does not say the simulator's "
                                   "code page: names were read in this computer's own.",
                            "    ");
    }
    if (!e.waves.empty())
        text.push_back(wavesLine(e, findings));
    // Which of two twins was read: the newer.
    for (const VirtualStoreChoice& choice : e.virtualStoreChoices)
        text.push_back(wrapped("  Read:", Shown(choice.read, 300) + (choice.readIsVirtualStore ? " (the VirtualStore's copy)" : "") +
                                       ", the newer of the two; not the older " + Shown(choice.other, 300),
                        "    "));
    if (e.virtualStoreUsed)
        text.push_back(wrapped("  ", "Some files were read from the user's VirtualStore, where Windows keeps "
                              "what a program writes under Program Files.",
                        "    "));
    return text;
}

// A text file's limits, one line each ("cut at its limit").
std::string cutLines(const char* what, const TextRead& read)
{
    std::string text;
    // Bytes are missing only when the part read from the end starts behind the part read from the
    // beginning: a head ending at 1000 and a tail starting at 5000 leave 4000 unread. When the two
    // meet, nothing is said.
    if (read.tailStart > read.headEnd)
        text += "  " + std::string(what) + " was read from both ends: " +
                std::to_string(read.tailStart - read.headEnd) + " bytes in the middle were not read\n";
    for (const TextRead::Cut& cut : read.cuts) {
        // Indexed by the kind of limit that was met, so the order must follow that enum.
        static const char* const kUnits[] = {" bytes not read", " lines not read",
                                             " lines cut short"};
        text += "  " + std::string(what) + " was cut at its limit (" + std::to_string(cut.limitValue) +
                "): " + std::to_string(cut.count) + kUnits[static_cast<size_t>(cut.limit)] + "\n";
    }
    return text;
}

// What the system said of a log or trace not read, or how much of it is not
// in the library's format; empty when nothing more is known.
std::string fileDetail(const FileRead& file)
{
    // The most exact reason wins: the system's own words, then a file wholly in another format,
    // then the number of odd lines. An empty result makes technical skip the file.
    if (!file.detail.empty())
        return Shown(file.path, 300) + ": " + Shown(file.detail, 300);
    if (file.state == ReadState::NotInFormat)
        return Shown(file.path, 300) + ": not in the library's format";
    if (file.linesNotInFormat == 0)
        return std::string();
    return Shown(file.path, 300) + ": " + plural(file.linesNotInFormat, "line", "lines") +
           " not as the library writes them";
}

// Lines of text, each a block of its own.
void eachLine(const std::string& lines, std::vector<Report::Technical>& blocks)
{
    // Each text given must be empty or end in '\n'. Without that last newline `end` would be npos,
    // `end + 1` would wrap to 0, and the loop would start over from the beginning. The substring
    // keeps its newline, so the blocks can be joined as they are.
    for (size_t at = 0, end; at < lines.size(); at = end + 1) {
        end = lines.find('\n', at);
        blocks.push_back({lines.substr(at, end - at + 1), false});
    }
}

// The technical part: the raw texts behind the findings, and in the report
// file every name a finding shortened.
std::vector<Report::Technical> technical(const Evidence& e, const std::vector<Finding>& findings)
{
    std::vector<Report::Technical> blocks;
    const auto text = [&blocks](const std::string& lines) { eachLine(lines, blocks); };
    // Shared by all the findings, so raw evidence that two of them cite is printed only once.
    std::set<std::string> said;
    for (const Finding& finding : findings) {
        std::vector<std::string> names;
        for (const EvidenceRef& ref : finding.evidence) {
            std::string line;
            if (ref.kind == EvidenceRef::Kind::Request)
                line = "request: " + Shown(e.requests[ref.index].line, 300);
            else if (ref.kind == EvidenceRef::Kind::LogEntry)
                line = "log: " + Shown(e.logEntries[ref.index].text, 300);
            else if (ref.kind == EvidenceRef::Kind::Wave && !e.waves[ref.index].detail.empty())
                line = Shown(e.waves[ref.index].path, 300) + ": " + e.waves[ref.index].detail;
            else if (ref.kind == EvidenceRef::Kind::Unread && !e.unread[ref.index].detail.empty())
                line = Shown(e.unread[ref.index].path, 300) + ": " + Shown(e.unread[ref.index].detail, 300);
            else if (ref.kind == EvidenceRef::Kind::File)
                line = fileDetail(e.files[ref.index]);
            else if (ref.kind == EvidenceRef::Kind::Elsewhere)
                line = elsewhereLine(e.whereabouts[ref.index]);
            // At most 200 different raw lines are kept. The size is tested before the insertion,
            // so a line that comes after the limit is not marked as said either.
            if (!line.empty() && said.size() < 200 && said.insert(line).second)
                text("  " + line + "\n");
            if (ref.kind == EvidenceRef::Kind::Wave)
                names.push_back(waveName(e.waves[ref.index], true));
        }
        // Only a finding whose list was shortened above gets a full one: exactly 8 names were all
        // shown already, 9 were not. The sound files are preferred when there are any, as each of
        // them carries its add-on's name.
        if (names.size() > kNamesShown || finding.subjects.size() > kNamesShown) {
            const std::vector<std::string>& all = names.empty() ? finding.subjects : names;
            const std::string what = Shown(filled(e, finding, WordsOf(finding).what), 60);
            // Passing the full size as the count keeps listed from adding its "and N more" tail.
            const std::string list = listed(all, all.size(), 300);
            // The `true` marks the block for the whole report only; ReportText leaves it out of
            // the short form, where this list could be very long.
            blocks.push_back({wrapped("  all of \"" + what + "\":", list, "    "), true});
        }
    }
    // How the trace and the log were taken in: each limit they met; so the
    // sound folder dropped.
    text(cutLines("the record of the run", e.traceText) + cutLines("the log", e.logText));
    if (e.droppedWavesLeft > 0)
        text("  the sound folder dropped was cut at its limit (" + std::to_string(kDroppedWaves) +
             " wave files): " + plural(e.droppedWavesLeft, "wave file", "wave files") + " not checked\n");
    if (e.droppedFoldersLeft > 0)
        text("  the sound folder dropped was cut at its limit (" + std::to_string(kDroppedDepth) +
             " folders deep): " + plural(e.droppedFoldersLeft, "folder", "folders") + " not looked into\n");
    // The copies that wrote in the trace, the first few of them.
    for (size_t i = 0; i < e.traceCopies.size() && i < 20; ++i) {
        // A copy without a name is skipped but keeps its place in the numbering, so the numbers
        // printed may have gaps.
        if (!e.traceCopies[i].library.empty())
            text("  copy " + std::to_string(i + 1) + " of " + std::to_string(e.traceCopies.size()) +
                 " in the record: " + Shown(e.traceCopies[i].library, 300) +
                 (e.traceCopies[i].debug ? " (debug)" : " (release)") + "\n");
    }
    // A few sound files are each described, for the author.
    for (const Wave& wave : e.waves) {
        if (e.waves.size() <= 20 && wave.shape == WaveShape::Fine && !wave.format.empty())
            text("  " + Shown(wave.path.empty() ? wave.passed : wave.path, 300) + ": " + wave.format + "\n");
    }
    return blocks;
}

// The head: the doctor's name and version, then what it was given, a line
// each: the words before the path and after it, in the order of Said.
constexpr const char* kHeadWords[][2] = {
    {"kelvara-doctor ", ""},
    {"This folder lies inside the simulator's folder, which was checked.", nullptr},
    {"Simulator folder: ", ""},
    {"Dropped: ", ", inside the simulator's folder"},
    {"Sound engine: ", ""},
    {"Copy of DynamicKelvara: ", ""},
    {"Add-on's library: ", ""},
    {"ZIP archive: ", ""},
    {"Wave file: ", ""},
    {"Record of the run (trace): ", ""},
    {"Log: ", ""},
    {"The simulator ", " "},
    {"The earlier trace is now ", "."},
    {"The earlier trace ", " is held open by another program, so this run's trace is "},
};
// A line's Said value is the index of its row, so a value without a row would read past the end of
// the table.
static_assert(std::size(kHeadWords) == static_cast<size_t>(Said::TraceInstead) + 1, "a line of words per Said");

std::string headText(const std::vector<HeadLine>& head, const LaunchFacts& launch)
{
    std::string text;
    for (const HeadLine& line : head) {
        const auto& words = kHeadWords[static_cast<size_t>(line.what)];
        // A null second part means that the line takes no path at all, while an empty one means
        // that the path ends the line.
        text += words[0] + (words[1] == nullptr ? std::string() : Shown(line.path, 600) + words[1]);
        if (line.what == Said::LaunchEnded)
            text += (!launch.ended             ? "was still running when Ctrl+C asked for the report"
                     : launch.crashed          ? "crashed"
                     : launch.endSeenByAbsence ? "ended (its exit status could not be read)"
                                               : "ended (exit status " + std::to_string(launch.exitStatus) + ")") +
                    std::string(".");
        if (line.what == Said::TraceInstead)
            text += Shown(launch.traceInstead, 600) + ".";
        text += "\n";
    }
    return text;
}

}  // namespace

// Makes text from outside fit to print: at most `width` characters, with control characters and
// broken UTF-8 turned into '?'. A newline inside a name therefore cannot start a new line in the
// report or upset wrapped, which breaks at each '\n'.
std::string Shown(std::string_view text, size_t width)
{
    std::string shown;
    size_t characters = 0;
    size_t at = 0;
    while (at < text.size()) {
        // This is reached only while text is left, so a text of exactly `width` characters gets no
        // dots: at a width of 3, "abc" stays as it is and "abcd" becomes "abc...".
        if (characters == width) {
            shown += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // The leading bits of the first byte give the length: 110 means two bytes, 1110 three and
        // 11110 four. A stray continuation byte, or a value that cannot begin a character, gives
        // 0.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length is checked against the end of the text before the following bytes are read,
        // so a character cut off at the end is not read past it.
        bool valid = length != 0 && at + length <= text.size();
        for (size_t i = 1; valid && i < length; ++i)
            valid = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
        if (!valid || (length == 1 && (c < 0x20 || c == 0x7F))) {
            shown += '?';
            ++at;
        } else {
            shown.append(text.data() + at, length);
            at += length;
        }
        ++characters;
    }
    return shown;
}

// `details` goes to the end of the technical part as it is, and must be empty or end in a newline
// because eachLine splits it.
Report RenderReport(const std::vector<HeadLine>& head, const Evidence& evidence,
                    const std::vector<Finding>& findings, const std::string& details)
{
    Report report;
    report.head = headText(head, evidence.launch);
    size_t warnings = 0;
    // Shares the evidence budget out equally, between 4 and 16 lines each: 1 finding gets 16 and
    // not 48, 6 get 8, and 20 get 4 because 48 / 20 is only 2. The inner max avoids a division by
    // zero when nothing was found.
    const size_t room = std::clamp(kEvidenceLines / std::max<size_t>(findings.size(), 1), kFewestLines,
                                   2 * kLinesShown);
    // One pass for each severity puts problems first and notes last, while findings of the same
    // severity keep the order they came in.
    for (const Severity severity : {Severity::Problem, Severity::Warning, Severity::Note}) {
        for (const Finding& finding : findings) {
            if (finding.severity == severity)
                report.findings.push_back(reportFinding(evidence, finding, room));
        }
    }
    for (const Finding& finding : findings) {
        report.problems += finding.severity == Severity::Problem ? 1 : 0;
        warnings += finding.severity == Severity::Warning ? 1 : 0;
    }
    // Notes are not mentioned in the verdict. Two problems and a warning give "2 problems found,
    // and 1 warning."; a warning alone still begins with "nothing found that silences a vessel".
    const std::string also = warnings > 0 ? ", and " + plural(warnings, "warning", "warnings") : "";
    report.verdict = report.problems == 0
                         ? "nothing found that silences a vessel" + also + "."
                         : plural(report.problems, "problem", "problems") + " found" + also + ".";
    report.lookedAt = lookedAt(evidence, findings, CopiesOfAddOns(evidence));
    report.technical = technical(evidence, findings);
    eachLine(details, report.technical);
    return report;
}

// Joins the blocks in reading order without changing them. `whole` also lets in the blocks marked
// wholeOnly, the full lists of names.
std::string ReportText(const Report& report, bool whole)
{
    std::string text = report.head;
    if (!report.findings.empty())
        text += "\nWhat was found, and what to do:\n";
    for (const Report::Finding& finding : report.findings) {
        text += "\n" + finding.what;
        for (const std::string& line : finding.evidence)
            text += line;
        text += finding.next;
    }
    text += "\nVerdict: " + report.verdict + "\n";
    if (!report.lookedAt.empty())
        text += "\nWhat was looked at:\n";
    for (const std::string& block : report.lookedAt)
        text += block;
    // The technical text is gathered first, so that its heading appears only when something is
    // left to stand under it.
    std::string raw;
    for (const Report::Technical& block : report.technical)
        raw += whole || !block.wholeOnly ? block.text : "";
    if (!raw.empty())
        text += "\nTechnical detail for the add-on's author:\n" + raw;
    return text;
}

// Describes what was given to the doctor by itself, typed requests and engines, rather than found
// in a run. Its lines end in '\n', as the technical part of a report needs.
std::string GivenAloneDetails(const Evidence& e)
{
    std::string text;
    for (const Request& request : e.requests) {
        if (!request.typed)
            continue;
        const bool directory = request.operation == Operation::SetDirectory;
        // Worked out for every typed request but read only for a refused directory; a reason other
        // than the two tested falls to the line about the prefix.
        const char* const refused = request.refusal == Refusal::DirectoryMissing   ? connector::kLogDirectoryNull
                                    : request.refusal == Refusal::DirectoryTooLong ? connector::kLogDirectoryTooLong
                                                                                   : connector::kLogDirectoryPrefixMissing;
        text += (directory ? "  Default directory " : "  Wave ") + request.typedText;
        if (directory && request.refusal == Refusal::None)
            text += ": accepted; waves load from " + request.directoryHeld + "\n";
        else if (directory)
            text += std::string(": refused; the log says: ") + refused + "\n";
        else if (request.refusal == Refusal::PathTooLong)
            text += ": directory and name exceed " + std::to_string(connector::kMaxTextLength) +
                    " characters; the load answers 0\n";
        else
            text += ": the engine is given " + e.waves[request.wave].shown + "\n";
    }
    static const char* const kGroups[] = {"required", "sound ID", "optional", "3D"};
    for (const Engine& engine : e.engines) {
        if (!engine.givenAlone)
            continue;
        const ProgramImage& image = engine.image;
        const std::string width = image.bits == 64 ? "64-bit " : image.bits == 32 ? "32-bit " : "other ";
        text += "  " + width + (image.shape == ImageShape::Program ? "Windows program"
                                : image.windows                   ? "Windows DLL"
                                                                  : "Linux library");
        text += "\n  The functions DynamicKelvara looks for in it:\n"
                "   #  Function                         Group     Found\n";
        std::string missing;
        for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
            // Functions are numbered from 1 and bits from 0, so function 1 is bit 0 and function 5
            // is bit 4.
            const bool present = (image.engineEntries >> (entry.number - 1)) & 1u;
            char line[128];
            // The widths match the heading above: a number in 2 columns, a name padded to 32 and a
            // group to 9. A longer name pushes the columns after it to the right; snprintf cuts
            // the line at the buffer's size, its closing zero included.
            std::snprintf(line, sizeof line, "  %2d  %-32s %-9s %s\n", entry.number, entry.name,
                          kGroups[static_cast<int>(entry.group)], present ? "present" : "MISSING");
            text += line;
            if (!present)
                missing += std::string(missing.empty() ? "" : ", ") + entry.name;
        }
        text += "  Missing functions: " + (missing.empty() ? std::string("none") : missing) + "\n";
        text += engine.connectionLog.empty() ? "  A connection would write nothing to the log.\n"
                                             : "  A connection would write to the log:\n";
        for (const std::string& line : engine.connectionLog)
            text += "    " + line + "\n";
        text += engine.connects ? "  It would then call GetVesselSoundID3 and answer the vessel's sound ID.\n"
                                : "  It would fail: ConnectToKelvaraDLL answers -1 and the vessel is silent.\n";
    }
    return text;
}

// Undoes wrapped for a place that breaks lines by itself: the indents go, and the lines are joined
// by single spaces. Like eachLine, it needs a block that is empty or ends in '\n', or the scan
// would start again at 0.
std::string Unwrapped(const std::string& block)
{
    std::string line;
    for (size_t at = 0, end; at < block.size(); at = end + 1) {
        end = block.find('\n', at);
        const size_t start = block.find_first_not_of(' ', at);
        // On a blank line the first character that is not a space is the newline itself, so
        // `start` equals `end` and the line adds nothing, not even a space.
        if (start < end && start != std::string::npos)
            line += (line.empty() ? "" : " ") + block.substr(start, end - start);
    }
    return line;
}

// `instead` names a place that was tried and failed, and may be empty. After a success it is
// mentioned beside `path`, where the report really is; after a failure it is the place named in
// the message, with `path` used when it is empty.
std::string SavedText(const std::string& path, const std::string& instead, const std::string& error,
                      bool saved)
{
    if (saved)
        return "\nThis report is also in " + Shown(path, 600) +
               (instead.empty() ? std::string() : " (" + Shown(instead, 600) + " could not be written)") + "\n";
    return "\nThe report could not be written to " + Shown(instead.empty() ? path : instead, 600) +
           (error.empty() ? std::string() : " (" + error + ")") + ": copy it from this window instead.\n";
}

// The console's text ends its line, while the window's names its button and has no newline.
std::string WaitingText(const std::string& program, bool inWindow)
{
    return "Waiting for " + Shown(program, 600) +
           " to end. Use the simulator as usual until a vessel is silent, then close it; or press " +
           (inWindow ? "Report now." : "Ctrl+C to have the report now.\n");
}

}  // namespace doctor
