// FakeModuleLookup.h - a fake engine module behind the connector's lookup
// seam. A test chooses whether the module is loaded and which of the
// fourteen entries it exports; the entries record their calls.

#ifndef TESTS_UNIT_FAKEMODULELOOKUP_H
#define TESTS_UNIT_FAKEMODULELOOKUP_H

#include "ModuleLookup.h"

#include <string>
#include <vector>

namespace fake {

struct Module {
    bool loaded = true;
    unsigned missingEntries = 0;  // bit n-1 set: entry n is not exported
    int soundId = 17;
    std::vector<int> calledEntries;  // in call order
    std::vector<std::string> lookups; // names asked for, in order
    std::string lastPath;
};

// The module the seam answers with; reset by each test.
extern Module module;

// The engine's names, written out independently of the connector's list.
extern const char* const kEntryNames[14];

// The address the fake module exports for entry index + 1.
connector::EntryAddress entryAddress(int index);

}  // namespace fake

#endif
