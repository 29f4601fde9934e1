#pragma once
// The four garments a fighter can wear over the same body: the fitted chiton, the one-shoulder
// exomis, bare-chested, and the kilt with a sash wound from the left shoulder to the right hip.
// The non-chiton garments replace the drawn body, upper tunic and trims (parts 0, 3 and 4 of a
// fighter visual) by variants built once from the prepared body and the fitted clothing.
// GL-free.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fighter/body_prep.h"
#include "fighter/clothing.h"
#include "render/math/builder.h"

namespace zorv::fighter {

struct GarmentInfo {
    const char* id;
    const char* name;   // the select screen's button
    const char* label;  // after the palette name on the fighter card
};

inline constexpr std::array<GarmentInfo, 4> GARMENTS{{
    {"chiton", "CHITON", "FITTED CHITON"},
    {"exomis", "EXOMIS", "ONE-SHOULDER EXOMIS"},
    {"bare", "BARE", "BARE-CHESTED"},
    {"sash", "SASH", "KILT AND SASH"},
}};

enum class Garment { Chiton = 0, Exomis = 1, Bare = 2, Sash = 3 };

// The garment each roster index wears unless the player picks another.
inline constexpr std::array<Garment, 12> DEFAULT_GARMENTS{
    Garment::Chiton, Garment::Chiton, Garment::Chiton, Garment::Bare,   Garment::Exomis, Garment::Exomis,
    Garment::Chiton, Garment::Chiton, Garment::Chiton, Garment::Exomis, Garment::Chiton, Garment::Sash,
};

const GarmentInfo& garmentInfo(Garment g);
// The garment with this id, or nothing for any other text.
std::optional<Garment> garmentById(std::string_view id);
// The roster index's default; the chiton for an index outside the roster.
Garment defaultGarment(int rosterIndex);
// What a slot wears: the selection's own choice when it names a garment, else the fighter's
// default (else the chiton).
Garment slotGarment(std::string_view chosen, int rosterIndex);

// The exomis cut: y = 1.56 + 0.75 (x + 0.02), low on the -X (right) side, high on the +X side.
double exomisEdge(double x);

// How bare a body vertex is (0 covered .. 1 bare) at its unfitted rest position (x, y).
double garmentExposure(Garment g, double x, double y);

// The meshes a non-chiton garment draws in place of the chiton's body, upper tunic and trims.
struct GarmentMeshes {
    MeshData body;
    MeshData tunic;  // the cut upper tunic, then (sash) the band, knot and hanging ends
    MeshData trim;   // the cut trims, then (exomis) the hem strip along the cut
    // Index counts of the cut tunic and trims; what follows them was added by the garment.
    std::size_t tunicCutIndices = 0, trimCutIndices = 0;
};

// The sash's band round the torso and how it was measured.
inline constexpr int kSashBins = 120;
inline constexpr int kSashAcross = 7;  // ribbon points across the band, border to border
struct SashBand {
    MeshData mesh;  // ribbon front (kSashBins + 1 columns of kSashAcross), back, borders, knot, ends
    double zc = 0;  // the loop's axis (0, zc) on the floor plane
    std::array<double, kSashBins> radius{};    // largest sample radius per bin, gaps filled
    std::array<double, kSashBins> smoothed{};  // after the Gaussian, never below `radius`
    int samples = 0;
    int knotColumn = 0;  // the ribbon column at its lowest point (the right hip)
};

// The sash plane y = 1.47 + 0.95 x: signed distance of a point (along its unit normal).
double sashPlaneDistance(const Vec3& p);

// Measures the unfitted torso and builds the band. Throws std::runtime_error when no torso
// vertex lies near the plane.
SashBand buildSashBand(const PreparedBody& body);

// Builds garment `g` (not the chiton) from the prepared body and the chiton's clothing, which
// are only read. Throws std::runtime_error on a body or clothing that cannot carry it.
GarmentMeshes buildGarment(Garment g, const PreparedBody& body, const GarmentSet& chiton);

// Every garment built at most once: the chiton has no meshes of its own (null), a failed build
// stays null and is never retried. The failure's warning is handed to `warn` once:
// "v0.11 garment build failed <id>: <error>".
class GarmentCache {
public:
    using Warn = std::function<void(const std::string&)>;
    const GarmentMeshes* get(Garment g, const PreparedBody& body, const GarmentSet& chiton, const Warn& warn);
    // Whether `g` was attempted (built or failed).
    bool attempted(Garment g) const { return built_.count(g) > 0; }

private:
    std::map<Garment, std::optional<GarmentMeshes>> built_;
};

}  // namespace zorv::fighter
