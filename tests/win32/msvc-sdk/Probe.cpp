// An add-on's source file as Microsoft's compiler sees it: both public
// headers, every function of the loader used, at the warning level add-on
// projects commonly build with, warnings as errors.
#include "DynamicKelvara_Loader.h"

int ProbeLoad(void* vesselHandle)
{
    DynamicKelvaraLibrary library = {};
    if (!DynamicKelvaraLoad(&library, "DynamicKelvara.dll"))
        return library.path[0];
    DynamicKelvara_DLL* sound = library.createInstance();
    const int soundId = sound != nullptr ? sound->ConnectToKelvaraDLL(vesselHandle) : -1;
    if (sound != nullptr)
        library.destroyInstance(sound);
    DynamicKelvaraUnload(&library);
    return soundId + DYNAMICKELVARA_VERSION_MAJOR;
}
