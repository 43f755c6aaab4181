// The trace's writer. Each line is composed in a fixed buffer on the stack,
// then appended to the trace file, which is opened and closed for every line
// and always in text mode, and (Windows debug flavour) handed to the
// debugger. Host texts are shown escaped and at most kMaxTextLength long, so
// no host text can break a line in two or make it overflow.

#include "Trace.h"

#include "TraceEnvironment.h"

#include <cassert>
#include <cstdint>
#include <cstdio>

namespace connector {

TraceState traceState;

namespace {

// The longest line: the debugger's prefix and the header's second line, with
// three names of up to kTraceNameSize - 1 bytes; an event line, at most an
// operation with six numbers and a text cut to kMaxTextLength, its answer
// and a path of kMaxTextLength, or a connection naming all fourteen entries
// and the engine's file, is shorter.
constexpr int kTraceLineSize = 3 * kTraceNameSize + 256;

#if defined(NDEBUG)
constexpr const char* kTraceFlavour = kTraceFlavourRelease;
#else
constexpr const char* kTraceFlavour = kTraceFlavourDebug;
#endif

// A line in the making: the debugger's prefix, the line, its newline and a
// NUL. Whatever is added past its room is dropped, and the debug flavour
// asserts that nothing ever is.
class TraceLine {
public:
    TraceLine()
    {
        add(kTraceDebuggerPrefix);
        addCopyTag();
    }

    void add(char c)
    {
        assert(length_ < kRoom);
        if (length_ < kRoom)
            text_[length_++] = c;
    }

    void add(const char* text)
    {
        while (*text != '\0')
            add(*text++);
    }

    // 32 bits are enough for every number the trace writes, and spare a
    // 32-bit library the compiler's 64-bit division.
    void addUnsigned(unsigned long value, int minimumDigits = 1)
    {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 || count < minimumDigits);
        while (count > 0)
            add(digits[--count]);
    }

    void addNumber(int value)
    {
        // Through the magnitude as unsigned, which INT_MIN has too.
        unsigned magnitude =
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            add('-');
        while (count > 0)
            add(digits[--count]);
    }

    // "[<tag>] ": which copy of the library wrote the line. Each add-on may
    // load a copy of its own, and all of them append to the one trace. The
    // copy's place in memory tells them apart while they are loaded: two
    // images never share a block of the loader's allocation granularity
    // (kTraceCopyTagShift), so the block that holds this copy's state is its
    // own. The header, the copy's first line, introduces the tag.
    void addCopyTag()
    {
        std::uintptr_t block = reinterpret_cast<std::uintptr_t>(&traceState) >> kTraceCopyTagShift;
        char digits[sizeof block * 2];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[block & 15];
            block >>= 4;
        } while (block != 0);
        add(kTraceTagOpen);
        while (count > 0)
            add(digits[--count]);
        add(kTraceTagClose);
    }

    // A host's text: each control byte and each double quote becomes '?', so
    // the line stays one line and its quotes stay the trace's own. Returns
    // true when the text was longer than kMaxTextLength and was cut there.
    bool addEscaped(const char* text)
    {
        const size_t length = TextLength(text, kTextBufferSize);
        const size_t shown = length > kMaxTextLength ? kMaxTextLength : length;
        for (size_t i = 0; i < shown; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            add(c < 0x20 || c == '"' ? '?' : static_cast<char>(c));
        }
        return shown < length;
    }

    void addQuoted(const char* text)
    {
        add('"');
        const bool cut = addEscaped(text);
        add('"');
        if (cut)
            add(kTraceCut);
    }

    // A name the platform told, in UTF-8, whole: quoted as a host's text,
    // or kTraceUnknown when it could not be told.
    void addName(bool told, const char* name)
    {
        if (!told) {
            add(kTraceUnknown);
            return;
        }
        add('"');
        for (; *name != '\0'; ++name) {
            const unsigned char c = static_cast<unsigned char>(*name);
            add(c < 0x20 || c == '"' ? '?' : static_cast<char>(c));
        }
        add('"');
    }

    // A UTF-16 file name, for the debugger's notice: as a host's text, with
    // each character outside ASCII shown as '?' too.
    void addQuoted(const wchar_t* name)
    {
        add('"');
        int i = 0;
        for (; name[i] != L'\0' && i < kMaxTextLength; ++i) {
            const wchar_t c = name[i];
            add(c < 0x20 || c == L'"' || c >= 0x7f ? '?' : static_cast<char>(c));
        }
        add('"');
        if (name[i] != L'\0')
            add(kTraceCut);
    }

    // Ends the line; the texts below are then ready.
    void finish()
    {
        text_[length_++] = '\n';
        text_[length_] = '\0';
    }

    const char* forDebugger() const { return text_; }
    const char* forFile() const { return text_ + kPrefixLength; }

private:
    static constexpr int kPrefixLength = sizeof(kTraceDebuggerPrefix) - 1;
    static constexpr int kRoom = kTraceLineSize - 2;  // the newline and the NUL follow
    char text_[kTraceLineSize];
    int length_ = 0;
};

CONNECTOR_COLD void addEntryNames(TraceLine& line, unsigned missingEntries)
{
    const char* separator = "";
    for (int number = 1; number <= kEngineEntryCount; ++number) {
        if (missingEntries & (1u << (number - 1))) {
            line.add(separator);
            line.add(kEngineEntries[number - 1].name);
            separator = ", ";
        }
    }
}

CONNECTOR_COLD void addReason(TraceLine& line, const Refusal& refusal)
{
    const TraceReason& reason = *refusal.reason;
    line.add(reason.before);
    switch (reason.value) {
    case TraceValue::None:
        break;
    case TraceValue::Number:
        line.addNumber(refusal.number);
        break;
    case TraceValue::EntryName:
        line.add(refusal.entryName);
        break;
    case TraceValue::MissingEntries:
        addEntryNames(line, refusal.missingEntries);
        break;
    }
    line.add(reason.after);
}

// Operation(arguments) -> answer
CONNECTOR_COLD void addCall(TraceLine& line, const TraceCall& call)
{
    line.add(call.operation);
    line.add(kTraceArgumentsOpen);
    for (int i = 0; i < call.argumentCount; ++i) {
        if (i > 0)
            line.add(kTraceArgumentSeparator);
        const TraceArgument& argument = call.arguments[i];
        if (argument.kind == TraceArgument::Kind::Number)
            line.addNumber(argument.number);
        else if (argument.pointer == nullptr)
            line.add(kTraceNull);
        else if (argument.kind == TraceArgument::Kind::Handle)
            line.add(kTraceVessel);
        else
            line.addQuoted(static_cast<const char*>(argument.pointer));
    }
    line.add(kTraceAnswer);
    line.addNumber(call.answer);
}

// YYYY-MM-DDTHH:MM:SS.mmmZ
CONNECTOR_COLD void addTime(TraceLine& line, const TraceTime& time)
{
    line.addUnsigned(time.year, 4);
    line.add('-');
    line.addUnsigned(time.month, 2);
    line.add('-');
    line.addUnsigned(time.day, 2);
    line.add('T');
    line.addUnsigned(time.hour, 2);
    line.add(':');
    line.addUnsigned(time.minute, 2);
    line.add(':');
    line.addUnsigned(time.second, 2);
    line.add('.');
    line.addUnsigned(time.millisecond, 3);
    line.add('Z');
}

// The header's two lines (Trace.h).
CONNECTOR_COLD void makeHeader(TraceLine& first, TraceLine& second)
{
    char name[kTraceNameSize];
    first.add(kTraceHeader);
    if (FindOwnFile(name, sizeof name)) {
        // Unquoted, and marked when cut like any text.
        if (first.addEscaped(name))
            first.add(kTraceCut);
    } else {
        first.add(kTraceUnknown);
    }
    first.add(kTraceFlavour);
    first.finish();

    second.add(kTraceProcess);
    second.add(kTraceFieldCodePage);
    second.addUnsigned(AnsiCodePage());
    second.add(kTraceFieldBits);
    second.addUnsigned(sizeof(void*) * 8);
    second.add(kTraceFieldProcessId);
    second.addUnsigned(ProcessIdentifier());
    second.add(kTraceFieldStarted);
    TraceTime started;
    if (FindProcessStart(started))
        addTime(second, started);
    else
        second.add(kTraceUnknown);
    second.add(kTraceFieldProgram);
    second.addName(FindProgramFile(name, sizeof name), name);
    second.add(kTraceFieldFolder);
    second.addName(FindCurrentFolder(name, sizeof name), name);
    second.add(kTraceFieldLibrary);
    second.addName(FindOwnFileUtf8(name, sizeof name), name);
    second.finish();
}

// Whether the header reached the file or the debugger.
bool headerSent()
{
    return traceState.headerInFile || traceState.headerInDebugger;
}

// Appends the line, after the header when the file lacks it. False when the
// file could not be opened or written.
CONNECTOR_COLD bool appendToFile(const TraceLine& line, bool& headerWritten)
{
    headerWritten = false;
    std::FILE* file = OpenForAppending(traceState.fileName);
    if (file == nullptr)
        return false;
    bool written = true;
    if (!traceState.headerInFile) {
        TraceLine first, second;
        makeHeader(first, second);
        written = std::fputs(first.forFile(), file) >= 0 && std::fputs(second.forFile(), file) >= 0;
        headerWritten = written;
    }
    written = written && std::fputs(line.forFile(), file) >= 0;
    // Whatever the buffer still held is written now, or fails now.
    written = std::fclose(file) == 0 && written;
    headerWritten = headerWritten && written;
    return written;
}

// A trace file that cannot be opened or written is not tried again for the
// rest of the library's life: a host may make thousands of traced calls, and
// each would pay for another failed open. The debug flavour tells the
// debugger once and goes on writing to it; with nothing else to write to,
// the trace is then off.
CONNECTOR_COLD void giveUpFile(const FileNameChar* fileName)
{
    if (kTraceToDebugger) {
        TraceLine notice;
        notice.add("the trace file ");
        notice.addQuoted(fileName);
        notice.add(" cannot be opened or written: the trace goes to the debugger only");
        notice.finish();
        SendToDebugger(notice.forDebugger());
    } else {
        traceState.status = kTraceOff;
    }
    traceState.fileName[0] = 0;
}

// Hands the line to the debugger and to the file. False when it reached
// neither, which leaves everything as it was.
CONNECTOR_COLD bool deliver(const TraceLine& line)
{
    const bool headerWasSent = headerSent();
    bool delivered = false;
    if (kTraceToDebugger) {
        if (!traceState.headerInDebugger) {
            TraceLine first, second;
            makeHeader(first, second);
            SendToDebugger(first.forDebugger());
            SendToDebugger(second.forDebugger());
            traceState.headerInDebugger = 1;
        }
        SendToDebugger(line.forDebugger());
        delivered = true;
    }
    if (traceState.fileName[0] != 0) {
        bool headerWritten = false;
        if (appendToFile(line, headerWritten)) {
            delivered = true;
            if (headerWritten)
                traceState.headerInFile = 1;
        } else {
            giveUpFile(traceState.fileName);
        }
    }
    // The header counts once, wherever it went first.
    if (!headerWasSent && headerSent())
        traceState.linesWritten += kTraceHeaderLines;
    return delivered;
}

// Writes the finished line, or the last line once the cap is reached.
CONNECTOR_COLD void emit(TraceLine& line)
{
    if (traceState.stopped)
        return;
    line.finish();
    const int needed = headerSent() ? 1 : 1 + kTraceHeaderLines;
    if (traceState.linesWritten + needed > kMaxTraceLines) {
        TraceLine last;
        last.add(kTraceStoppedBefore);
        last.addNumber(kMaxTraceLines);
        last.add(kTraceStoppedAfter);
        last.finish();
        if (deliver(last))
            traceState.stopped = 1;
        return;
    }
    if (deliver(line))
        ++traceState.linesWritten;
    assert(traceState.linesWritten <= kMaxTraceLines);
}

}  // namespace

bool TraceWanted()
{
    if (traceState.status == kTraceUnread) {
#if defined(DYNAMICKELVARA_WITH_TRACE)
        // The name is made absolute now, once: a host that changes its
        // current directory later, as file dialogs do, keeps one trace.
        FileNameChar name[kTraceFileNameSize];
        traceState.fileName[0] = 0;
        if (ReadEnvironmentVariable(kTraceVariable, name, kTraceFileNameSize) &&
            !MakeAbsolutePath(name, traceState.fileName, kTraceFileNameSize))
            giveUpFile(name);
        const bool wanted = traceState.fileName[0] != 0 || kTraceToDebugger;
#else
        const bool wanted = false;
#endif
        traceState.status = wanted ? kTraceOn : kTraceOff;
    }
    return traceState.status == kTraceOn;
}

void TraceRefusal(const TraceCall& call, const Refusal& refusal)
{
    TraceLine line;
    addCall(line, call);
    line.add(kTraceRefused);
    addReason(line, refusal);
    emit(line);
}

void TracePath(const TraceCall& call, const char* path)
{
    TraceLine line;
    addCall(line, call);
    line.add(kTracePath);
    line.addQuoted(path);
    emit(line);
}

void TraceStored(const TraceCall& call, const char* directory)
{
    TraceLine line;
    addCall(line, call);
    line.add(kTraceStored);
    line.addQuoted(directory);
    emit(line);
}

// "; file <engine>" (Trace.h).
CONNECTOR_COLD void addEngineFile(TraceLine& line, ModuleHandle engine)
{
    line.add(kTraceEngineFile);
#if defined(DYNAMICKELVARA_WITH_TRACE)
    char name[kTraceNameSize];
    line.addName(FindModuleFile(engine, name, sizeof name), name);
#else
    // Programs built without the trace link no loader to ask.
    (void)engine;
    line.add(kTraceUnknown);
#endif
}

void TraceEngineFound(const TraceCall& call, unsigned missingEntries, ModuleHandle engine)
{
    TraceLine line;
    addCall(line, call);
    line.add(' ');
    if (missingEntries == 0)
        line.add(kTraceAllEntriesBound);
    else
        addReason(line, EntriesMissing(missingEntries));
    addEngineFile(line, engine);
    emit(line);
}

void TraceConnectionRefusal(const TraceCall& call, const Refusal& refusal, ModuleHandle engine)
{
    TraceLine line;
    addCall(line, call);
    line.add(kTraceRefused);
    addReason(line, refusal);
    if (engine != nullptr)
        addEngineFile(line, engine);
    emit(line);
}

}  // namespace connector
