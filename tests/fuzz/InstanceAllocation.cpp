// The library takes its instance from malloc() and gives it back through its
// own operator delete, which calls free() (boundary/RunTimeSupport.cpp). Here
// the library is linked into the fuzzer itself, without that file, so the
// delete is the sanitizer's, which would report every instance given back as
// a malloc/delete mismatch. That one check is off in this program; every
// other stays on.

extern "C" const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
}
