// The engine's version, or a guess from the engine's configuration file when
// no connected engine can answer.

#include "Connector.h"

#include <cstdio>

namespace connector {

namespace {

constexpr float kProbedVersion = 3.0f;

}  // namespace

float GetKelvaraVersion()
{
    const GetVersionKelvara3Entry getVersion = connectorState.entries.GetVersionKelvara3;
    if (getVersion != nullptr)
        return getVersion();
    // Only whether the file opens counts; nothing is read from it.
    std::FILE* probe = std::fopen(kVersionProbeFile, "rb");
    if (probe == nullptr)
        return 0.0f;
    std::fclose(probe);
    return kProbedVersion;
}

}  // namespace connector
