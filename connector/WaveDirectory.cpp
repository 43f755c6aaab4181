// The default wave directory of the vessel and the paths composed with it.

#include "Connector.h"
#include "ConnectorLog.h"
#include "Trace.h"
#include "WaveDirectory.h"

#include <cassert>
#include <cstring>
#if !defined(_WIN32)
#include <string.h>  // strnlen
#endif

namespace connector {

std::size_t TextLength(const char* text, std::size_t limit)
{
#if defined(_WIN32)
    std::size_t length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return length;
#else
    return ::strnlen(text, limit);
#endif
}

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
    return TextLength(directory, kTextBufferSize);
}

bool needsClosingBackslash(const char* directory, size_t length)
{
    return directory[length - 1] != '\\';
}

constexpr const char* kOperation = OperationName(Operation::SetMyDefaultWaveDirectory);

// The rules a directory must keep, in the order checked (Connector.h: RULE),
// each with what the log says of a directory that broke it.
#define CONNECTOR_DIRECTORY_RULES(RULE, LOG)                                              \
    RULE(Given, directory != nullptr, kReasonDirectoryMissing, kNoArgument)               \
    LOG(kLogDirectoryNull)                                                                \
    RULE(Prefixed, startsWithDirectoryPrefix(directory), kReasonDirectoryPrefix, kNoArgument) \
    LOG(kLogDirectoryPrefixMissing)                                                       \
    RULE(Fits, fitsWithClosingBackslash(directory), kReasonDirectoryTooLong, kNoArgument) \
    LOG(kLogDirectoryTooLong)

#define CONNECTOR_NO_LOG(message)
#define CONNECTOR_DIRECTORY_WORDS(name, passes, reason, argument) {&reason,
#define CONNECTOR_DIRECTORY_LOG(message) message},

bool fitsWithClosingBackslash(const char* directory)
{
    const size_t length = directoryLength(directory);
    return length + (needsClosingBackslash(directory, length) ? 1 : 0) <= kMaxTextLength;
}

enum class DirectoryRule {
    CONNECTOR_DIRECTORY_RULES(CONNECTOR_RULE_ENUMERATOR, CONNECTOR_NO_LOG) Ok
};

// What the trace and the log say of each broken rule, in the rules' order.
struct DirectoryRuleWords {
    const TraceReason* traceReason;
    const char* logMessage;
};

constexpr DirectoryRuleWords kDirectoryRuleWords[] = {
    CONNECTOR_DIRECTORY_RULES(CONNECTOR_DIRECTORY_WORDS, CONNECTOR_DIRECTORY_LOG)};

DirectoryRule brokenRule(const char* directory)
{
    using Rule = DirectoryRule;
    CONNECTOR_DIRECTORY_RULES(CONNECTOR_RULE_CHECK, CONNECTOR_NO_LOG)
    return Rule::Ok;
}

const DirectoryRuleWords* wordsOfBrokenRule(const char* directory)
{
    const DirectoryRule broken = brokenRule(directory);
    return broken == DirectoryRule::Ok ? nullptr
                                       : &kDirectoryRuleWords[static_cast<size_t>(broken)];
}

}  // namespace

const char* DirectoryRefusal(const char* directory)
{
    const DirectoryRuleWords* broken = wordsOfBrokenRule(directory);
    return broken != nullptr ? broken->logMessage : nullptr;
}

int SetMyDefaultWaveDirectory(const char* directory)
{
    // A refused directory leaves the one in force as it was, so the candidate
    // is checked before anything is stored.
    if (const DirectoryRuleWords* broken = wordsOfBrokenRule(directory)) {
        WriteConnectorLog(broken->logMessage, "");
        if (Tracing())
            TraceRefusal(TracedCall(kOperation, 0, directory), Refused(*broken->traceReason));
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
    connectorState.composedHoldsDirectory = 0;
    if (Tracing())
        TraceStored(TracedCall(kOperation, 1, directory), stored);
    return 1;
}

bool ComposeWavePath(const char* fileName)
{
    char* path = connectorState.composedPath;
    if (fileName == nullptr) {
        path[0] = '\0';
        connectorState.composedHoldsDirectory = 0;
        return true;
    }
    // The name is used as given, even when it is absolute or already starts
    // with the directory. A path that does not fit names some other file, so
    // it is refused rather than cut short.
    const size_t directoryLength =
        connectorState.defaultDirectorySet
            ? static_cast<size_t>(connectorState.defaultDirectoryLength)
            : 0;
    assert(directoryLength ==
           (connectorState.defaultDirectorySet
                ? TextLength(connectorState.defaultDirectory, kTextBufferSize)
                : 0));
    const size_t room = kMaxTextLength - directoryLength;
    const size_t nameLength = TextLength(fileName, room + 1);
    if (nameLength > room) {
        path[0] = '\0';
        connectorState.composedHoldsDirectory = 0;
        return false;
    }
    assert(directoryLength + nameLength <= kMaxTextLength);
    // The directory stays in place from one load to the next.
    if (!connectorState.composedHoldsDirectory) {
        std::memcpy(path, connectorState.defaultDirectory, directoryLength);
        connectorState.composedHoldsDirectory = 1;
    }
    std::memcpy(path + directoryLength, fileName, nameLength + 1);
    return true;
}

}  // namespace connector
