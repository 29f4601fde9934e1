#pragma once
// Operations on decoded mesh records.
#include "render/math/builder.h"

namespace zorv::fighter {

// Area-weighted vertex normals: each triangle adds (b - a) x (c - a) to its three vertices,
// then every sum is normalised (a zero sum stays zero).
void recalcNormals(MeshData& data);

}  // namespace zorv::fighter
