#pragma once
// The fighters on screen: one FighterVisual per player slot, posed every drawn frame from the
// displayed game's records and drawn through the page renderer. Page only (GL).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fighter/face_rig.h"
#include "fighter/face_state.h"
#include "fighter/garments.h"
#include "fighter/pose.h"
#include "fighter/props.h"
#include "fighter/tunic_cloth.h"
#include "render/renderer.h"
#include "sim/fighter.h"
#include "sim/hit_test.h"

namespace zorv::fighter {

// How the displayed game frames a pose (read by the skirt's drape and wind).
struct PoseScene {
    bool menu = false;
    bool calmFight = false;   // a fight with nobody knocked out
    bool presenting = false;  // intro or victory on screen
    bool intro = false;
    bool hitStop = false;     // the game stands still on an impact
    double frame = 0;         // simulation frame
    double wallTime = 0;      // seconds, running while the game stands still
    const LimbCapture* opponentJoints = nullptr;
    // The displayed game's own record (not online): a get-up may place the fighter.
    bool placeLive = false;
    std::function<void(Fighter&)> arenaClamp;
};

// A drawn fighter: drawable parts sharing one 25-bone palette, and its pose state.
class FighterVisual {
public:
    FighterVisual(render::Renderer& renderer, int id, int palette, Garment garment = Garment::Chiton);
    FighterVisual(const FighterVisual&) = delete;
    FighterVisual& operator=(const FighterVisual&) = delete;

    // (Re)creates the parts from the loaded assets, the roster index and the palette; a garment
    // other than the chiton then puts its body, tunic and trims in parts 0, 3 and 4 (when they
    // could be built).
    void rebuild();
    // Wears another garment: the parts are rebuilt when it differs from the current one.
    void setGarment(Garment garment);
    Garment garment() const { return garment_; }
    // How many times the parts were built complete (1 for a new visual once the assets are in).
    int rebuilds() const { return rebuilds_; }
    // Poses from `f` and returns the parts with their palettes, root and flags updated.
    const std::vector<render::DrawObject>& pose(const Fighter& f, double time, const PoseScene& scene,
                                                const Fighter* opponent, bool grappling);
    // Frees the skirt's GPU buffers.
    ~FighterVisual();

    int id() const { return id_; }
    // Whether every part could be made (assets load after the first frames).
    bool complete() const { return parts_.size() == 7; }
    int palette() const { return palette_; }
    const FighterPose& rig() const { return rig_; }
    FighterPose& rig() { return rig_; }
    // Whether `o` is one of this visual's parts (they share its palette object).
    bool owns(const render::DrawObject& o) const { return o.bones == bones_ || o.mesh.vb == skirtMesh_.vb; }
    const TunicCloth& cloth() const { return cloth_; }
    // The skinning palettes the parts share: 25 matrices, and the same as dual quaternions.
    const render::BonePalette& bones() const { return *bones_; }
    const render::DualQuatPalette& dqr() const { return *dqr_; }
    const render::DualQuatPalette& dqd() const { return *dqd_; }
    // Where the pose is drawn relative to the record ((x, z) metres): pushes two overlapping
    // torsos apart on screen without touching the simulation.
    Vec3& separation() { return separation_; }
    // The hand props placed on the last pose, and Thoth's stored staff segment.
    const PropRig& props() const { return props_; }
    PropRig& props() { return props_; }
    // The face rig of this fighter's head (null without one: Thoth, a failed build, a head
    // still loading) and the face's living state, advanced after every pose.
    const FaceRig* faceRig() const { return faceRig_.get(); }
    const FaceState& face() const { return face_; }

private:
    void updateFace(const Fighter& f, double time, const PoseScene& scene, const Fighter* opponent);
    void takeCaptureWhenReady();

    render::Renderer& renderer_;
    int id_, palette_;
    Garment garment_;
    int rebuilds_ = 0;
    FighterPose rig_;
    std::shared_ptr<render::BonePalette> bones_ = std::make_shared<render::BonePalette>();
    std::shared_ptr<render::DualQuatPalette> dqr_ = std::make_shared<render::DualQuatPalette>();
    std::shared_ptr<render::DualQuatPalette> dqd_ = std::make_shared<render::DualQuatPalette>();
    std::vector<render::DrawObject> parts_;  // the drawn list: the parts, then the skirt
    TunicCloth cloth_;
    render::GpuMesh skirtMesh_;
    render::DrawObject skirt_;
    double lastTime_ = -1;
    Vec3 separation_{};
    PropRig props_;
    std::shared_ptr<FaceRig> faceRig_;
    FaceState face_;
    // What the head part draws with: the rig's weight texture and this frame's face.
    std::shared_ptr<render::FaceRecord> faceRecord_ = std::make_shared<render::FaceRecord>();
};

// Poses and draws both fighters of the displayed game, and their hand props after them, into
// the renderer's per-frame list (replacing what it added the frame before) and publishes their
// joints and Thoth's drawn staff to the game's hit test. Nothing without a renderer or a game;
// in the menu phase only with `menuFighters` (the select screens show the chosen pair, the title
// menu nobody).
void drawPageFighters(bool menuFighters = false);

// The selection's garment choice for a slot (empty for none) and the roster index it was made
// for; from the next drawn frame on that slot's visual wears it, changing only that visual.
void setPageGarmentChoice(int slot, const std::string& chosen, int rosterIndex);
// What the slot's fighter of roster index `character` wears: the choice made for him, else
// his default.
Garment pageGarment(int slot, int character);

// The page's two visuals (null before the first fight is drawn), for diagnostics.
const FighterVisual* pageFighterVisual(int slot);

// The joints captured from the two drawn rigs (stamped with the game frame they were drawn on).
const PoseCaptures& pagePoseCaptures();

// The world eye points of a slot's drawn fighter (every head, Thoth's included); none before
// that visual is drawn or when they are not finite.
std::optional<std::array<Vec3, 2>> pageEyePoints(int slot);

// Diagnostics switch of the face branch: off, heads draw without their face records.
bool& facesEnabled();
// A head's texture was replaced: its rig's eye capture is dropped and taken again on the next
// pose, so the irises are redrawn from what the head now wears.
void dropFaceCapture(const std::string& key);

}  // namespace zorv::fighter
