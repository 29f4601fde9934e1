/*
 * Works out how many pixels the renderer draws: the canvas's drawing-buffer size from the
 * displayed size and device pixel ratio, and a post-processing scale that DynamicResolution::frame
 * moves from a smoothed frame time. scaledSize applies that scale to one dimension.
 */
#include "render/frame_sizing.h"

#include <algorithm>
#include <cmath>

namespace zorv::render {

namespace {

// Rounds to the nearest pixel. Anything at or below 2, and NaN (the comparison fails), becomes 2.
int pixels(double cssSize, double ratio) {
    const double size = std::round(cssSize * ratio);
    return size > 2 ? static_cast<int>(size) : 2;
}

}  // namespace

PixelSize drawingBufferSize(const Display& d, int quality) {
    const double dpr = d.devicePixelRatio > 0 ? d.devicePixelRatio : 1;  // false for NaN too
    const double cap = d.phonePlaying ? 1.0 : 1.5;
    const double ratio = std::min(dpr, cap) * (quality == 0 ? 0.7 : 1.0);
    double w = d.clientWidth, h = d.clientHeight;
    // On a phone while playing, the window's size is always used. Elsewhere it only replaces a
    // client size that is 0 or NaN.
    if (d.phonePlaying) {
        w = d.innerWidth;
        h = d.innerHeight;
    } else {
        if (!(w > 0)) w = d.innerWidth;
        if (!(h > 0)) h = d.innerHeight;
    }
    return {pixels(w, ratio), pixels(h, ratio)};
}

void DynamicResolution::frame(double dtMs) {
    // A gap of kStallMs or more, or NaN, leaves the average and the counters untouched.
    if (!(dtMs < kStallMs)) return;
    // The first counted frame seeds the average, so it does not climb up from 0.
    ema_ = averaging_ ? 0.94 * ema_ + 0.06 * dtMs : dtMs;
    averaging_ = true;
    if (ema_ > kSlowMs) {
        ++slow_;
        fast_ = 0;
    } else if (ema_ < kFastMs) {
        ++fast_;
        slow_ = 0;
    } else {
        slow_ = fast_ = 0;
    }
    if (slow_ > kSlowRun && scale_ > kMinScale) {
        scale_ = std::max(kMinScale, scale_ - kStepDown);
        slow_ = 0;
    }
    if (fast_ > kFastRun && scale_ < 1) {
        scale_ = std::min(1.0, scale_ + kStepUp);
        fast_ = 0;
    }
}

int scaledSize(int size, double scale) {
    const double s = std::round(size * scale);
    return s > 2 ? static_cast<int>(s) : 2;
}

}  // namespace zorv::render
