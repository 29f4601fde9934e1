#pragma once
// Places a head designed in the normalised space so that the runtime's normalisation brings
// it back there: the field's side mass is widened or narrowed at the widest slice, then the
// mesh is shifted vertically so that the measured eye line (quantised to 2 cm rows) lands the
// landmarks where they were modelled.
#include <functional>
#include <string>

#include "face_measure.h"
#include "mesher.h"
#include "render/math/builder.h"

namespace content {

// Widens (or narrows) the head's hair, beard and headwear round `y`, drawing in whatever else
// would be nearly as wide at other heights, so that its half-width there becomes `halfWidth`.
void setWidestSlice(RawMesh& mesh, std::size_t fieldVertices, double y, double halfWidth,
                    const std::function<bool(P3)>& widenable);

struct PlacedHead {
    double shift;      // vertical shift applied to the shipped mesh
    double errorPx;    // largest landmark error after normalisation, pixels
};

// Shifts `mesh` (in place) by the best vertical offset for the given model-space reference
// points, measured after the runtime normalisation of `key`.
PlacedHead placeForNormalisation(zorv::MeshData& mesh, const std::string& key, const FacePoints& modelled);

}  // namespace content
