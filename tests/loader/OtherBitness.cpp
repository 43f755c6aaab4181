// A DLL of the other bitness than the leg's, named like the library in the
// loader tests' Modules/F/: Windows refuses it with error 193, and the loader
// must say that it is a DLL of the other bitness, not that it is no DLL.
extern "C" __declspec(dllexport) int OtherBitness()
{
    return 0;
}
