#pragma once
// The keyed moves: the three ground kicks (crab heel, full-circle sweep, windmill), Epicurus's
// slaps, Socrates's hemlock and Marcus Aurelius's parry, each a plan of keyed body descriptions
// with an optional whole-body spin, built once per move record and sampled per frame into the
// segment targets. GL-free.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "fighter/keyed_body.h"
#include "sim/move.h"

namespace zorv::fighter {

struct MovePlan {
    std::vector<SplineKey<BodyDesc>> keys;
    std::vector<SplineKey<double>> spin;  // whole-body yaw keys
    bool linearSpin = false;              // [spinFrom, spinTo] turns by spinTotal at constant speed
    double spinFrom = 0, spinTo = 0, spinTotal = 0;
    Vec3 pivot;
    double blendIn = 3;
    double blendOutFrom = 0, blendOutTo = 1;
    bool upperBody = false;
};

// The animation names that have a plan.
extern const std::array<const char*, 8> kKeyedAnims;
bool hasKeyedPlan(std::string_view anim);

// The plan of a move record for a fighter facing `lead` (null when its animation has none).
std::optional<MovePlan> planMove(const Move& m, double lead);

// The windmill's hit frames (attack frames from the start of the active window): the first
// three frames at which a leg of the V points at the opponent.
std::vector<double> windmillHits(double active, double lead);

// The blend weight and the whole-body yaw at move frame t.
double keyedWeight(const MovePlan& plan, double t);
double keyedYaw(const MovePlan& plan, double t);

// Plans built once per move record: the record's timing, side, hit frames and the lead are
// its identity here (a changed copy, such as a shortened recovery, plans anew).
class PlanCache {
public:
    const MovePlan* get(const Move& m, double lead);

private:
    struct Identity {
        std::string anim, limb;
        double start = 0, active = 0, recovery = 0, lead = 0;
        std::vector<double> multi;
        bool operator==(const Identity&) const = default;
    };
    std::optional<Identity> identity_;
    std::optional<MovePlan> plan_;
};

// Step 10 of the pose: poses the move at frame t into p. `pelvis` is the standing pipeline's
// pelvis (upper-body plans ride on it); headYaw and headPitch are the fighter's own tracked
// head, which the head guide blends from. Returns the weight (also when 0).
double applyKeyedMove(const MovePlan& plan, double t, const Vec3& pelvis, double headYaw, double headPitch,
                      PoseTargets& p);

// Epicurus's overlay for his other attacks: hands to the face and the head turned away.
// Returns its weight (0 when nothing was done).
struct OverlayInput {
    const Move* move = nullptr;
    double frame = 0, time = 0, facing = 1;
    double strikingSide = 1;  // +1 left limb, -1 right
    bool kick = false;
};
double epicurusOverlay(const OverlayInput& in, PoseTargets& p);

}  // namespace zorv::fighter
