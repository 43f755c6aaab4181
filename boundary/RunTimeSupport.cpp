// What the C++ run-time library and the start-up code would otherwise bring
// into the library.
//
// The library is linked by the C driver and carries no C++ run-time: a host
// may load and free it thousands of times in one session, and that run-time's
// start-up allocates at every load and gives nothing back at unload. The
// library needs only the few pieces below. They are its own, never exported
// and never seen by the host, whose own allocator stays untouched.

#include <cstdlib>

// Called only if a pure virtual operation were ever reached through a table
// under construction, which the library's code never does.
extern "C" void __cxa_pure_virtual()
{
    std::abort();
}

#if defined(_WIN32)
// The DLL's entry point, linked in place of the compiler's start-up code
// (cmake/DynamicKelvaraFlavours.cmake). Windows calls it at load, at unload
// and at every thread's start and end in the host; the library has nothing
// to set up or give back, so it only answers TRUE. msvcrt.dll initialises
// itself when it is loaded.
extern "C" int __stdcall DynamicKelvaraEntry(void*, unsigned long, void*)
{
    return 1;
}
#endif
