#pragma once
// Minor scenery shared by the stage builders: trees, clouds, columns, fires and figures.
#include <string_view>

#include "stages/scenery.h"

namespace zorv::stages {

// Each stage's scenery terrain height (used by its builder and by terrainHeight).
double meadowHeight(double x, double z);
double gizaHeight(double x, double z);
double ephesusHeight(double x, double z);
double caveHeight(double x, double z);

// An olive tree: a leaning trunk and a grey-green crown of clumps.
void olive(Batches& b, Lcg& r, const Vec3& base, double scale);
// A cypress: a narrow dark cone on a short trunk, `height` tall.
void cypress(Batches& b, Lcg& r, const Vec3& base, double height);
// A date palm: a curved trunk and drooping fronds.
void palm(Batches& b, Lcg& r, const Vec3& base, double height);
// `count` clouds of flattened puffs between z0 and z1 (across x +-150, 28..48 m up).
void clouds(Batches& b, Lcg& r, std::string_view colour, int count, double z0, double z1);
// A column: base, shaft, capital (Ionic volutes when `ionic`) into `into`.
void column(Builder& into, const Vec3& base, double radius, double shaft, bool ionic);
// A fire of two additive emissive spheres, flickering at `rate` (6.3 or 9.1) about `centre`.
void addFire(Stage& s, const Vec3& centre, double size, double rate);
// A bronze brazier bowl on a tripod, its rim at `top`.
void brazier(Builder& metal, const Vec3& foot, double top);

}  // namespace zorv::stages
