#pragma once
// Polygonisation of a signed-distance field by surface nets on a regular grid, evaluated only
// in a narrow band around the surface.
#include <cstdint>
#include <functional>
#include <vector>

#include "vec.h"

namespace content {

using Field = std::function<double(P3)>;

struct RawMesh {
    std::vector<P3> pos;
    std::vector<P3> nrm;
    std::vector<std::uint32_t> tri;  // counter-clockwise seen from outside

    std::size_t triangles() const { return tri.size() / 3; }
    // Appends another mesh (its indices offset).
    void append(const RawMesh& other);
};

// Surface of f < 0 inside the box lo..hi with cell size h. Vertices are pulled onto the zero
// set and get normals from the field's gradient.
RawMesh polygonise(const Field& f, P3 lo, P3 hi, double h);

// Gradient of f at p by central differences.
P3 gradient(const Field& f, P3 p, double eps);

}  // namespace content
