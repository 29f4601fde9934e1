#pragma once
// How big the renderer draws: the drawing-buffer size from the canvas's displayed size, and the
// frame-time driven internal scale of the post-processing path. GL-free, so the rules are
// tested natively.

namespace zorv::render {

// What the page reports about the canvas and the window (CSS pixels).
struct Display {
    double clientWidth = 0, clientHeight = 0;  // the canvas's client size
    double innerWidth = 0, innerHeight = 0;    // the window's inner size
    double devicePixelRatio = 1;               // 0 or NaN when unknown
    bool phonePlaying = false;                 // phone layout while a fight is being played
};

struct PixelSize {
    int width = 2, height = 2;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The drawing buffer for `display`: device pixels capped at 1.5 per CSS pixel (1 on a phone
// while playing), 0.7 of that on low quality (0), never below 2 x 2.
PixelSize drawingBufferSize(const Display& display, int quality);

// Internal resolution scale of the post-processing path, driven by a frame-time average:
// a step down after a run of slow frames, a step up after a long run of fast ones.
class DynamicResolution {
public:
    static constexpr double kStallMs = 250;      // longer gaps (a hidden tab) are ignored
    static constexpr double kSlowMs = 22;
    static constexpr double kFastMs = 13.5;
    static constexpr int kSlowRun = 90;          // more than this many slow frames: step down
    static constexpr int kFastRun = 360;         // more than this many fast frames: step up
    static constexpr double kMinScale = 0.6;
    static constexpr double kStepDown = 0.15;
    static constexpr double kStepUp = 0.1;

    // Accounts for one frame that came `dtMs` after the previous one.
    void frame(double dtMs);

    double ema() const { return ema_; }
    double scale() const { return scale_; }
    int slow() const { return slow_; }
    int fast() const { return fast_; }

private:
    double ema_ = 0;
    bool averaging_ = false;
    int slow_ = 0;
    int fast_ = 0;
    double scale_ = 1;
};

// max(2, round(size * scale)): the internal size of one dimension.
int scaledSize(int size, double scale);

}  // namespace zorv::render
