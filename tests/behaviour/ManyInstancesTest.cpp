// Many instances made and given back: each is a live, distinct object that
// serves at once, and none leaves memory behind. The sanitizer and valgrind
// runs check every block; on glibc the heap in use is compared here too.

#include "HostFixture.h"

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

size_t heapInUse()
{
#if defined(__GLIBC__)
    return ::mallinfo2().uordblks;
#else
    return 0;
#endif
}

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
}
