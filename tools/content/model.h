#pragma once
// What a generated asset provides: its surface as a distance field, extra closed parts given
// as meshes (eyeballs and the like), per-vertex material attributes, a colour function for the
// texture and its skinning.
#include <array>
#include <string>
#include <vector>

#include "atlas.h"

namespace content {

struct SkinBinding {
    std::array<int, 4> joints{4, 0, 0, 0};
    std::array<double, 4> weights{1, 0, 0, 0};
};

class Model {
public:
    virtual ~Model() = default;
    virtual double sdf(P3 p) const = 0;
    virtual void bounds(P3& lo, P3& hi) const = 0;
    // Grid cell size for the polygoniser.
    virtual double cell() const = 0;
    // Closed parts that are not part of the field (eyeballs, mouth cavity).
    virtual RawMesh extraParts() const { return {}; }
    // Material masks and ambient occlusion at a surface point; `part` is -1 on the field's
    // surface, else the index of the extra part.
    virtual Attrs attributes(P3 p, P3 n, int part) const = 0;
    virtual RGB colour(P3 p, P3 n, const Attrs& a) const = 0;
    virtual SkinBinding skin(P3) const { return {}; }
    virtual AtlasOptions atlas() const { return {}; }
    // Triangles the field's surface is simplified to (0: as polygonised).
    virtual std::size_t triangleTarget() const { return 0; }
    // Whether a surface point belongs to hair, beard or headwear (what may be widened).
    virtual bool softMass(P3) const { return false; }
};

// Ambient occlusion estimate from the field: how much nearer the surface is than expected
// along the normal.
double fieldOcclusion(const Model& m, P3 p, P3 n, double step);

}  // namespace content
