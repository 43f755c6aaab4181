// ConnectorLog.h - the connector's one diagnostic channel, "Kelvara_Log.txt"
// in the current directory, and every message written to it.

#ifndef CONNECTOR_CONNECTORLOG_H
#define CONNECTOR_CONNECTORLOG_H

namespace connector {

constexpr const char kLogFileName[] = "Kelvara_Log.txt";

// At most this many entries per loaded library, however often a host repeats
// a failing call.
constexpr int kMaxLogEntries = 101;

// Connection failures.
constexpr const char kLogNullVesselHandle[] =
    "ERR01= Vessel->ConnectToKelvaraDLL: A vessel passed a NULL handle to this function";
constexpr const char kLogEngineNotLoaded[] =
    "ERR01= Vessel->ConnectToKelvaraDLL: Unable to connect to Kelvara - not installed or "
    "activated";
constexpr const char kLogRequiredEntryMissing[] =
    "ERR02= ConnectToKelvaraDLL (5.0 SDK): Unable to find routines. Missing or outdated Kelvara "
    "(<5.0?)";
constexpr const char kLogSoundIdEntryMissing[] =
    "ERR03= unable to connect to GetMyID, Older Kelvara.dll ?";
constexpr const char kLogThreeDEntryMissing[] =
    "ERR04= Error finding Kelvara 4.0 (3d) function. Reverting to Kelvara 3.5 function (2d).";

// Refused default directories.
constexpr const char kLogDirectoryNull[] = "SetMyDefaultWaveDirectory - No string";
constexpr const char kLogDirectoryPrefixMissing[] =
    "SetMyDefaultWaveDirectory - Missing 'Sound\\_CustomVesselsSounds\\' at start";
constexpr const char kLogDirectoryTooLong[] = "SetMyDefaultWaveDirectory - Directory too long";

// Entries written so far by this loaded library; never reset.
extern int logEntryCount;

// Appends one entry: a line of hyphens, then the message and the detail, each
// on its own line when not null. Opens and closes the file each time; a file
// that cannot be opened or written drops the entry, and nothing is reported
// to the caller.
void WriteConnectorLog(const char* message, const char* detail);

}  // namespace connector

#endif
