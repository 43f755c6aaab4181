// The default wave directory of the vessel and the paths composed with it.

#include "Connector.h"
#include "ConnectorLog.h"
#include "Trace.h"
#include "WaveDirectory.h"

#include <cassert>
#include <cstring>
#include <string.h>  // strnlen

namespace connector {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Character by character, ASCII letters in either case: a forward slash does
// not stand for a backslash, and a shorter text never matches.
bool startsWithDirectoryPrefix(const char* text)
{
    for (int i = 0; i < kDirectoryPrefixLength; ++i) {
        if (asciiLower(text[i]) != asciiLower(kDirectoryPrefix[i]))
            return false;  // also stops at the text's NUL
    }
    return true;
}

// The directory's length when it is accepted; a text longer than any
// accepted directory measures kTextBufferSize.
size_t directoryLength(const char* directory)
{
    return ::strnlen(directory, kTextBufferSize);
}

bool needsClosingBackslash(const char* directory, size_t length)
{
    return directory[length - 1] != '\\';
}

constexpr const char kOperation[] = "SetMyDefaultWaveDirectory";

// A rule a directory must keep: what the log and the trace say when it does not.
struct DirectoryRule {
    const char* logMessage;
    const TraceReason& traceReason;
};

constexpr DirectoryRule kDirectoryGiven{kLogDirectoryNull, kReasonDirectoryMissing};
constexpr DirectoryRule kDirectoryPrefixed{kLogDirectoryPrefixMissing, kReasonDirectoryPrefix};
constexpr DirectoryRule kDirectoryFits{kLogDirectoryTooLong, kReasonDirectoryTooLong};

// The first rule the directory breaks, or null when it is accepted.
const DirectoryRule* brokenRule(const char* directory)
{
    if (directory == nullptr)
        return &kDirectoryGiven;
    if (!startsWithDirectoryPrefix(directory))
        return &kDirectoryPrefixed;
    const size_t length = directoryLength(directory);
    if (length + (needsClosingBackslash(directory, length) ? 1 : 0) > kMaxTextLength)
        return &kDirectoryFits;
    return nullptr;
}

}  // namespace

const char* DirectoryRefusal(const char* directory)
{
    const DirectoryRule* broken = brokenRule(directory);
    return broken != nullptr ? broken->logMessage : nullptr;
}

int SetMyDefaultWaveDirectory(const char* directory)
{
    // A refused directory leaves the one in force as it was, so the candidate
    // is checked before anything is stored.
    if (const DirectoryRule* broken = brokenRule(directory)) {
        WriteConnectorLog(broken->logMessage, "");
        if (Tracing())
            TraceRefusal(TracedCall(kOperation, 0, directory),
                         Refused(broken->traceReason));
        return 0;
    }
    size_t length = directoryLength(directory);
    char* stored = connectorState.defaultDirectory;
    std::memcpy(stored, directory, length);
    if (needsClosingBackslash(directory, length))
        stored[length++] = '\\';
    assert(length <= kMaxTextLength);
    stored[length] = '\0';
    connectorState.defaultDirectoryLength = static_cast<int>(length);
    connectorState.defaultDirectorySet = 1;
    if (Tracing())
        TraceStored(TracedCall(kOperation, 1, directory), stored);
    return 1;
}

bool ComposeWavePath(const char* fileName)
{
    char* path = connectorState.composedPath;
    if (fileName == nullptr) {
        path[0] = '\0';
        return true;
    }
    // The name is used as given, even when it is absolute or already starts
    // with the directory. A path that does not fit names some other file, so
    // it is refused rather than cut short.
    const size_t directoryLength =
        connectorState.defaultDirectorySet ? connectorState.defaultDirectoryLength : 0;
    assert(directoryLength ==
           (connectorState.defaultDirectorySet
                ? ::strnlen(connectorState.defaultDirectory, kTextBufferSize)
                : 0));
    const size_t room = kMaxTextLength - directoryLength;
    const size_t nameLength = ::strnlen(fileName, room + 1);
    if (nameLength > room) {
        path[0] = '\0';
        return false;
    }
    assert(directoryLength + nameLength <= kMaxTextLength);
    std::memcpy(path, connectorState.defaultDirectory, directoryLength);
    std::memcpy(path + directoryLength, fileName, nameLength + 1);
    return true;
}

}  // namespace connector
