#pragma once
// Quadric edge-collapse simplification of a polygonised field: flat and gently curved areas
// lose vertices, creases and small features keep them. Collapsed vertices are pulled back onto
// the field's surface. Open borders are kept as they are.
#include "mesher.h"

namespace content {

void decimate(RawMesh& mesh, std::size_t targetTriangles, const Field& field, double cell);

}  // namespace content
