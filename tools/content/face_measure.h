#pragma once
// Finds a head's eye centres and mouth line on its mesh: the eyeballs and the mouth cavity are
// closed parts of their own, told apart from the rest by their size and shape.
#include <optional>

#include "render/math/builder.h"

namespace content {

struct FacePoints {
    double eye1x, eye1y, eye2x, eye2y, mouthx, mouthy;  // metres, eye 1 on the -X side
};

std::optional<FacePoints> measureFace(const zorv::MeshData& head);

}  // namespace content
