// Many instances made and given back: each is a live, distinct object that
// serves at once, and none leaves memory behind. The sanitizer and valgrind
// runs check every block; the heap in use is compared here too, on glibc as
// its allocator counts it, on Windows by walking every heap of the process
// (the C run-time's malloc takes its blocks from one of them).

#include "HostFixture.h"

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace {

#if defined(__GLIBC__)
constexpr bool kHeapMeasured = true;
size_t heapInUse()
{
    return ::mallinfo2().uordblks;
}
#elif defined(_WIN32)
constexpr bool kHeapMeasured = true;
// The bytes of every busy block in every heap of the process. Nothing is
// allocated while walking, so the walk does not count itself.
size_t heapInUse()
{
    HANDLE heaps[64];
    const DWORD count = ::GetProcessHeaps(64, heaps);
    if (count == 0 || count > 64) {
        ADD_FAILURE() << "GetProcessHeaps answered " << count;
        return 0;
    }
    size_t inUse = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!::HeapLock(heaps[i])) {
            ADD_FAILURE() << "HeapLock failed: " << ::GetLastError();
            continue;
        }
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                inUse += entry.cbData;
        }
        const DWORD walkEnd = ::GetLastError();
        ::HeapUnlock(heaps[i]);
        if (walkEnd != ERROR_NO_MORE_ITEMS)
            ADD_FAILURE() << "HeapWalk stopped with error " << walkEnd;
    }
    return inUse;
}
#else
constexpr bool kHeapMeasured = false;
size_t heapInUse()
{
    return 0;
}
#endif

}  // namespace

using ManyInstances = HostTest;

TEST_F(ManyInstances, MadeAndGivenBackLeaveNothingBehind)
{
    connectTo("full");
    const auto create = createInstance();
    const auto destroy = destroyInstance();

    constexpr int kRounds = 100;
    constexpr size_t kLiveAtOnce = 100;
    std::vector<DynamicKelvara_DLL*> live;
    live.reserve(kLiveAtOnce);
    int wrongAnswers = 0;
    int duplicates = 0;

    size_t heapBefore = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Measured after the first round, which fills the allocator's
        // per-thread caches: blocks held there count as in use.
        if (round == 1)
            heapBefore = heapInUse();
        for (size_t i = 0; i < kLiveAtOnce; ++i) {
            DynamicKelvara_DLL* instance = create();
            if (instance == nullptr)
                break;
            for (DynamicKelvara_DLL* other : live)
                duplicates += other == instance;
            // Every instance serves the one connection at once.
            wrongAnswers += instance->StopVesselWave(round % 60, 1) != standInDefaultResult(4);
            live.push_back(instance);
        }
        // Given back in the order made, and every other one first, so freed
        // blocks are reused out of order.
        for (size_t i = 1; i < live.size(); i += 2)
            destroy(live[i]);
        for (size_t i = 0; i < live.size(); i += 2)
            destroy(live[i]);
        ASSERT_EQ(live.size(), kLiveAtOnce);
        live.clear();
    }
    EXPECT_EQ(heapInUse(), heapBefore);
    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(engineCalls(), 1 + kRounds * static_cast<int>(kLiveAtOnce));
    if (!kHeapMeasured)
        GTEST_SKIP() << "the heap in use is measured on glibc and on Windows only";
}
