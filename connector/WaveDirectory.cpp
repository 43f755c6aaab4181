// The default wave directory of the vessel and the paths composed with it.

#include "Connector.h"
#include "ConnectorLog.h"
#include "WaveDirectory.h"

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

}  // namespace

const char* DirectoryRefusal(const char* directory)
{
    if (directory == nullptr)
        return kLogDirectoryNull;
    if (!startsWithDirectoryPrefix(directory))
        return kLogDirectoryPrefixMissing;
    const size_t length = directoryLength(directory);
    if (length + (needsClosingBackslash(directory, length) ? 1 : 0) > kMaxTextLength)
        return kLogDirectoryTooLong;
    return nullptr;
}

int SetMyDefaultWaveDirectory(const char* directory)
{
    // A refused directory leaves the one in force as it was, so the candidate
    // is checked before anything is stored.
    if (const char* refusal = DirectoryRefusal(directory)) {
        WriteConnectorLog(refusal, "");
        return 0;
    }
    size_t length = directoryLength(directory);
    char* stored = connectorState.defaultDirectory;
    std::memcpy(stored, directory, length);
    if (needsClosingBackslash(directory, length))
        stored[length++] = '\\';
    stored[length] = '\0';
    connectorState.defaultDirectoryLength = static_cast<int>(length);
    connectorState.defaultDirectorySet = 1;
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
    const size_t room = kMaxTextLength - directoryLength;
    const size_t nameLength = ::strnlen(fileName, room + 1);
    if (nameLength > room) {
        path[0] = '\0';
        return false;
    }
    std::memcpy(path, connectorState.defaultDirectory, directoryLength);
    std::memcpy(path + directoryLength, fileName, nameLength + 1);
    return true;
}

}  // namespace connector
