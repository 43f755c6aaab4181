// What the C++ run-time library would otherwise bring into the library.
//
// The library is linked by the C driver and carries no C++ run-time: a host
// may load and free it thousands of times in one session, and that run-time's
// start-up allocates at every load and gives nothing back at unload. The
// library needs only the few pieces below. They are its own, never exported
// and never seen by the host, whose own allocator stays untouched.

#include <cstddef>
#include <cstdlib>

// The instance has its own allocation (DynamicKelvara.h). The interface's
// deleting destructor, which no instance ever reaches, still names the global
// operator delete, so the library gives it one.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// Called only if a pure virtual operation were ever reached through a table
// under construction, which the library's code never does.
extern "C" void __cxa_pure_virtual()
{
    std::abort();
}
