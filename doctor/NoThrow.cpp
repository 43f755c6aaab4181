// The C++ run-time's failure paths, for the statically linked Windows doctor,
// which is built without exceptions: where the standard library would throw
// (memory exhausted, a string grown past its largest size), the program can
// only end. The library's own versions end it the long way (an exception
// object, unwinding, the verbose terminate handler), and linking them pulls
// in the unwinder, its tables, a demangler and a second copy of the string
// classes: about 100 KB of the 400 KB a player's download may take. These
// end it at once, with one line on stderr and exit status 3, as abort()
// does. Only the Windows build links this file; elsewhere the C++ run-time
// is a shared library.

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void stop(const char* what)
{
    std::fputs("kelvara-doctor: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    stop("out of memory");
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

// What the standard library's headers call where they would throw.
namespace std {
void __throw_bad_alloc() { stop("out of memory"); }
void __throw_bad_array_new_length() { stop("out of memory"); }
void __throw_bad_function_call() { stop("internal error: an empty function was called"); }
void __throw_length_error(const char* what) { stop(what); }
void __throw_logic_error(const char* what) { stop(what); }
void __throw_out_of_range(const char* what) { stop(what); }
void __throw_out_of_range_fmt(const char* what, ...) { stop(what); }
}  // namespace std

// std::terminate's handler, which would otherwise demangle the type of an
// exception that can never be thrown here.
namespace __gnu_cxx {
void __verbose_terminate_handler() { stop("internal error"); }
}  // namespace __gnu_cxx

#if defined(__i386__) && !defined(__SEH__) && !defined(__USING_SJLJ_EXCEPTIONS__)
// The 32-bit run-time's string classes are built with exceptions: their
// tables name the personality routine, and their cleanups catch and
// rethrow. With nothing ever thrown (above), none of these runs: the
// personality routine is called only while an exception unwinds. Named
// here, they keep the unwinder, its thread support (winpthreads) and the
// exception-handling run-time out of the 32-bit doctor (about 65 KB); if one
// were ever called, the program would end as an uncaught exception ends it.
extern "C" {
int __gxx_personality_v0(int, int, unsigned long long, void*, void*) { stop("internal error"); }
void* __cxa_begin_catch(void*) noexcept { stop("internal error"); }
void __cxa_end_catch() { stop("internal error"); }
void __cxa_rethrow() { stop("internal error"); }
void _Unwind_Resume(void*) { stop("internal error"); }
}
#endif
