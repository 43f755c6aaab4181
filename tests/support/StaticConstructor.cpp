// An object file with a static constructor, which the libraries' link must
// refuse (cmake/CheckNoStaticInitialisers.cmake): test link.static_constructor_refused.

#include <cstdlib>

namespace {

struct Allocated {
    Allocated() : block(std::malloc(16)) {}
    void* block;
};

}  // namespace

Allocated allocatedAtLoad;
