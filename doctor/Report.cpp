// The report: see Report.h.

#include "Report.h"

#include "Console.h"
#include "FileChecks.h"

#include <cstdarg>
#include <map>
#include <utility>
#include <vector>

namespace doctor {

namespace {

// Collects the doctor's output and its findings, and turns both into one text. Say and
// FinishReport pass their text through add, which keeps it in reportText and writes it to standard
// output, so the saved file repeats what was shown. Find and Earlier print nothing: they only fill
// lists in memory, which FinishReport words, wraps and counts. WriteReport then saves reportText,
// so it has to come after FinishReport if the file is to hold the findings and the verdict.
struct Finding {
    FindingId id;
    std::string subject;
    // In the order they came, no two alike, and at most kEvidenceShown of them.
    std::vector<std::string> evidence;
    // Set when a new place turns up after the list is full; it becomes the line "Seen in more
    // places too."
    bool moreEvidence;
};

// Grows with each add and is never cleared, so WriteReport can be called at any point and gets
// what was said until then.
std::string reportText;
std::vector<Finding> findings;
// Where each finding stands in `findings`, by its id and subject.
std::map<std::pair<int, std::string>, size_t> findingIndex;
std::vector<std::string> earlier;

// A finding lists this much evidence, then how much more there is.
constexpr size_t kEvidenceShown = 6;

const char* severityWord(Severity severity)
{
    switch (severity) {
    case Severity::Problem:
        return "Problem";
    case Severity::Warning:
        return "Warning";
    case Severity::Note:
        return "Note";
    }
    return "";
}

// The width a console window shows without breaking a line.
constexpr size_t kWidth = 79;

// The characters in UTF-8 `text`, for the line's width.
size_t columns(const std::string& text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). An accented letter stored
    // as C3 A9 counts once: C3 begins it and A9 is passed over.
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// `text` after `lead`, broken into lines of at most kWidth between words,
// and at each '\n'; the lines after the first start with `indent`, and a
// line's own leading spaces are kept (they set off a command).
std::string wrapped(const std::string& lead, const std::string& text, const std::string& indent)
{
    std::string result = lead;
    size_t column = columns(lead);
    size_t start = 0;
    // One turn for each '\n'-separated paragraph. The end is tested at the bottom, so an empty
    // text still gives the lead and its line end.
    for (bool firstParagraph = true;; firstParagraph = false) {
        const size_t end = text.find('\n', start);
        const std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!firstParagraph) {
            result += "\n" + indent;
            column = indent.size();
        }
        size_t at = 0;
        for (; at < paragraph.size() && paragraph[at] == ' '; ++at, ++column)
            result += ' ';
        // A command, set off by its spaces, is never broken.
        if (at > 0) {
            result += paragraph.substr(at);
            column += columns(paragraph.substr(at));
            at = paragraph.size();
        }
        for (bool firstWord = true; at < paragraph.size(); firstWord = false) {
            size_t wordEnd = paragraph.find(' ', at);
            if (wordEnd == std::string::npos)
                wordEnd = paragraph.size();
            const std::string word = paragraph.substr(at, wordEnd - at);
            at = wordEnd + 1;
            // The 1 is the space before the word. At column 70 a word of 8 columns ends at 79 and
            // stays; one of 9 would reach 80 and starts a new line. The first word of a paragraph
            // is never moved, so a word wider than the line runs over instead of leaving an empty
            // line.
            if (!firstWord && column + 1 + columns(word) > kWidth) {
                result += "\n" + indent;
                column = indent.size();
            } else if (!firstWord || firstParagraph) {
                // The first word of the first paragraph also needs a space, to part it from the
                // lead. In later paragraphs the indent already does that.
                result += ' ';
                ++column;
            }
            result += word;
            column += columns(word);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result + "\n";
}

// Takes finished text, not a format: a '%' in a subject or a path comes out as it is. Wrapped text
// goes here directly for that reason.
void add(const std::string& text)
{
    reportText += text;
    WriteText(stdout, text.data(), text.size());
}

}  // namespace

void Say(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // A negative length means the text could not be formatted; the line is dropped.
    if (length < 0)
        return;
    // The length leaves out the closing NUL, so 1023 characters still fit the buffer and 1024 do
    // not.
    if (static_cast<size_t>(length) < sizeof line) {
        add(std::string(line, static_cast<size_t>(length)));
        return;
    }
    // Longer than the buffer: made again at its own size.
    std::vector<char> longer(static_cast<size_t>(length) + 1);
    // The first vsnprintf used up the argument list, so it has to be started afresh before the
    // second pass.
    va_start(arguments, format);
    std::vsnprintf(longer.data(), longer.size(), format, arguments);
    va_end(arguments);
    add(std::string(longer.data(), static_cast<size_t>(length)));
}

void Find(FindingId id, const std::string& subject, const std::string& evidence)
{
    // The index offered is the place the next push_back will fill. If the id and subject are
    // already known, emplace changes nothing and gives back the old index. The indexes stay right
    // because findings are only ever appended.
    const auto placed =
        findingIndex.emplace(std::make_pair(static_cast<int>(id), subject), findings.size());
    if (placed.second)
        findings.push_back(Finding{id, subject, {}, false});
    Finding& finding = findings[placed.first->second];
    if (evidence.empty())
        return;
    for (const std::string& known : finding.evidence) {
        if (known == evidence)
            return;
    }
    // With seven different places, six are listed and the seventh only sets the flag. A repeat of
    // a listed place has already returned above.
    if (finding.evidence.size() < kEvidenceShown)
        finding.evidence.push_back(evidence);
    else
        finding.moreEvidence = true;
}

void Earlier(const std::string& what)
{
    for (const std::string& known : earlier) {
        if (known == what)
            return;
    }
    earlier.push_back(what);
}

std::string Shown(std::string_view text, size_t width)
{
    std::string shown;
    size_t characters = 0;
    size_t at = 0;
    while (at < text.size()) {
        // Tested only while text remains, so a text of exactly `width` characters gets no
        // ellipsis. The dots come on top of the width: "abcdefg" at width 5 becomes "abcde...".
        if (characters == width) {
            shown += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // A whole UTF-8 sequence, or '?' for a byte that begins none.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = length != 0 && at + length <= text.size();
        for (size_t i = 1; valid && i < length; ++i)
            valid = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
        // Only one byte is passed over, so reading resumes at the very next one: C3 followed by
        // 'A' gives "?A", and the 'A' is not lost.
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

// Adds to the kept text like any other lines, so it is meant for one call at the end; a second
// call would print the findings again.
int FinishReport()
{
    // Indexed by Severity's own value, so the enumerators must stay numbered from 0, with Problem
    // first and Warning second, as the verdict reads them.
    size_t counts[3] = {0, 0, 0};
    if (!findings.empty()) {
        Say("\nWhat was found, and what to do:\n");
        // The problems first, then the warnings, then the notes.
        for (const Severity severity : {Severity::Problem, Severity::Warning, Severity::Note}) {
            for (const Finding& finding : findings) {
                const FindingWords& words = WordsOf(finding.id);
                if (words.severity != severity)
                    continue;
                ++counts[static_cast<int>(severity)];
                add("\n" + wrapped(std::string("  ") + severityWord(severity) + ":",
                                   WithSubject(words.what, finding.subject), "    "));
                for (const std::string& evidence : finding.evidence)
                    add(wrapped("    Seen in", evidence, "      "));
                if (finding.moreEvidence)
                    Say("    Seen in more places too.\n");
                add(wrapped("    Next step:", WithSubject(words.next, finding.subject), "    "));
            }
        }
    }
    if (!earlier.empty()) {
        Say("\nFrom earlier runs, since resolved (the folder as it is now shows them fixed):\n");
        for (const std::string& what : earlier)
            add(wrapped("  -", what, "    "));
    }
    const size_t problems = counts[0];
    const size_t warnings = counts[1];
    std::string also;
    if (warnings > 0)
        also = ", and " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    // Warnings alone leave the status at 0: one warning gives "nothing found that silences a
    // vessel, and 1 warning". Two problems and a warning give "2 problems found, and 1 warning".
    if (problems == 0)
        Say("\nVerdict: nothing found that silences a vessel%s.\n", also.c_str());
    else
        Say("\nVerdict: %zu %s found%s.\n", problems, problems == 1 ? "problem" : "problems",
            also.c_str());
    std::fflush(stdout);
    return problems == 0 ? 0 : 1;
}

bool WriteReport(const std::string& path, const std::string& lastLine, std::string& error)
{
    // Opened as binary because the loop below writes each '\r' itself; text mode on Windows would
    // add a second one.
    std::FILE* file = OpenFile(path, "wb");
    if (file == nullptr) {
        error = "cannot create it";
        return false;
    }
    std::string text = "\xEF\xBB\xBF";
    // `lastLine` goes to the file alone; it is neither shown nor kept in reportText.
    for (const char c : reportText + lastLine) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may fail to reach the disk until the file is closed, so the result of fclose
    // counts too. It stands first in the condition so that the file is closed even after a short
    // write.
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write it";
        return false;
    }
    return true;
}

}  // namespace doctor
