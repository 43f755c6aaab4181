// The report: see Report.h.

#include "Report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace doctor {

namespace {

std::string reportText;
std::vector<Finding> findings;

const char* severityWord(Severity severity)
{
    switch (severity) {
    case Severity::Silences:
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

// `text` after `lead`, broken into lines of at most kWidth between words,
// and at each '\n'; the lines after the first start with `indent`, and a
// line's own leading spaces are kept (they set off a command).
std::string wrapped(const std::string& lead, const std::string& text, const std::string& indent)
{
    std::string result = lead;
    size_t column = lead.size();
    size_t start = 0;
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
            column += paragraph.size() - at;
            at = paragraph.size();
        }
        for (bool firstWord = true; at < paragraph.size(); firstWord = false) {
            size_t wordEnd = paragraph.find(' ', at);
            if (wordEnd == std::string::npos)
                wordEnd = paragraph.size();
            const std::string word = paragraph.substr(at, wordEnd - at);
            at = wordEnd + 1;
            if (!firstWord && column + 1 + word.size() > kWidth) {
                result += "\n" + indent;
                column = indent.size();
            } else if (!firstWord || firstParagraph) {
                result += ' ';
                ++column;
            }
            result += word;
            column += word.size();
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result + "\n";
}

}  // namespace

void Say(const char* format, ...)
{
    char line[4096];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof line) {
        reportText.append(line, static_cast<size_t>(length));
    } else {
        // Longer than the buffer: made again at its own size.
        std::vector<char> longer(static_cast<size_t>(length) + 1);
        va_start(arguments, format);
        std::vsnprintf(longer.data(), longer.size(), format, arguments);
        va_end(arguments);
        reportText.append(longer.data(), static_cast<size_t>(length));
    }
    std::fputs(reportText.c_str() + reportText.size() - static_cast<size_t>(length), stdout);
}

void Find(FindingId id, const std::string& subject)
{
    for (const Finding& finding : findings) {
        if (finding.id == id && finding.subject == subject)
            return;
    }
    findings.push_back(Finding{id, subject});
}

bool SomethingSilences()
{
    for (const Finding& finding : findings) {
        if (WordsOf(finding.id).severity == Severity::Silences)
            return true;
    }
    return false;
}

int FinishReport()
{
    size_t counts[3] = {0, 0, 0};
    if (!findings.empty()) {
        Say("\nWhat was found, and what to do:\n");
        // The problems first, then the warnings, then the notes.
        for (const Severity severity : {Severity::Silences, Severity::Warning, Severity::Note}) {
            for (const Finding& finding : findings) {
                const FindingWords& words = WordsOf(finding.id);
                if (words.severity != severity)
                    continue;
                ++counts[static_cast<int>(severity)];
                Say("\n%s", wrapped(std::string("  ") + severityWord(severity) + ":",
                                    WithSubject(words.what, finding.subject), "    ")
                                .c_str());
                Say("%s", wrapped("    Next step:", WithSubject(words.next, finding.subject),
                                  "    ")
                              .c_str());
            }
        }
    }
    const size_t problems = counts[0];
    const size_t warnings = counts[1];
    std::string also;
    if (warnings > 0)
        also = ", and " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    if (problems == 0)
        Say("\nVerdict: nothing found that silences a vessel%s.\n", also.c_str());
    else
        Say("\nVerdict: %zu %s found that silence%s sounds%s.\n", problems,
            problems == 1 ? "problem" : "problems", problems == 1 ? "s" : "", also.c_str());
    std::fflush(stdout);
    return problems == 0 ? 0 : 1;
}

bool WriteReport(const std::string& path, const std::string& lastLine, std::string& error)
{
    // Binary, with Windows line ends everywhere, so Notepad shows its lines.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create it";
        return false;
    }
    std::string text;
    for (const char c : reportText + lastLine) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write it";
        return false;
    }
    return true;
}

const std::string& ReportText()
{
    return reportText;
}

std::string Rounded(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace doctor
