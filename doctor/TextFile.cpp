// Reading a long text file within a budget: see TextFile.h.

#include "TextFile.h"

#include "FileChecks.h"

#include <cstdio>
#include <vector>

namespace doctor {

namespace {

// The bytes [at, end) of an open file, read a chunk at a time.
struct Part {
    std::FILE* file;
    std::uint64_t at;
    std::uint64_t end;
    bool failed = false;
};

size_t readPart(void* context, unsigned char* buffer, size_t size)
{
    Part& part = *static_cast<Part*>(context);
    if (part.at >= part.end || part.failed)
        return 0;
    const std::uint64_t left = part.end - part.at;
    const size_t wanted = left < size ? static_cast<size_t>(left) : size;
    const size_t got = std::fread(buffer, 1, wanted, part.file);
    part.at += got;
    part.failed = got != wanted && std::ferror(part.file) != 0;
    if (got != wanted)
        part.at = part.end;  // the file grew shorter while read: its end is here
    return got;
}

bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

}  // namespace

std::uint64_t TailStart(std::FILE* file, std::uint64_t size, TextEncoding encoding,
                        const TextBudget& budget)
{
    const bool wide = isUtf16(encoding);
    std::uint64_t floor = size > budget.tailBytes ? size - budget.tailBytes : 0;
    // UTF-16 units start at even offsets; an odd last byte is no unit.
    if (wide)
        floor = (floor + 1) & ~std::uint64_t{1};
    const bool little = encoding == TextEncoding::Utf16Le;
    std::vector<unsigned char> chunk(LineStream::kChunk);
    std::uint64_t ends = 0;
    std::uint64_t end = wide ? size & ~std::uint64_t{1} : size;
    const std::uint64_t textEnd = end;
    while (end > floor) {
        const std::uint64_t start = end - floor > chunk.size() ? end - chunk.size() : floor;
        const size_t length = static_cast<size_t>(end - start);
        if (!SeekTo(file, start) || std::fread(chunk.data(), 1, length, file) != length)
            return floor;
        for (size_t i = length; i-- > 0;) {
            const std::uint64_t at = start + i;
            // "\n", or a lone "\r" (the "\r" of "\r\n" is not counted).
            const size_t width = wide ? 2 : 1;
            if ((wide && (at & 1) != 0) || i + width > length)
                continue;
            auto unitAt = [&](size_t j) -> unsigned {
                if (j + width > length)
                    return 0;
                if (!wide)
                    return chunk[j];
                const unsigned first = chunk[j];
                const unsigned second = chunk[j + 1];
                return little ? first | (second << 8) : (first << 8) | second;
            };
            const unsigned unit = unitAt(i);
            if (unit != '\n' && (unit != '\r' || unitAt(i + width) == '\n'))
                continue;
            // A line end at the very end ends the last line: not counted.
            if (at + width >= textEnd)
                continue;
            if (++ends >= budget.tailLines)
                return at;
        }
        end = start;
    }
    return floor;
}

bool ReadTextLines(const std::string& path, const TextBudget& budget,
                   const std::function<bool(std::string_view line)>& each, TextRead& facts,
                   std::string& error)
{
    facts = TextRead();
    std::uint64_t size = 0;
    std::FILE* file = OpenForReading(path, size, error);
    if (file == nullptr)
        return false;
    facts.size = size;
    unsigned char start[256] = {};
    const size_t got = std::fread(start, 1, sizeof start, file);
    const TextEncoding encoding = EncodingOf(start, got);
    std::uint64_t tail = TailStart(file, size, encoding, budget);
    if (isUtf16(encoding))
        tail &= ~std::uint64_t{1};
    // The head: at most its budget, ended where the tail starts.
    const std::uint64_t head = tail == 0 ? size : tail < budget.headBytes ? tail : budget.headBytes;
    facts.headEnd = head;
    facts.tailStart = tail == 0 ? size : tail;
    facts.read = true;
    // The tail starts later than its bytes allow: at its lines' limit.
    bool linesLimited = tail != 0 && size - tail < budget.tailBytes;
    if (tail > head)
        facts.cuts.push_back({TextRead::Limit::Bytes, tail - head, budget.headBytes + budget.tailBytes});
    bool going = SeekTo(file, 0);
    bool failed = false;
    std::uint64_t cut = 0;
    // The head's lines. When the head ends inside a line (one the tail does
    // not hold either), that line is left out.
    {
        Part part{file, 0, head};
        LineStream lines(readPart, &part, encoding, budget.maxLine, false);
        const bool endsInLine = head < facts.tailStart;
        std::uint64_t count = 0;
        std::string_view line;
        while (going && lines.Next(line)) {
            if (endsInLine && !lines.lastEnded())
                break;
            going = each(line);
            if (++count >= budget.headLines && tail != 0) {
                linesLimited = true;
                break;
            }
        }
        cut += lines.linesCut();
        failed = part.failed;
    }
    if (linesLimited)
        facts.cuts.push_back({TextRead::Limit::Lines, 0, budget.headLines + budget.tailLines});
    if (going && !failed && tail != 0) {
        Part part{file, tail, size};
        going = SeekTo(file, tail);
        LineStream lines(readPart, &part, encoding, budget.maxLine, true);
        std::string_view line;
        while (going && lines.Next(line))
            going = each(line);
        cut += lines.linesCut();
        failed = part.failed;
    }
    std::fclose(file);
    if (cut != 0)
        facts.cuts.push_back({TextRead::Limit::LineLength, cut, budget.maxLine});
    if (failed) {
        error = "cannot read: read error";
        return false;
    }
    return true;
}

}  // namespace doctor
