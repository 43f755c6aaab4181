// TrivialEngine.h - what the trivial engine answers. Its entries do nothing
// but return these, so that a measurement counts the library and not the
// engine.

#ifndef BENCH_TRIVIALENGINE_H
#define BENCH_TRIVIALENGINE_H

constexpr int kTrivialAnswer = 1;   // every entry that takes a sound ID or a value
constexpr int kTrivialSoundId = 7;  // the sound-ID entry
constexpr float kTrivialVersion = 5.0f;

#endif
