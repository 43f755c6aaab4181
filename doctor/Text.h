// Text.h - the doctor's one line walk, its one little-endian reader, and the
// text of a file as players keep it: the library writes bytes, but an editor
// may have saved the file again with a byte-order mark, as UTF-16 (either
// byte order) or with other line ends. The readers of the log and the trace
// and their fuzzers share these.

#ifndef DOCTOR_TEXT_H
#define DOCTOR_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace doctor {

// The `width` bytes at `bytes`, least significant first (width <= 4).
inline std::uint32_t Little(const unsigned char* bytes, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The line of `text` that starts at `start`, without its line end ("\n",
// "\r\n" or a lone "\r"); `start` moves past it. Call while start < text.size().
inline std::string_view NextLine(std::string_view text, size_t& start)
{
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
        end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end;
    if (start < text.size() && text[start] == '\r')
        ++start;
    if (start < text.size() && text[start] == '\n' && (start == end || text[start - 1] == '\r'))
        ++start;
    return line;
}

enum class TextEncoding : unsigned char { Bytes, Utf8Bom, Utf16Le, Utf16Be };

// How data[0, size) is encoded: by its byte-order mark, or for UTF-16
// without one, by its NUL bytes on one side of ASCII characters.
TextEncoding EncodingOf(const unsigned char* data, size_t size);

// The text of data[0, size) as the library wrote it: its bytes, without a
// UTF-8 byte-order mark; UTF-16 made UTF-8. `encoding` says which it was.
std::string TextOf(const unsigned char* data, size_t size, TextEncoding& encoding);

// Whether `text` holds a character outside ASCII, and is UTF-8 throughout.
bool IsUtf8BeyondAscii(std::string_view text);

}  // namespace doctor

#endif
