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

}  // namespace

int SetMyDefaultWaveDirectory(const char* directory)
{
    if (directory == nullptr) {
        WriteConnectorLog(kLogDirectoryNull, "");
        return 0;
    }
    // A refused directory leaves the one in force as it was, so the candidate
    // is checked before anything is stored.
    if (!startsWithDirectoryPrefix(directory)) {
        WriteConnectorLog(kLogDirectoryPrefixMissing, "");
        return 0;
    }
    const size_t length = ::strnlen(directory, kTextBufferSize);
    const bool needsBackslash = length < kTextBufferSize && directory[length - 1] != '\\';
    if (length + (needsBackslash ? 1 : 0) > static_cast<size_t>(kMaxTextLength)) {
        WriteConnectorLog(kLogDirectoryTooLong, "");
        return 0;
    }

    char* stored = connectorState.defaultDirectory;
    std::memcpy(stored, directory, length);
    size_t storedLength = length;
    if (needsBackslash)
        stored[storedLength++] = '\\';
    stored[storedLength] = '\0';
    connectorState.defaultDirectoryLength = static_cast<int>(storedLength);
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
