#pragma once
// The hand props as meshes in their own frames (+Y up the prop, metres): Socrates's golden
// chalice with its draught, and Thoth's winged staff with its two serpents. Each prop is a few
// parts, one per material, so a drawing can give each its colour and glow. GL-free: the page
// uploads the MeshData once.
#include <string>
#include <vector>

#include "render/math/builder.h"
#include "render/math/math.h"

namespace zorv::fighter {

struct PropPart {
    std::string name;    // "cup", "draught"; "gold", "grip", "wings", "orb", "serpents"
    MeshData mesh;
    Vec3 color;          // linear RGB
    float emissive = 0;
    int kind = 0;        // the renderer's material kind (4: polished metal)
    bool cast = true;    // casts a shadow
};

// The chalice: the cup (foot, stem, knop, flared open bowl, bowl base, rim) and the draught
// (a dark disc inside the bowl). Its frame's origin sits 0.045 below the bowl's middle; the
// foot's underside is at y = -0.082, the rim's top at 0.041. Neither part casts a shadow.
std::vector<PropPart> chaliceParts();

// The staff: "gold" (shaft, ferrule, four raised rings, collar and its ring, the grip's two
// bands), "grip" (leather), "wings" (two swept wings of eight feathers and five coverts),
// "orb" (silver) and "serpents" (two, winding up the shaft in opposite senses, heads raised
// towards each other under the wings). Its frame runs from the ferrule's point at y = -0.79
// to the orb's top at 0.664; the grip is centred on y = 0.24. Every part casts a shadow.
std::vector<PropPart> staffParts();

// The serpents' centre lines: 2.5 turns from y 0.37 to 0.55, then six points of lifted
// neck; `sense` +1 winds anticlockwise seen from above, -1 clockwise. The last point is
// where the head sits.
std::vector<Vec3> serpentPath(int sense);

}  // namespace zorv::fighter
