/*
 * Holds the table of head styles, one HeadStyle record per figure. The table is built once and
 * handed out by reference. Each record lists its leading fields by position, in the order
 * HeadStyle declares them: a string key, six landmark coordinates, hex values, shape scalars, and
 * then the Hair, Beard and Wear choices, each with its own parameters. The record ends with a
 * nested Anatomy block. That block uses designated initialisers, so fields must keep Anatomy's
 * declaration order, and any field left out takes Anatomy's default value. A few entries are
 * written as products (such as 0.139 * 0.985) and are evaluated when the table is first built.
 */
#include "heads.h"

namespace content {

// The vector is a function-local static const, so it is built on the first call only. The returned
// reference stays valid for the rest of the program, and nothing can modify the table. It holds
// eleven records. Their order and keys are all a caller can rely on.
const std::vector<HeadStyle>& headStyles() {
    // One record per man: hair, beard and headwear, then his anatomy, after the portrait busts
    // and descriptions that survive of him.
    // clang-format off
    static const std::vector<HeadStyle> styles = {
        // Thales: elderly, receding grey hair, short grey beard.
        {"plato", 118, 144, 278, 143, 200, 319, 0xc99b7e, 0x8a7f74, 0x8a7f74, 0x5b4a3a,
         0.95, 0.3, 1.0, 1.0, 1.0, 0.0, 1.05, 1.0, 0.3, 0.85,
         Hair::Receding, 0.066, 0.009, 0.0, Beard::Short, 0.02, 1.0, 0.2, Wear::None, 0, 1.985, 0.139,
         {.skullHeight = 1.03, .forehead = 0.25, .foreheadSlope = 0.15, .browHeight = 0.02, .socket = 1.6, .upperLid = 0.7, .bags = 0.9, .bridge = 0.3, .hump = 1.2, .tip = 0.9, .tipLift = -0.4, .nostrils = 0.9, .forwardNose = 0.004, .cheekbones = 1.0, .midface = -0.008, .mouthWidth = 0.95, .upperLip = 0.7, .lowerLip = 0.8, .chin = 0.3, .ears = 1.15, .earsOut = 0.2, .crowsFeet = 1, .furrows = 1, .folds = 1, .sag = 0.8}},
        // Parmenides: long flowing beard and hair, a woollen headband.
        {"parmenides", 120, 154, 290.5, 159.5, 205, 356, 0xc89877, 0x6b5a48, 0x6e5d4c, 0x4e3c2c,
         0.6, 0.1, 1.0, 1.0, 1.1, 0.0, 1.1, 1.0, 0.4, 0.9,
         Hair::Long, 0.062, 0.012, 0.0, Beard::Long, 0.14, 1.05, 0.0, Wear::Headband, 0xe4d9bf, 1.977, 0.139,
         {.skullHeight = 1.05, .forehead = 0.35, .foreheadSlope = -0.1, .browHeight = 0.03, .socket = 0.9, .upperLid = 0.3, .bags = 0.3, .bridge = 1.2, .hump = -0.3, .tip = 1.1, .tipLift = -0.2, .nostrils = 0.85, .forwardNose = 0.006, .cheekbones = -0.2, .fullness = 0.5, .midface = 0.006, .mouthWidth = 0.9, .upperLip = 0.9, .chin = 0.6, .chinHeight = 1.1, .ears = 1.05, .crowsFeet = 0.6, .furrows = 0.6, .folds = 0.6, .sag = 0.2}},
        // Pythagoras: long beard, turban-like cap.
        {"pythagoras", 126, 148, 281, 148, 200, 318, 0xc08c66, 0x4a3a2e, 0x57463a, 0x3e2c20,
         0.55, 0.1, 1.0, 1.0, 1.0, 0.1, 1.0, 1.05, 0.2, 0.95,
         Hair::Short, 0.06, 0.01, 0.2, Beard::Long, 0.11, 1.0, 0.15, Wear::Turban, 0xeae0c6, 1.985, 0.139 * 0.985,
         {.forehead = 0.1, .browHeight = -0.03, .socket = 1.3, .upperLid = 0.2, .bags = 0.4, .bridge = 0.8, .hump = 1.2, .tip = 1.05, .tipLift = -0.8, .nostrils = 0.9, .forwardNose = 0.007, .cheekbones = 0.8, .cheekHeight = 0.05, .midface = 0.002, .mouthWidth = 0.95, .upperLip = 0.8, .lowerLip = 0.9, .chin = 0.2, .jawAngle = 0.5, .crowsFeet = 0.5, .furrows = 0.5, .folds = 0.8, .sag = 0.2}},
        // Heraclitus: wild dark hair, heavy brow and a scowl.
        {"heraclitus", 127.5, 125.5, 275.75, 126, 195, 290, 0xc2916e, 0x2e241d, 0x33281f, 0x2c2016,
         0.35, 0.25, 1.05, 1.0, 1.6, 1.0, 1.0, 1.05, 0.5, 0.9,
         Hair::Wild, 0.052, 0.026, 0.0, Beard::Short, 0.03, 1.0, 0.4, Wear::None, 0, 1.985, 0.139,
         {.skullLength = 1.04, .forehead = -0.2, .foreheadSlope = 0.25, .browHeight = -0.05, .socket = 1.45, .upperLid = 0.4, .bags = 0.5, .bridge = -0.2, .hump = 0.3, .tip = 1.1, .tipLift = -0.3, .nostrils = 1.15, .forwardNose = 0.002, .cheekbones = 1.0, .cheekHeight = 0.06, .mouthWidth = 1.05, .upperLip = 0.8, .lowerLip = 1.1, .chin = 0.8, .chinHeight = 1.15, .jawAngle = 1.0, .ears = 0.95, .crowsFeet = 0.3, .furrows = 0.6, .folds = 0.5}},
        // Plato: broad forehead, full square beard, a fillet.
        {"plato_athens", 126, 129, 274, 129, 205, 290, 0xcfa284, 0x5b4a3b, 0x5b4a3b, 0x4a5a6a,
         0.5, 0.0, 1.08, 1.1, 1.05, 0.0, 1.0, 1.0, 0.1, 1.0,
         Hair::Short, 0.078, 0.012, 0.45, Beard::Square, 0.06, 1.05, 0.35, Wear::Fillet, 0x2f4f86, 1.985, 0.139,
         {.skullHeight = 1.02, .forehead = 0.4, .foreheadSlope = -0.25, .socket = 1.05, .upperLid = 0.2, .bags = 0.2, .bridge = 1.3, .hump = -0.1, .tip = 0.95, .nostrils = 0.95, .forwardNose = 0.004, .cheekbones = 0.6, .fullness = 0.2, .midface = 0.005, .mouthWidth = 1.05, .upperLip = 1.05, .lowerLip = 1.15, .chin = 0.5, .chinHeight = 1.05, .jawAngle = 0.4, .crowsFeet = 0.3, .furrows = 0.3, .folds = 0.4}},
        // Socrates: bald crown, snub nose, wide face, bushy beard.
        {"socrates", 130, 174, 286, 174, 200, 343, 0xc8966f, 0x8f8478, 0x8a7f72, 0x4a3a2a,
         0.85, 0.0, 1.15, 1.12, 1.2, 0.0, 0.82, 1.4, -1.0, 1.2,
         Hair::BaldCrown, 0.03, 0.011, 0.4, Beard::Bushy, 0.05, 1.15, 0.6, Wear::None, 0, 1.937, 0.139,
         {.skullLength = 0.97, .skullHeight = 1.05, .forehead = 0.2, .foreheadSlope = -0.3, .browHeight = 0.02, .socket = 0.55, .upperLid = 0.3, .bags = 0.8, .bridge = -1.0, .hump = -1.0, .tip = 1.05, .tipLift = 0.8, .nostrils = 1.35, .forwardNose = -0.006, .cheekbones = 0.3, .fullness = 0.9, .midface = -0.003, .mouthWidth = 1.15, .upperLip = 1.25, .lowerLip = 1.35, .chin = -0.2, .jawAngle = 0.3, .ears = 1.1, .earsOut = 0.5, .crowsFeet = 0.8, .furrows = 1.0, .folds = 1.0, .sag = 0.6}},
        // Aristotle: short curled hair, trimmed beard.
        {"aristotle", 119, 143, 275, 143, 200, 322, 0xcc9e7f, 0x3e3026, 0x3e3026, 0x3c3024,
         0.4, 0.05, 1.0, 1.0, 1.0, 0.2, 1.0, 0.95, 0.1, 0.9,
         Hair::Curly, 0.07, 0.008, 0.6, Beard::Trimmed, 0.0, 1.0, 0.3, Wear::None, 0, 1.985, 0.139,
         {.skullLength = 1.05, .forehead = 0.15, .foreheadSlope = 0.1, .browHeight = 0.02, .socket = 1.2, .upperLid = 0.8, .bags = 0.3, .bridge = 0.4, .hump = 0.4, .tip = 0.85, .tipLift = -0.4, .nostrils = 0.8, .forwardNose = 0.003, .cheekbones = 0.5, .cheekHeight = 0.04, .mouthWidth = 0.85, .upperLip = 0.65, .lowerLip = 0.75, .chin = 0.3, .chinHeight = 0.9, .jawAngle = 0.2, .ears = 0.95, .crowsFeet = 0.3, .furrows = 0.3, .folds = 0.4}},
        // Epicurus: curly hair, long thin beard.
        {"epicurus", 107, 162.7, 271.6, 162.7, 197, 366, 0xc99a7a, 0x4d3d2f, 0x5c4b3c, 0x4a3828,
         0.5, 0.2, 0.95, 1.0, 0.95, 0.0, 1.05, 0.95, 0.2, 0.9,
         Hair::Curly, 0.068, 0.013, 0.9, Beard::LongThin, 0.12, 0.62, 0.1, Wear::None, 0, 1.985, 0.139,
         {.skullHeight = 1.04, .forehead = 0.1, .browHeight = 0.04, .socket = 1.1, .upperLid = 0.3, .bags = 0.6, .bridge = 0.2, .hump = 0.2, .tip = 1.15, .tipLift = -0.6, .nostrils = 1.05, .forwardNose = 0.003, .cheekbones = -0.2, .fullness = 1.3, .midface = 0.004, .mouthWidth = 0.9, .upperLip = 1.1, .lowerLip = 1.2, .chin = -0.3, .chinHeight = 1.1, .crowsFeet = 0.4, .furrows = 0.8, .folds = 0.9, .sag = 0.5}},
        // Plotinus: gaunt, receding hair, close beard.
        {"plotinus", 122.5, 156, 270, 156, 200, 345, 0xc4987c, 0x5e5247, 0x5e5247, 0x505a60,
         0.7, 1.0, 0.9, 0.95, 1.1, 0.3, 1.1, 0.9, 0.5, 0.75,
         Hair::Receding, 0.07, 0.007, 0.0, Beard::Trimmed, 0.0, 0.95, 0.1, Wear::None, 0, 1.985, 0.139,
         {.skullLength = 1.02, .skullHeight = 1.06, .forehead = 0.4, .foreheadSlope = 0.05, .browHeight = 0.03, .socket = 1.5, .upperLid = 0.2, .bags = 0.5, .bridge = 0.5, .hump = 0.1, .tip = 0.8, .tipLift = -0.3, .nostrils = 0.75, .forwardNose = 0.004, .cheekbones = 1.2, .cheekHeight = 0.03, .midface = -0.004, .mouthWidth = 0.85, .upperLip = 0.7, .lowerLip = 0.8, .chin = 0.5, .chinHeight = 0.9, .jawAngle = 0.6, .ears = 1.1, .earsOut = 0.3, .crowsFeet = 0.7, .furrows = 0.8, .folds = 1.0, .sag = 0.3}},
        // Julian: short beard, a jewelled diadem.
        {"julian", 129, 178, 287.5, 174, 208, 350, 0xcf9f7d, 0x3a2c22, 0x3a2c22, 0x3a2a1e,
         0.2, 0.1, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0, 0.3, 1.0,
         Hair::Short, 0.072, 0.011, 0.25, Beard::Short, 0.025, 1.0, 0.25, Wear::Diadem, 0xd6b777, 1.985, 0.139,
         {.forehead = -0.05, .browHeight = 0.02, .socket = 0.8, .bridge = 0.7, .hump = 0.2, .tip = 0.95, .tipLift = 0.2, .nostrils = 0.95, .forwardNose = 0.006, .cheekbones = 0.6, .fullness = 0, .midface = 0.002, .upperLip = 1.15, .lowerLip = 1.25, .chin = 0.5, .ears = 0.9, .folds = 0.1}},
        // Marcus Aurelius: thick curls, full curly beard.
        {"marcus", 124.1, 154.8, 267.1, 153.7, 200, 317.6, 0xcb9d7d, 0x5a4330, 0x5f4734, 0x46382a,
         0.45, 0.0, 1.0, 1.0, 1.05, 0.0, 1.0, 1.0, 0.2, 1.0,
         Hair::Curly, 0.07, 0.022, 1.0, Beard::CurlyFull, 0.04, 1.05, 0.9, Wear::None, 0, 1.997, 0.139 * 1.1,
         {.skullHeight = 0.98, .forehead = -0.3, .foreheadSlope = -0.1, .browHeight = 0.03, .socket = 0.6, .upperLid = 1.4, .bags = 0.7, .bridge = 0.2, .tipLift = 0.1, .nostrils = 1.05, .forwardNose = 0.003, .cheekbones = -0.3, .fullness = 1.0, .midface = -0.002, .upperLip = 0.95, .lowerLip = 1.1, .jawAngle = 0.2, .crowsFeet = 0.3, .furrows = 0.3, .folds = 0.4}},
    };
    // clang-format on
    return styles;
}

}  // namespace content
