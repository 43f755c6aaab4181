// ClassicAddOn - an add-on written against the interface the classic way: it
// calls CreateInstance and DestroyInstance directly, links against an import
// library, and Windows loads DynamicKelvara.dll for it from the host's program
// folder before the add-on runs. The same source is built twice: by clang-cl
// and lld-link against DynamicKelvara.lib (Microsoft's C++ ABI, no C run-time
// library), and by MinGW against libDynamicKelvara.dll.a.

#include "DynamicKelvara_DLL.h"

// Connects a vessel, sets `directory`, plays wave 1 and loads `wave` into it
// (the load last, so that the host finds its path in the engine's last call).
// Answers the sound ID, or the negative number of the step that went wrong.
extern "C" __declspec(dllexport) int ClassicAddOnRun(void* vessel, const char* directory,
                                                     const char* wave)
{
    DynamicKelvara_DLL* sound = CreateInstance();
    if (sound == nullptr)
        return -1;
    int answer = sound->ConnectToKelvaraDLL(vessel);
    if (answer < 0)
        answer = -2;
    else if (sound->SetMyDefaultWaveDirectory(directory) != 1)
        answer = -3;
    else if (sound->PlayVesselWave(answer, 1, 1, 255, 0) == 0)
        answer = -4;
    else if (sound->LoadVesselWave(answer, 1, wave, 1) == 0)
        answer = -5;
    DestroyInstance(sound);
    return answer;
}

// The table of operations of an instance this add-on gets: it lies in the
// copy of DynamicKelvara.dll that Windows bound the add-on's imports to, so
// the host can tell which copy that is.
extern "C" __declspec(dllexport) const void* ClassicAddOnInstanceTable()
{
    DynamicKelvara_DLL* sound = CreateInstance();
    const void* table = sound != nullptr ? *reinterpret_cast<const void* const*>(sound) : nullptr;
    DestroyInstance(sound);
    return table;
}
