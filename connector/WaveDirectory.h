// WaveDirectory.h - the text every default wave directory must start with.

#ifndef CONNECTOR_WAVEDIRECTORY_H
#define CONNECTOR_WAVEDIRECTORY_H

namespace connector {

// Relative to the host's current directory; each backslash is one character.
constexpr const char kDirectoryPrefix[] = "Sound\\_CustomVesselsSounds\\";
constexpr int kDirectoryPrefixLength = sizeof(kDirectoryPrefix) - 1;

}  // namespace connector

#endif

