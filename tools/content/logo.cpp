// The ZORVANE wordmark and the publisher's mark, drawn from our own stroke capitals as distance
// fields: gilt letters with a bevel, a dark rim, and ruled lines.
#include <cmath>
#include <map>
#include <vector>

#include "encode.h"
#include "models.h"
#include "sdf.h"

namespace content {

namespace {

// A capsule from (x0,y0) to (x1,y1) whose width runs linearly from w0 to w1. layout scales all six
// values by the cap height and flips y, turning glyph units into pixels.
struct Stroke {
    double x0, y0, x1, y1, w0, w1;  // glyph units: cap height 1, baseline 0
};

// advance is the distance to the next glyph's origin in glyph units; layout adds the letter
// spacing on top of it.
struct Glyph {
    double advance;
    std::vector<Stroke> strokes;
};

// Stroke widths in glyph units. At cap 104, a thick stem is about 16.6 pixels wide and a thin bar
// about 6.2.
constexpr double kThick = 0.16, kThin = 0.06, kSerif = 0.05;

void line(Glyph& g, double x0, double y0, double x1, double y1, double w) { g.strokes.push_back({x0, y0, x1, y1, w, w}); }
// A horizontal hairline of half-length `half`, centred on (x, y).
void serif(Glyph& g, double x, double y, double half) { line(g, x - half, y, x + half, y, kSerif); }
// An elliptical arc from angle a0 to a1 (radians, counter-clockwise), its width swelling on the
// sides the way a broad pen lays it down.
void arc(Glyph& g, double cx, double cy, double rx, double ry, double a0, double a1, double thick, double thin) {
    // The arc is drawn as 28 straight capsules. Each chord's end widths come from w at its end
    // angles, so neighbouring pieces meet at equal widths. w is thickest where t is 0.25 or 0.25 +
    // π, and thinnest a quarter turn away. The 1.5 power narrows the thick zones.
    const int n = 28;
    for (int k = 0; k < n; ++k) {
        const double t0 = a0 + (a1 - a0) * k / n, t1 = a0 + (a1 - a0) * (k + 1) / n;
        auto w = [&](double t) { return thin + (thick - thin) * std::pow(std::abs(std::cos(t - 0.25)), 1.5); };
        g.strokes.push_back({cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1), cy + ry * std::sin(t1), w(t0), w(t1)});
    }
}

// The table is built once, on the first call, by the lambda initialising a function-local static.
// It holds only the capitals defined here and the space. layout's at() throws std::out_of_range
// for any other character.
const std::map<char, Glyph>& alphabet() {
    static const std::map<char, Glyph> glyphs = [] {
        std::map<char, Glyph> a;
        Glyph z{0.78, {}};
        // Thin top and bottom bars are joined by the thick diagonal. Short upright hairlines hang
        // down from the top-left and rise from the bottom-right.
        line(z, 0.04, 0.97, 0.72, 0.97, kThin), line(z, 0.72, 0.97, 0.06, 0.03, kThick), line(z, 0.04, 0.03, 0.74, 0.03, kThin);
        line(z, 0.04, 0.97, 0.04, 0.82, kSerif), line(z, 0.74, 0.03, 0.74, 0.2, kSerif);
        a['Z'] = z;
        Glyph o{0.98, {}};
        arc(o, 0.49, 0.5, 0.41, 0.47, 0, 2 * M_PI, kThick, kThin);
        a['O'] = o;
        Glyph r{0.86, {}};
        line(r, 0.1, 0.03, 0.1, 0.97, kThick), line(r, 0.1, 0.97, 0.42, 0.97, kThin), line(r, 0.1, 0.5, 0.42, 0.5, kThin);
        // A half-ellipse from -π/2 to π/2 centred at height 0.735 spans about 0.5 to 0.97. Its
        // ends meet the middle and top bars at x 0.42.
        arc(r, 0.42, 0.735, 0.22, 0.235, -M_PI / 2, M_PI / 2, kThick * 0.9, kThin);
        line(r, 0.36, 0.5, 0.76, 0.03, kThick * 0.9);
        serif(r, 0.1, 0.03, 0.11), serif(r, 0.1, 0.97, 0.08), serif(r, 0.78, 0.03, 0.08);
        a['R'] = r;
        Glyph v{0.9, {}};
        line(v, 0.04, 0.97, 0.45, 0.02, kThick), line(v, 0.45, 0.02, 0.86, 0.97, kThin);
        serif(v, 0.04, 0.97, 0.09), serif(v, 0.86, 0.97, 0.08);
        a['V'] = v;
        Glyph aa{0.9, {}};
        line(aa, 0.04, 0.03, 0.45, 0.98, kThin), line(aa, 0.45, 0.98, 0.86, 0.03, kThick), line(aa, 0.2, 0.35, 0.7, 0.35, kThin);
        serif(aa, 0.04, 0.03, 0.08), serif(aa, 0.86, 0.03, 0.09);
        a['A'] = aa;
        Glyph n{0.92, {}};
        line(n, 0.08, 0.03, 0.08, 0.97, kThin), line(n, 0.08, 0.97, 0.82, 0.03, kThick), line(n, 0.82, 0.03, 0.82, 0.97, kThin);
        serif(n, 0.08, 0.03, 0.08), serif(n, 0.82, 0.97, 0.08), serif(n, 0.04, 0.97, 0.05);
        a['N'] = n;
        Glyph e{0.74, {}};
        line(e, 0.1, 0.03, 0.1, 0.97, kThick), line(e, 0.1, 0.97, 0.64, 0.97, kThin), line(e, 0.1, 0.5, 0.52, 0.5, kThin);
        line(e, 0.1, 0.03, 0.66, 0.03, kThin), line(e, 0.64, 0.97, 0.64, 0.82, kSerif), line(e, 0.66, 0.03, 0.66, 0.2, kSerif);
        serif(e, 0.1, 0.03, 0.08), serif(e, 0.1, 0.97, 0.08);
        a['E'] = e;
        Glyph s{0.7, {}};
        // The upper arc runs counter-clockwise from 0.35 rad round to 1.5π. The lower one has a1 <
        // a0, so it sweeps clockwise from π/2 down to -π + 0.35.
        arc(s, 0.36, 0.745, 0.27, 0.225, 0.35, 1.5 * M_PI, kThick * 0.95, kThin);
        arc(s, 0.34, 0.265, 0.29, 0.245, M_PI / 2, -M_PI + 0.35, kThick * 0.95, kThin);
        a['S'] = s;
        Glyph t{0.78, {}};
        line(t, 0.04, 0.97, 0.74, 0.97, kThin), line(t, 0.39, 0.97, 0.39, 0.03, kThick), serif(t, 0.39, 0.03, 0.1);
        line(t, 0.04, 0.97, 0.04, 0.84, kSerif), line(t, 0.74, 0.97, 0.74, 0.84, kSerif);
        a['T'] = t;
        Glyph i{0.36, {}};
        line(i, 0.18, 0.03, 0.18, 0.97, kThick), serif(i, 0.18, 0.03, 0.1), serif(i, 0.18, 0.97, 0.1);
        a['I'] = i;
        Glyph c{0.88, {}};
        // This is the O's ellipse with 0.55 rad left open either side of angle 0, which makes the
        // opening on the right.
        arc(c, 0.49, 0.5, 0.41, 0.47, 0.55, 2 * M_PI - 0.55, kThick, kThin);
        a['C'] = c;
        // The space has no strokes, only an advance.
        a[' '] = Glyph{0.45, {}};
        return a;
    }();
    return glyphs;
}

struct Placed {
    Stroke s;  // in pixels
};

// Lays a line of capitals out in pixels: cap height `cap`, baseline at y, starting at x, with
// extra letter spacing. Returns the width used.
double layout(const std::string& text, double x, double baseline, double cap, double spacing, std::vector<Stroke>& out) {
    const double start = x;
    for (char ch : text) {
        const Glyph& g = alphabet().at(ch);
        for (const Stroke& s : g.strokes) {
            // Glyph y grows upward while pixel y grows downward, hence baseline - y · cap.
            out.push_back({x + s.x0 * cap, baseline - s.y0 * cap, x + s.x1 * cap, baseline - s.y1 * cap, s.w0 * cap, s.w1 * cap});
        }
        x += g.advance * cap + spacing;
    }
    // The spacing after the last letter is left out. For example, for the wordmark at cap 104 and
    // spacing 20, the advances sum to 6.08, giving 6.08 · 104 + 6 · 20 = 752.32 pixels.
    return x - spacing - start;
}

double textWidth(const std::string& text, double cap, double spacing) {
    std::vector<Stroke> scratch;
    // The text is laid out at the origin into a scratch vector, only to measure it.
    return layout(text, 0, 0, cap, spacing, scratch);
}

// Returns the signed distance to the nearest stroke (negative inside), or 1e9 if no stroke is in
// reach.
double distance(const std::vector<Stroke>& strokes, double x, double y) {
    double d = 1e9;
    for (const Stroke& s : strokes) {
        const double half0 = s.w0 / 2, half1 = s.w1 / 2;
        // Bounding test first: most strokes are far away.
        const double pad = std::max(half0, half1) + 4;
        // A stroke whose surface is within 4 pixels of the point always passes this box test, so
        // distances up to 4 pixels are exact. Farther values may be overstated. gild only uses d
        // up to rim + 1.5 plus the 0.75 bevel offset, which stays inside that range.
        if (x < std::min(s.x0, s.x1) - pad || x > std::max(s.x0, s.x1) + pad || y < std::min(s.y0, s.y1) - pad ||
            y > std::max(s.y0, s.y1) + pad)
            continue;
        // z is 0, so the 3D capsule distance measures in the image plane, with end radii half0 and
        // half1.
        d = std::min(d, sdCapsule({x, y, 0}, {s.x0, s.y0, 0}, {s.x1, s.y1, 0}, half0, half1));
    }
    return d;
}

// Premultiplied RGBA in doubles, starting fully transparent. over does no bounds check, so callers
// must keep x and y on the canvas.
struct Canvas {
    int w, h;
    std::vector<double> rgba;  // premultiplied
    Canvas(int width, int height) : w(width), h(height), rgba(std::size_t(width) * height * 4, 0) {}
    void over(int x, int y, RGB c, double a) {
        double* p = &rgba[(std::size_t(y) * w + x) * 4];
        // Porter-Duff "over": the new colour is weighted by its coverage a, and what lies beneath
        // keeps 1 - a. The RGB's components are read as three consecutive doubles starting at x.
        for (int k = 0; k < 3; ++k) p[k] = (&c.x)[k] * a + p[k] * (1 - a);
        p[3] = a + p[3] * (1 - a);
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out(rgba.size());
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const double a = rgba[i + 3];
            // Un-premultiplies, clamps to 0..1 and rounds to 8 bits. Fully transparent pixels come
            // out black with alpha 0.
            for (int k = 0; k < 3; ++k) out[i + k] = std::uint8_t(clampd(a > 0 ? rgba[i + k] / a : 0, 0, 1) * 255 + 0.5);
            out[i + 3] = std::uint8_t(clampd(a, 0, 1) * 255 + 0.5);
        }
        return out;
    }
};

// Gilt letters: a vertical gold gradient, a bevel lit from the upper left, a dark rim.
void gild(Canvas& c, const std::vector<Stroke>& strokes, double top, double bottom, double rim, double bevel) {
    // Every pixel centre is tested, so the cost is the canvas area times the stroke count, with up
    // to five distance lookups for pixels near a letter.
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double d = distance(strokes, px, py);
            // Pixels beyond the rim's fade are skipped before the four extra bevel lookups.
            if (d > rim + 1.5) continue;
            // The rim is fully opaque up to d = rim - 0.5 and gone by rim + 0.5. It is painted
            // before the body, so the body covers it inside the letter and only an outer band
            // stays dark.
            const double rimA = clampd(rim + 0.5 - d, 0, 1);
            if (rimA > 0) c.over(x, y, rgb(0x2b1e0b), rimA * 0.9);
            // This gives a one-pixel anti-aliased edge: full coverage at d ≤ -0.5, half at d = 0.
            const double a = clampd(0.5 - d, 0, 1);
            if (a <= 0) continue;
            // The colour runs from the light stop at the top through the middle stop at half
            // height to the dark stop at the bottom.
            const double t = clampd((py - top) / (bottom - top), 0, 1);
            RGB gold = t < 0.5 ? mix(rgb(0xf6e6b8), rgb(0xd6b777), t / 0.5) : mix(rgb(0xd6b777), rgb(0x8c6a2f), (t - 0.5) / 0.5);
            // The bevel: near the edge the surface tilts; light comes from the upper left.
            const double gx = distance(strokes, px + 0.75, py) - distance(strokes, px - 0.75, py);
            // Central differences over 1.5 pixels. (gx, gy) points outward, toward increasing
            // distance.
            const double gy = distance(strokes, px, py + 0.75) - distance(strokes, px, py - 0.75);
            // For example, with bevel 7, d = -3.5 gives 0.5.
            const double edge = clampd(1 + d / bevel, 0, 1);  // 1 at the rim, 0 deep inside
            // This equals 0.6·gx + 0.8·gy over |g|, the cosine between the outward direction and
            // (0.6, 0.8) in pixel coordinates, so it ranges from -1 to 1.
            const double lit = (-gx * -0.6 + -gy * -0.8) / std::max(1e-6, std::hypot(gx, gy));
            // Brightness changes by at most ±35% at the edge and not at all deep inside. Channels
            // pushed above 1 are clamped later in bytes().
            gold = gold * (1 + 0.35 * edge * lit);
            c.over(x, y, gold, a);
        }
    }
}

void rule(Canvas& c, double x0, double x1, double y, double thick, RGB colour, double alpha) {
    // Coverage thick/2 + 0.5 - |row centre - y| gives a line thick pixels wide with soft top and
    // bottom rows. Pixels off the canvas are skipped.
    for (int yy = int(y - thick - 1); yy <= int(y + thick + 1); ++yy) {
        for (int x = int(x0); x < int(x1); ++x) {
            if (x < 0 || yy < 0 || x >= c.w || yy >= c.h) continue;
            // Alpha ramps from 0 at each end to full over 60 pixels. For example, on a rule from
            // 60 to 860, x = 90 gets half.
            const double fade = std::min(1.0, std::min(x - x0, x1 - x) / 60.0);  // tapering ends
            const double a = clampd(thick / 2 + 0.5 - std::abs(yy + 0.5 - y), 0, 1) * alpha * fade;
            if (a > 0) c.over(x, yy, colour, a);
        }
    }
}

}  // namespace

// The file names are fixed and written into dir. On each canvas the rules go down before gild, so
// any letter that crosses a rule covers it.
void makeLogos(const std::string& dir) {
    {
        // The game's wordmark, 920 x 220, transparent.
        Canvas c(920, 220);
        const double cap = 104, spacing = 20;
        std::vector<Stroke> strokes;
        const double width = textWidth("ZORVANE", cap, spacing);
        // The laid-out width of 752.32 centres the text at x = (920 - 752.32) / 2 = 83.84. The
        // caps span y 58 to 162, which leaves the rules at 36/44 above and 176/184 below clear of
        // the letters.
        layout("ZORVANE", (c.w - width) / 2, 162, cap, spacing, strokes);
        rule(c, 60, 860, 36, 2, rgb(0xd6b777), 0.85);
        rule(c, 60, 860, 44, 1, rgb(0xd6b777), 0.45);
        rule(c, 60, 860, 184, 2, rgb(0xd6b777), 0.85);
        rule(c, 60, 860, 176, 1, rgb(0xd6b777), 0.45);
        // top and bottom are the cap line and the baseline, so the gold gradient spans exactly one
        // letter height.
        gild(c, strokes, 162 - cap, 162, 2.2, 7);
        writeFile(dir + "/logo.webp", encodeWebp(c.bytes(), c.w, c.h, 92));
    }
    {
        // The publisher: a colonnade (a stoa) over its name, 640 x 300.
        Canvas c(640, 300);
        std::vector<Stroke> emblem;
        const double cx = 320;
        // Pediment, architrave, four columns, stylobate.
        emblem.push_back({cx - 78, 58, cx, 22, 6, 6});
        // The two slanted strokes of the pediment meet at the apex (cx, 22).
        emblem.push_back({cx, 22, cx + 78, 58, 6, 6});
        emblem.push_back({cx - 82, 62, cx + 82, 62, 7, 7});
        for (int k = 0; k < 4; ++k) {
            // The columns stand at cx - 57, -19, +19 and +57, 38 pixels apart and symmetric about
            // cx. Each has short bars at top and foot.
            const double x = cx - 57 + k * 38;
            emblem.push_back({x, 70, x, 118, 12, 12});
            emblem.push_back({x - 9, 70, x + 9, 70, 4, 4});
            emblem.push_back({x - 9, 118, x + 9, 118, 4, 4});
        }
        emblem.push_back({cx - 84, 126, cx + 84, 126, 7, 7});
        // The gradient runs from 20 to 130, covering the emblem's span from the apex at 22 to the
        // base at 126.
        gild(c, emblem, 20, 130, 1.6, 4);
        std::vector<Stroke> name;
        const double cap = 58, spacing = 14;
        layout("STOA", cx - textWidth("STOA", cap, spacing) / 2, 210, cap, spacing, name);
        gild(c, name, 210 - cap, 210, 1.8, 5);
        std::vector<Stroke> sub;
        const double subCap = 18, subSpacing = 11;
        layout("INTERACTIVE", cx - textWidth("INTERACTIVE", subCap, subSpacing) / 2, 252, subCap, subSpacing, sub);
        gild(c, sub, 252 - subCap, 252, 0.8, 2);
        rule(c, cx - 150, cx + 150, 274, 1, rgb(0xd6b777), 0.8);
        writeFile(dir + "/publisher.webp", encodeWebp(c.bytes(), c.w, c.h, 92));
        // The PNG preview has no alpha. Each channel is blended over a constant background level
        // by the pixel's alpha, giving three bytes per pixel.
        writeFile(dir + "/preview-publisher.png", encodePng([&] {
            std::vector<std::uint8_t> rgb;
            const auto b = c.bytes();
            for (std::size_t i = 0; i < b.size(); i += 4) {
                for (int k = 0; k < 3; ++k) rgb.push_back(std::uint8_t((b[i + k] * b[i + 3] + 0x14 * (255 - b[i + 3])) / 255));
            }
            return rgb;
        }(), c.w, c.h));
    }
}

}  // namespace content
