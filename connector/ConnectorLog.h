// ConnectorLog.h - the connector's one diagnostic channel, "Kelvara_Log.txt"
// in the current directory. Its texts are in Texts.h.

#ifndef CONNECTOR_CONNECTORLOG_H
#define CONNECTOR_CONNECTORLOG_H

#include "Texts.h"

namespace connector {

// At most this many entries per loaded library, however often a host repeats
// a failing call.
constexpr int kMaxLogEntries = 101;

// Entries written so far by this loaded library; never reset.
extern int logEntryCount;

// Appends one entry: a line of hyphens, then the message and the detail, each
// on its own line when not null. Opens and closes the file each time; a file
// that cannot be opened or written drops the entry, and nothing is reported
// to the caller.
void WriteConnectorLog(const char* message, const char* detail);

}  // namespace connector

#endif
