// Reading a long text file within a budget: see TextFile.h.

#include "TextFile.h"

#include "FileChecks.h"

#include <cstdio>
#include <deque>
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

// One reading of a file, its parts one after another.
struct Reading {
    std::FILE* file;
    TextEncoding encoding;
    const TextBudget& budget;
    const std::function<bool(std::string_view line)>& each;
    std::uint64_t linesCut = 0;
    bool failed = false;   // a read failed
    bool stopped = false;  // `each` answered false

    bool hand(std::string_view line)
    {
        stopped = !each(line);
        return !stopped;
    }

    // Streams the lines of the bytes [from, to) to `take(line, ended)`
    // until it answers false; with `dropFirst`, what comes before the first
    // line end (the rest of a line cut in two) is dropped.
    template <typename Take>
    void stream(std::uint64_t from, std::uint64_t to, bool dropFirst, Take take)
    {
        Part part{file, from, to};
        failed = failed || !SeekTo(file, from);
        LineStream lines(readPart, &part, encoding, budget.maxLine, dropFirst);
        std::string_view line;
        while (!failed && !stopped && lines.Next(line) && take(line, lines.lastEnded())) {
        }
        linesCut += lines.linesCut();
        failed = failed || part.failed;
    }
};

// The head [0, head), at most its lines: a line its end cuts in two (one
// the tail, from `tail` on, does not hold either) is left out. Whether it
// met its lines' limit.
bool readHead(Reading& r, std::uint64_t head, std::uint64_t tail, bool whole)
{
    std::uint64_t count = 0;
    bool limited = false;
    r.stream(0, head, false, [&](std::string_view line, bool ended) {
        if ((head < tail && !ended) || !r.hand(line))
            return false;
        limited = ++count >= r.budget.headLines && !whole;
        return !limited;
    });
    return limited;
}

// The last budget.openers lines that open what later lines belong to, of
// those between the head's end and the tail, within the tail's bytes.
void readOpeners(Reading& r, std::uint64_t headEnd, std::uint64_t tail, std::uint64_t size)
{
    const std::uint64_t width = IsUtf16(r.encoding) ? 2 : 1;
    std::uint64_t from = size > r.budget.tailBytes ? size - r.budget.tailBytes : 0;
    from = from > headEnd ? from : headEnd;
    // From a unit before, so that a line starting there is not taken for the
    // rest of one cut in two.
    const bool inside = from >= width;
    if (inside)
        from = (from - width) & ~(width - 1);
    std::deque<std::string> kept;
    r.stream(from, tail, inside, [&](std::string_view line, bool) {
        if (r.budget.opens(line))
            kept.emplace_back(line);
        if (kept.size() > r.budget.openers)
            kept.pop_front();
        return true;
    });
    for (const std::string& line : kept) {
        if (r.failed || !r.hand(line))
            return;
    }
}

// Where the tail starts: the first byte of a line end (so that the tail's
// first line is a whole one) after which at most budget.tailLines lines and
// budget.tailBytes bytes follow; 0 when the whole file is within them.
std::uint64_t tailStart(std::FILE* file, std::uint64_t size, TextEncoding encoding,
                        const TextBudget& budget)
{
    // UTF-16 units start at even offsets; an odd last byte is no unit.
    const size_t width = IsUtf16(encoding) ? 2 : 1;
    const std::uint64_t textEnd = size & ~std::uint64_t{width - 1};
    std::uint64_t floor = size > budget.tailBytes ? size - budget.tailBytes : 0;
    floor = (floor + width - 1) & ~std::uint64_t{width - 1};
    std::vector<unsigned char> chunk(LineStream::kChunk);
    std::uint64_t ends = 0;
    unsigned next = 0;  // the unit after the one looked at
    for (std::uint64_t end = textEnd; end > floor;) {
        const std::uint64_t start = end - floor > chunk.size() ? end - chunk.size() : floor;
        const size_t length = static_cast<size_t>(end - start);
        if (!SeekTo(file, start) || std::fread(chunk.data(), 1, length, file) != length)
            return floor;
        for (size_t i = length; i >= width;) {
            i -= width;
            // "\n", or a lone "\r", not the one at the very end of the text.
            const unsigned unit =
                width == 1 ? chunk[i] : Utf16Unit(&chunk[i], encoding == TextEncoding::Utf16Le);
            if ((unit == '\n' || (unit == '\r' && next != '\n')) && start + i + width < textEnd &&
                ++ends >= budget.tailLines)
                return start + i;
            next = unit;
        }
        end = start;
    }
    return floor;
}

}  // namespace

bool ReadTextLines(const std::string& path, const TextBudget& budget,
                   const std::function<bool(std::string_view line)>& each, TextRead& facts,
                   std::string& error)
{
    facts = TextRead();
    std::uint64_t size = 0;
    std::FILE* file = OpenForReading(path, size, error);
    if (file == nullptr)
        return false;
    unsigned char start[256] = {};
    Reading r{file, EncodingOf(start, std::fread(start, 1, sizeof start, file)), budget, each};
    std::uint64_t tail = tailStart(file, size, r.encoding, budget);
    if (IsUtf16(r.encoding))
        tail &= ~std::uint64_t{1};
    // The head: at most its budget, ended where the tail starts.
    const std::uint64_t head = tail == 0 ? size : tail < budget.headBytes ? tail : budget.headBytes;
    facts.read = true;
    facts.size = size;
    facts.headEnd = head;
    facts.tailStart = tail == 0 ? size : tail;
    if (tail > head)
        facts.cuts.push_back({TextRead::Limit::Bytes, tail - head, budget.headBytes + budget.tailBytes});
    // The tail starts later than its bytes allow: at its lines' limit.
    const bool headLimited = readHead(r, head, facts.tailStart, tail == 0);
    if (headLimited || (tail != 0 && size - tail < budget.tailBytes))
        facts.cuts.push_back({TextRead::Limit::Lines, 0, budget.headLines + budget.tailLines});
    if (tail != 0 && budget.opens != nullptr)
        readOpeners(r, head, tail, size);
    if (tail != 0)
        r.stream(tail, size, true, [&](std::string_view line, bool) { return r.hand(line); });
    std::fclose(file);
    if (r.linesCut != 0)
        facts.cuts.push_back({TextRead::Limit::LineLength, r.linesCut, budget.maxLine});
    if (r.failed) {
        error = "cannot read: read error";
        return false;
    }
    return true;
}

}  // namespace doctor
