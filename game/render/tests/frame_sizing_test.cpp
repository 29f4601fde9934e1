// Drawing-buffer sizing and the frame-time driven internal scale of the post-processing path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/frame_sizing.h"

namespace zorv::render {
namespace {

// Display holds the canvas size, the window size, the pixel ratio and the phone-while-playing
// flag. The ratio is capped at 1.5, or at 1 on a phone, and low quality multiplies it by 0.7. A
// zero canvas falls back to the window, and a NaN or zero ratio counts as 1.
TEST(FrameSizing, DrawingBufferFollowsDisplayQualityAndPhoneRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Display display;
        int quality;
        PixelSize expected;
    } cases[] = {
        {"desktop 1x", {960, 540, 1000, 600, 1, false}, 1, {960, 540}},
        {"hi-dpi capped at 1.5", {960, 540, 1000, 600, 2, false}, 1, {1440, 810}},
        {"1.25 kept", {800, 600, 800, 600, 1.25, false}, 1, {1000, 750}},
        {"low quality 0.7", {1000, 500, 1000, 500, 2, false}, 0, {1050, 525}},
        {"phone while playing: inner size, cap 1", {300, 200, 844, 390, 3, true}, 1, {844, 390}},
        {"phone, low quality", {300, 200, 844, 390, 3, true}, 0, {591, 273}},
        {"unlaid-out canvas: window size", {0, 0, 640, 480, 1, false}, 1, {640, 480}},
        {"unknown pixel ratio counts as 1", {640, 480, 0, 0, nan, false}, 1, {640, 480}},
        {"zero pixel ratio counts as 1", {640, 480, 0, 0, 0, false}, 1, {640, 480}},
        {"never below 2 x 2", {1, 0, 0, 0, 1, false}, 0, {2, 2}},
    };
    for (const auto& c : cases) {
        // Worked: on a phone at low quality, 844 x 0.7 = 590.8 rounds to 591, and 390 x 0.7 = 273.
        EXPECT_EQ(drawingBufferSize(c.display, c.quality), c.expected) << c.name;
    }
}

TEST(FrameSizing, ScaledSizeRoundsAndFloorsAtTwo) {
    EXPECT_EQ(scaledSize(1000, 0.85), 850);
    EXPECT_EQ(scaledSize(333, 0.6), 200);  // 199.8
    // 3 x 0.6 = 1.8 rounds to 2, which is also the floor.
    EXPECT_EQ(scaledSize(3, 0.6), 2);
}

TEST(DynamicResolution, AverageStartsAtTheFirstFrameAndIgnoresStalls) {
    DynamicResolution d;
    d.frame(16.7);
    EXPECT_DOUBLE_EQ(d.ema(), 16.7);
    d.frame(30);
    // The first counted frame seeds the average, and later frames weigh 0.06, so 16.7 followed by
    // 30 gives 17.498.
    EXPECT_DOUBLE_EQ(d.ema(), 0.94 * 16.7 + 0.06 * 30);
    const double before = d.ema();
    d.frame(250);   // a hidden tab
    d.frame(5000);
    EXPECT_DOUBLE_EQ(d.ema(), before);
    // A stall before the first counted frame does not seed the average either.
    DynamicResolution fresh;
    fresh.frame(400);
    fresh.frame(20);
    EXPECT_DOUBLE_EQ(fresh.ema(), 20);
}

// Runs n frames of dt ms.
void run(DynamicResolution& d, int n, double dt) {
    for (int k = 0; k < n; ++k) d.frame(dt);
}

// After the 91st slow frame in a row, the scale drops by 0.15 and the count clears: 1 → 0.85 →
// 0.7, then 0.55 is held at 0.6.
TEST(DynamicResolution, StepsDownAfterMoreThanNinetySlowFramesNotBelowSixTenths) {
    DynamicResolution d;
    run(d, 90, 40);  // the average starts slow at once
    EXPECT_DOUBLE_EQ(d.scale(), 1);
    EXPECT_EQ(d.slow(), 90);
    d.frame(40);  // the 91st
    EXPECT_NEAR(d.scale(), 0.85, 1e-12);
    EXPECT_EQ(d.slow(), 0);
    run(d, 91, 40);
    EXPECT_NEAR(d.scale(), 0.7, 1e-12);
    run(d, 91, 40);
    EXPECT_NEAR(d.scale(), 0.6, 1e-12);  // 0.55 clamped
    run(d, 500, 40);
    EXPECT_NEAR(d.scale(), 0.6, 1e-12);
}

// On the 361st frame in a row with the average below 13.5 ms, the scale rises by 0.1: 0.85 → 0.95,
// then 1.05 is held at 1.
TEST(DynamicResolution, StepsUpAfterMoreThan360FastFrames) {
    DynamicResolution d;
    run(d, 92, 40);
    ASSERT_NEAR(d.scale(), 0.85, 1e-12);
    run(d, 60, 8);  // the average falls below 13.5 within these
    ASSERT_GT(d.fast(), 0);
    ASSERT_EQ(d.slow(), 0);
    // This tops the fast run up to exactly 360, one frame short of a step.
    run(d, 360 - d.fast(), 8);
    EXPECT_NEAR(d.scale(), 0.85, 1e-12);
    d.frame(8);  // the 361st
    EXPECT_NEAR(d.scale(), 0.95, 1e-12);
    run(d, 361, 8);
    EXPECT_DOUBLE_EQ(d.scale(), 1);  // 1.05 clamped
}

// An average between 13.5 and 22 ms clears both the slow and the fast counts, and the scale stays
// at 1.
TEST(DynamicResolution, FramesBetweenTheThresholdsResetBothRuns) {
    DynamicResolution d;
    run(d, 50, 40);
    EXPECT_EQ(d.slow(), 50);
    // Pull the average into 13.5..22: the slow run restarts from zero.
    while (d.ema() > 22) d.frame(16);
    EXPECT_EQ(d.slow(), 0);
    d.frame(16);
    EXPECT_EQ(d.slow(), 0);
    EXPECT_EQ(d.fast(), 0);
    EXPECT_DOUBLE_EQ(d.scale(), 1);
}

}  // namespace
}  // namespace zorv::render
