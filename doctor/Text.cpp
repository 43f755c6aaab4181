// Text as players keep it: see Text.h.

#include "Text.h"

namespace doctor {

namespace {

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

TextEncoding EncodingOf(const unsigned char* data, size_t size)
{
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return TextEncoding::Utf8Bom;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return TextEncoding::Utf16Le;
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return TextEncoding::Utf16Be;
    // Without a mark: most of the first characters are ASCII with a NUL beside.
    size_t low = 0;
    size_t high = 0;
    const size_t pairs = (size < 256 ? size : 256) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        low += data[2 * i] != 0 && data[2 * i + 1] == 0 ? 1 : 0;
        high += data[2 * i] == 0 && data[2 * i + 1] != 0 ? 1 : 0;
    }
    if (pairs >= 4 && low * 4 >= pairs * 3)
        return TextEncoding::Utf16Le;
    if (pairs >= 4 && high * 4 >= pairs * 3)
        return TextEncoding::Utf16Be;
    return TextEncoding::Bytes;
}

std::string TextOf(const unsigned char* data, size_t size, TextEncoding& encoding)
{
    encoding = EncodingOf(data, size);
    if (encoding == TextEncoding::Bytes)
        return std::string(reinterpret_cast<const char*>(data), size);
    if (encoding == TextEncoding::Utf8Bom)
        return std::string(reinterpret_cast<const char*>(data) + 3, size - 3);
    const bool little = encoding == TextEncoding::Utf16Le;
    std::string text;
    text.reserve(size / 2);
    size_t at = (size >= 2 && (Little(data, 2) == 0xFEFF || Little(data, 2) == 0xFFFE)) ? 2 : 0;
    auto unit = [&](size_t i) {
        return little ? Little(data + i, 2) : static_cast<std::uint32_t>((data[i] << 8) | data[i + 1]);
    };
    for (; at + 1 < size; at += 2) {
        std::uint32_t c = unit(at);
        if (c >= 0xD800 && c < 0xDC00 && at + 3 < size) {
            const std::uint32_t next = unit(at + 2);
            if (next >= 0xDC00 && next < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                at += 2;
            } else {
                c = '?';
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = '?';
        }
        appendUtf8(text, c);
    }
    return text;
}

bool IsUtf8BeyondAscii(std::string_view text)
{
    bool beyond = false;
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            ++at;
            continue;
        }
        const size_t length = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        }
        beyond = true;
        at += length;
    }
    return beyond;
}

}  // namespace doctor
