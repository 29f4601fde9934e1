/*
 * Checks that Mulberry32 reproduces fixed four-value output sequences for several seeds, and that
 * copying its state through state() and setState() lets a second generator continue the first
 * one's sequence.
 */
#include <gtest/gtest.h>

#include "sim/random.h"

namespace zorv {
namespace {

// Reference sequences from an independent JavaScript implementation of Mulberry32.
TEST(Mulberry32, MatchesReferenceSequences) {
    struct Case {
        std::uint32_t seed;
        double expected[4];
    };
    const Case cases[] = {
        {0u, {0.26642920868471265, 0.00032974570058286190, 0.22327202744781971, 0.14620214793831110}},
        {1u, {0.62707394058816135, 0.0027357211802154779, 0.52744703995995224, 0.98105096747167408}},
        {123456789u, {0.25779074383899570, 0.97077211155556142, 0.78532801428809762, 0.20616457983851433}},
        {4294967295u, {0.89642261411063373, 0.18947825673967600, 0.71565267816185951, 0.94405990932136774}},
    };
    for (const Case& c : cases) {
        Mulberry32 random(c.seed);
        // EXPECT_EQ compares doubles exactly, so every draw must match bit for bit, including for
        // seed 0 and the largest 32-bit seed.
        for (double expected : c.expected) EXPECT_EQ(random(), expected) << "seed " << c.seed;
    }
}

TEST(Mulberry32, StateCanBeCopiedToContinueTheSequence) {
    Mulberry32 a(42);
    for (int i = 0; i < 1000; ++i) a();
    // Whatever a default-constructed generator starts from is irrelevant, because setState
    // overwrites it before any draw.
    Mulberry32 b;
    b.setState(a.state());
    // The 1000 draws on a before copying show that the copied state carries the whole position in
    // the sequence, not just the seed.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a(), b());
}

}  // namespace
}  // namespace zorv
