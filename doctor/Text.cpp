// Text as players keep it: see Text.h.

#include "Text.h"

#include <cstring>

namespace doctor {

namespace {

// `c` must be a code point of at most 0x10FFFF and no surrogate; decodeUtf16 has put '?' in place
// of lone ones before it calls. U+20AC takes two extra bytes: 0xE0 | 2 gives E2, then 82 and AC.
void appendUtf8(std::string& out, std::uint32_t c)
{
    static const unsigned char kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
    const int extra = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out += static_cast<char>(kLead[extra] | (c >> (6 * extra)));
    for (int i = extra - 1; i >= 0; --i)
        out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
}

// The length of the byte-order mark of `encoding` that data[0, size) starts
// with; 0 when it has none.
size_t markLength(const unsigned char* data, size_t size, TextEncoding encoding)
{
    // The rows follow the order of TextEncoding, whose value is the index. The third byte of the
    // UTF-16 rows is never compared.
    static const unsigned char kMarks[][3] = {{0, 0, 0}, {0xEF, 0xBB, 0xBF}, {0xFF, 0xFE, 0}, {0xFE, 0xFF, 0}};
    const size_t length = encoding == TextEncoding::Bytes ? 0 : encoding == TextEncoding::Utf8Bom ? 3 : 2;
    const unsigned char* mark = kMarks[static_cast<int>(encoding)];
    return length != 0 && size >= length && std::memcmp(data, mark, length) == 0 ? length : 0;
}

// Decodes the UTF-16 units of data[0, size) into `out`, and answers how many
// bytes it took: all of them when `final`, else it stops before a unit cut
// in two or a lead surrogate whose partner may follow.
size_t decodeUtf16(const unsigned char* data, size_t size, bool little, bool final, std::string& out)
{
    size_t at = 0;
    for (; at + 1 < size; at += 2) {
        std::uint32_t c = Utf16Unit(data + at, little);
        if (c >= 0xD800 && c < 0xDC00) {
            // Fewer than two bytes follow the lead surrogate. Breaking here leaves `at` on it, so
            // that the caller can carry it over to the next chunk.
            if (at + 3 >= size && !final)
                break;
            const std::uint32_t next = at + 3 < size ? Utf16Unit(data + at + 2, little) : 0;
            if (next >= 0xDC00 && next < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 takes
                // the partner, the loop's own step the lead.
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                at += 2;
            } else {
                // The unit after an unpaired lead is not taken: the next round decodes it by
                // itself.
                c = '?';
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = '?';
        }
        appendUtf8(out, c);
    }
    // When final, an odd last byte counts as taken and is lost.
    return final ? size : at;
}

}  // namespace

TextEncoding EncodingOf(const unsigned char* data, size_t size)
{
    for (const TextEncoding marked : {TextEncoding::Utf8Bom, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        if (markLength(data, size, marked) != 0)
            return marked;
    }
    // Without a mark: most of the first characters are ASCII with a NUL beside.
    size_t low = 0;
    size_t high = 0;
    const size_t pairs = (size < 256 ? size : 256) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        low += data[2 * i] != 0 && data[2 * i + 1] == 0 ? 1 : 0;
        high += data[2 * i] == 0 && data[2 * i + 1] != 0 ? 1 : 0;
    }
    // Three quarters of the pairs must agree, so some characters outside ASCII do no harm: 128
    // pairs need 96. Fewer than four pairs are too few to tell and stay Bytes.
    if (pairs >= 4 && low * 4 >= pairs * 3)
        return TextEncoding::Utf16Le;
    if (pairs >= 4 && high * 4 >= pairs * 3)
        return TextEncoding::Utf16Be;
    return TextEncoding::Bytes;
}

std::string TextAs(const unsigned char* data, size_t size, TextEncoding encoding)
{
    const size_t mark = markLength(data, size, encoding);
    data += mark;
    size -= mark;
    if (!IsUtf16(encoding))
        return std::string(reinterpret_cast<const char*>(data), size);
    std::string text;
    text.reserve(size / 2);
    decodeUtf16(data, size & ~size_t{1}, encoding == TextEncoding::Utf16Le, true, text);
    return text;
}

std::string TextOf(const unsigned char* data, size_t size, TextEncoding& encoding)
{
    encoding = EncodingOf(data, size);
    return TextAs(data, size, encoding);
}

// A `maxLine` of 0 becomes 1, so that a cut line still holds a byte.
LineStream::LineStream(Reader read, void* context, TextEncoding encoding, size_t maxLine,
                       bool dropFirst)
    : read_(read), context_(context), encoding_(encoding), maxLine_(maxLine == 0 ? 1 : maxLine),
      dropping_(dropFirst), raw_(kChunk)
{
}

// Adds one read's worth of text to text_. True means only that Next should look again, as a read
// may add no text; the call that meets the end can still add some, from carry_.
bool LineStream::fill()
{
    if (ended_)
        return false;
    // This moves the text that earlier lines point into, which is why a line is valid only until
    // the next call.
    text_.erase(0, at_);
    at_ = 0;
    const size_t got = read_(context_, raw_.data(), raw_.size());
    ended_ = got == 0;
    // Bytes left from the last read go in front, so that a unit split between two reads is whole
    // again.
    std::string bytes = std::move(carry_);
    carry_.clear();
    bytes.append(reinterpret_cast<const char*>(raw_.data()), got);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t from = 0;
    if (!markChecked_) {
        // A mark is looked for once, in the first bytes, however few come at a time.
        if (bytes.size() < 3 && !ended_ && encoding_ != TextEncoding::Bytes) {
            carry_ = std::move(bytes);
            return true;
        }
        markChecked_ = true;
        from = markLength(data, bytes.size(), encoding_);
    }
    if (!IsUtf16(encoding_)) {
        text_.append(bytes, from);
        return got != 0;
    }
    from += decodeUtf16(data + from, bytes.size() - from, encoding_ == TextEncoding::Utf16Le,
                        ended_, text_);
    // At most three bytes are left: a lead surrogate and half of its partner.
    carry_.assign(bytes, from);
    return got != 0;
}

bool LineStream::Next(std::string_view& line)
{
    for (;;) {
        // The "\n" of a "\r\n" may come only with a later chunk, so the flag waits until there is
        // text to look at.
        if (afterCr_ && at_ < text_.size()) {
            afterCr_ = false;
            if (text_[at_] == '\n')
                ++at_;
        }
        const size_t end = text_.find_first_of("\r\n", at_);
        if (end != std::string::npos) {
            const size_t start = at_;
            afterCr_ = text_[end] == '\r';
            at_ = end + 1;
            if (dropping_) {
                dropping_ = false;
                continue;
            }
            line = std::string_view(text_).substr(start, end - start);
            lastEnded_ = true;
            if (line.size() > maxLine_) {
                line = line.substr(0, maxLine_);
                ++linesCut_;
            }
            return true;
        }
        // No line end is buffered yet. With a limit of 4, "abcd" waits, since its end may come
        // next, while "abcde" is handed out as "abcd". This keeps text_ from growing with the
        // length of a line.
        if (!dropping_ && text_.size() - at_ > maxLine_) {
            // A line longer than any kept: its start, and the rest dropped.
            line_.assign(text_, at_, maxLine_);
            at_ = text_.size();
            dropping_ = true;
            ++linesCut_;
            line = line_;
            lastEnded_ = true;  // cut: its end does not matter
            return true;
        }
        // Marks the dropped text as used, so that fill erases it.
        if (dropping_)
            at_ = text_.size();
        if (!fill()) {
            // At the end, the rest of a line already cut is not handed out as a line of its own.
            if (at_ >= text_.size() || dropping_) {
                at_ = text_.size();
                return false;
            }
            line_.assign(text_, at_);
            at_ = text_.size();
            line = line_;
            lastEnded_ = false;
            return true;
        }
    }
}

bool HasControlCharacters(std::string_view line)
{
    for (const char c : line) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and count
        // as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return true;
    }
    return false;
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
        // The lead byte's top bits give the length: 0xE2 >> 4 is 14, so three bytes. A
        // continuation byte with no lead gets 0 and fails.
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

std::string Lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

bool IsUnder(const std::string& path, const std::string& folder)
{
    const std::string a = Lower(path);
    const std::string b = Lower(folder);
    // The size check keeps a[b.size()] in range and wants a name after the separator, so a folder
    // is not under itself. The separator keeps "C:\Games\x" from being under "C:\Game". `folder`
    // comes without a trailing separator.
    return a.size() > b.size() + 1 && a.compare(0, b.size(), b) == 0 &&
           (a[b.size()] == '/' || a[b.size()] == '\\');
}

}  // namespace doctor
