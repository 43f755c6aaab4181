// Limits.h - the limits of what hosts pass, each written once. The checks
// (Connector.h) and the texts that state them (Texts.h) are both made from
// these values.

#ifndef CONNECTOR_LIMITS_H
#define CONNECTOR_LIMITS_H

namespace connector {

// Both text buffers hold kMaxTextLength characters and the NUL.
constexpr int kTextBufferSize = 512;
constexpr int kMaxTextLength = kTextBufferSize - 1;

// The numbers hosts pass, each from its first to its last valid value.
constexpr int kFirstSoundId = 0;
constexpr int kLastSoundId = 59;
constexpr int kFirstWaveNumber = 1;
constexpr int kLastWaveNumber = 60;
constexpr int kFirstWaveType3d = 1;
constexpr int kLastWaveType3d = 7;
constexpr int kFirstOptionNumber = 1;
constexpr int kLastOptionNumber = 24;

// Tests on signed values: each is one unsigned comparison.
inline bool isSoundId(int soundId)
{
    return soundId >= kFirstSoundId && soundId <= kLastSoundId;
}

inline bool isWaveNumber(int waveNumber)
{
    return waveNumber >= kFirstWaveNumber && waveNumber <= kLastWaveNumber;
}

inline bool isWaveType3d(int waveType)
{
    return waveType >= kFirstWaveType3d && waveType <= kLastWaveType3d;
}

inline bool isOptionNumber(int option)
{
    return option >= kFirstOptionNumber && option <= kLastOptionNumber;
}

}  // namespace connector

#endif
