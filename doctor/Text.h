// Text.h - the doctor's one line walk, its one little-endian reader, and the
// text of a file as players keep it: the library writes bytes, but an editor
// may have saved the file again with a byte-order mark, as UTF-16 (either
// byte order) or with other line ends. The readers of the log and the trace
// and their fuzzers share these.

#ifndef DOCTOR_TEXT_H
#define DOCTOR_TEXT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace doctor {

// The `width` bytes at `bytes`, least significant first (width <= 4).
inline std::uint32_t Little(const unsigned char* bytes, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

inline bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// The line of `text` that starts at `start`, without its line end ("\n",
// "\r\n" or a lone "\r"); `start` moves past it. Call while start < text.size().
inline std::string_view NextLine(std::string_view text, size_t& start)
{
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end;
    if (start < text.size() && text[start] == '\r')
        ++start;
    if (start < text.size() && text[start] == '\n' && (start == end || text[start - 1] == '\r'))
        ++start;
    return line;
}

enum class TextEncoding : unsigned char { Bytes, Utf8Bom, Utf16Le, Utf16Be };

inline bool IsUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// The UTF-16 unit at `bytes`, least significant byte first when `little`.
inline std::uint32_t Utf16Unit(const unsigned char* bytes, bool little)
{
    return little ? Little(bytes, 2) : static_cast<std::uint32_t>((bytes[0] << 8) | bytes[1]);
}

// How data[0, size) is encoded: by its byte-order mark, or for UTF-16
// without one, by its NUL bytes on one side of ASCII characters.
TextEncoding EncodingOf(const unsigned char* data, size_t size);

// The text of data[0, size) in `encoding`, made UTF-8, without a byte-order
// mark; UTF-16 is taken down to whole units. For a part read from the middle
// of a file, whose first bytes say nothing, the file's encoding is given.
std::string TextAs(const unsigned char* data, size_t size, TextEncoding encoding);
// The same in the encoding its first bytes tell, which `encoding` gets.
std::string TextOf(const unsigned char* data, size_t size, TextEncoding& encoding);

// The lines of a text read as a stream, a chunk at a time, never whole: the
// bytes come from `read` (which answers how many it put in the buffer, 0 at
// the end) in `encoding`, and each line is handed out as NextLine cuts it,
// UTF-8 whatever the encoding. A line longer than `maxLine` bytes is handed
// out cut to that, and counted in linesCut. With `dropFirst`, what comes
// before the first line end (the rest of a line cut in two, when the bytes
// start in the middle of a file) is dropped.
class LineStream {
public:
    using Reader = size_t (*)(void* context, unsigned char* buffer, size_t size);
    static constexpr size_t kChunk = 64 * 1024;

    LineStream(Reader read, void* context, TextEncoding encoding, size_t maxLine, bool dropFirst);

    // The next line; false at the end. `line` stays valid until the next call.
    bool Next(std::string_view& line);

    std::uint64_t linesCut() const { return linesCut_; }
    // Whether the line last handed out had its line end: false for the
    // rest of the bytes after the last line end.
    bool lastEnded() const { return lastEnded_; }

private:
    bool fill();

    Reader read_;
    void* context_;
    TextEncoding encoding_;
    size_t maxLine_;
    bool dropping_;             // inside a line that is not handed out
    bool ended_ = false;        // `read` answered 0
    bool markChecked_ = false;  // a mark is looked for in the first bytes only
    bool lastEnded_ = false;
    bool afterCr_ = false;      // the last line ended in "\r": a "\n" next is its end too
    std::string text_;          // decoded, not yet handed out from `at_` on
    size_t at_ = 0;
    std::string line_;          // a cut line's start
    std::vector<unsigned char> raw_;
    std::string carry_;         // bytes of a unit or character not yet whole
    std::uint64_t linesCut_ = 0;
};

// How much of a text keeps to its format, by its lines: the one rule that
// says a file is "not in the format" rather than empty or full of entries.
struct FormatShare {
    std::uint64_t lines = 0;    // lines looked at, empty ones left out
    std::uint64_t foreign = 0;  // lines that keep not to the format
    // Mostly not in the format: more than half of its lines are foreign.
    bool MostlyForeign() const { return foreign * 2 > lines; }
};

// Whether `line` holds what no text of the library or the engine holds: a
// control character other than a tab, or a NUL.
bool HasControlCharacters(std::string_view line);

// Whether `text` holds a character outside ASCII, and is UTF-8 throughout.
bool IsUtf8BeyondAscii(std::string_view text);

// `text` with its ASCII letters in lower case, as Windows compares names.
std::string Lower(std::string text);

// Whether `path` lies inside `folder`, letter case aside.
bool IsUnder(const std::string& path, const std::string& folder);

}  // namespace doctor

#endif
