#pragma once
// Face landmarks per head key: eye centres and the mouth line in pixels of a 400-pixel-wide
// front orthographic view of the normalised head. The first eye is on the -X side.
#include <array>
#include <optional>
#include <string_view>

namespace zorv::fighter {

struct PixelPoint {
    double u, v;
};

struct FaceLandmarks {
    std::string_view key;
    PixelPoint eye1, eye2, mouth;
};

inline constexpr std::array<FaceLandmarks, 11> LM{{
    {"plato", {118, 144}, {278, 143}, {200, 319}},
    {"parmenides", {120, 154}, {290.5, 159.5}, {205, 356}},
    {"pythagoras", {126, 148}, {281, 148}, {200, 318}},
    {"heraclitus", {127.5, 125.5}, {275.75, 126}, {195, 290}},
    {"plato_athens", {126, 129}, {274, 129}, {205, 290}},
    {"socrates", {130, 174}, {286, 174}, {200, 343}},
    {"aristotle", {119, 143}, {275, 143}, {200, 322}},
    {"epicurus", {107, 162.7}, {271.6, 162.7}, {197, 366}},
    {"plotinus", {122.5, 156}, {270, 156}, {200, 345}},
    {"julian", {129, 178}, {287.5, 174}, {208, 350}},
    {"marcus", {124.1, 154.8}, {267.1, 153.7}, {200, 317.6}},
}};

// Metres per pixel of the landmark view and its origin.
inline constexpr double kLandmarkMetresPerPixel = 0.0005375;
inline double landmarkX(double u) { return (u - 200) * kLandmarkMetresPerPixel; }
inline double landmarkY(double v) { return 1.92 + (220 - v) * kLandmarkMetresPerPixel; }
inline double pixelU(double x) { return x / kLandmarkMetresPerPixel + 200; }
inline double pixelV(double y) { return 220 - (y - 1.92) / kLandmarkMetresPerPixel; }

inline std::optional<FaceLandmarks> landmarksFor(std::string_view key) {
    for (const FaceLandmarks& lm : LM) {
        if (lm.key == key) return lm;
    }
    return std::nullopt;
}

}  // namespace zorv::fighter
