// A fight step must not touch the heap once the match is running: the measurement sandboxes
// run hundreds of thousands of steps, and lockstep runs them every frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sim/fight_game.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global allocation functions of the test program to count allocations. GCC cannot
// see that new and delete are replaced together here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zorv {
namespace {

TEST(StepAllocation, FightStepsDoNotAllocate) {
    FightGame game([](const GameEvent&) {}, 3);
    game.cinematics = false;
    game.start("cpu");
    InputRecord p1;
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            p1.x = (i / 40) % 3 - 1.0;
            p1.y = (i % 90) < 20 ? -1 : 0;
            p1.z = (i % 70) < 10 ? 1 : 0;
            p1.actions.clear();
            if (i % 13 == 0) p1.add(Action::rp);
            game.step(p1, InputRecord{});
        }
    };
    run(60);  // warm-up
    counting = true;
    run(600);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(game.phase, "fight");
}

}  // namespace
}  // namespace zorv
