// An add-on's source file as Microsoft's compiler sees it: both public
// headers, every function of the loader used, at the warning level add-on
// projects commonly build with, warnings as errors. PROBE_WINDOWS_H puts
// <windows.h> before (1) or after (2) the loader, as add-ons do both; the
// build may define NO_STRICT or WIN32_LEAN_AND_MEAN. PROBE_COPY copies a
// vessel that holds a DynamicKelvaraLibrary, which must not compile.
#if PROBE_WINDOWS_H == 1
#include <windows.h>
#endif
#include "DynamicKelvara_Loader.h"
#if PROBE_WINDOWS_H == 2
#include <windows.h>
#endif

int ProbeLoad(void* vesselHandle)
{
    DynamicKelvaraLibrary library;
    DynamicKelvaraLibrary emptied = {};
    DynamicKelvaraUnload(&emptied);
    if (!DynamicKelvaraLoad(&library, "DynamicKelvara.dll"))
        return library.path[0];
    DynamicKelvara_DLL* sound = library.createInstance();
    const int soundId = sound != nullptr ? sound->ConnectToKelvaraDLL(vesselHandle) : -1;
    if (sound != nullptr)
        library.destroyInstance(sound);
    DynamicKelvaraUnload(&library);
    return soundId + DYNAMICKELVARA_VERSION_MAJOR;
}

// A vessel holds its library for as long as it lives; it can be moved, which
// empties the one moved from, and never copied.
struct ProbeVessel {
    DynamicKelvaraLibrary library;
    int soundId = -1;
};

int ProbeMove(void* vesselHandle)
{
    ProbeVessel vessel;
    if (!DynamicKelvaraLoad(&vessel.library))
        return -1;
    ProbeVessel moved(static_cast<ProbeVessel&&>(vessel));
#if defined(PROBE_COPY)
    ProbeVessel copied(moved);
    DynamicKelvaraUnload(&copied.library);
#endif
    DynamicKelvaraUnload(&moved.library);
    return vesselHandle != nullptr;
}
