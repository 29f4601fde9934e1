/*
 * Runs a fixed two-fighter scene so that the skirt solve can be fingerprinted. The constructor
 * places both fighters. Each frame advances the clock, moves and poses each fighter and steps its
 * cloth. The fingerprint hashes every particle after every frame.
 */
#include "fighter/cloth_walk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "sim/detmath.h"

namespace zorv::fighter {

ClothWalk::ClothWalk() {
    for (int k = 0; k < 2; ++k) {
        const double facing = k == 0 ? 1 : -1;
        Fighter& f = fighters[k];
        f.character = k == 0 ? 3 : 7;
        // The fighters start 2.4 m apart, mirrored about x = 0.
        f.x = -1.2 * facing;
        f.yaw = facing * 1.5707963267948966;
        f.facing = facing;
        f.state = "walk";
    }
}

void ClothWalk::frame(int quality) {
    time += 1.0 / 60;
    for (int k = 0; k < 2; ++k) {
        Fighter& f = fighters[k];
        // Walks forward at 1.6 m/s while sin(time) > 0 and back at 1.2 m/s otherwise, about π s
        // each way, so each 2π s cycle nets roughly 1.26 m forward.
        f.vx = (dm::sin(time) > 0 ? 1.6 : -1.2) * f.facing;
        f.x += f.vx / 60;
        // The second fighter is posed 0.31 s ahead in time.
        rig[k].pose({&f, time + 0.31 * k, false, &fighters[1 - k], false});
        ClothInput in;
        in.bones = &rig[k].bones;
        in.root = rig[k].root;
        in.joints = &rig[k].joints;
        in.calmFight = true;
        in.quality = quality;
        cloth[k].update(in, 1.0 / 60);
    }
}

std::string clothWalkFingerprint(int quality, int frames, bool pairedSolve) {
    ClothWalk walk;
    for (TunicCloth& c : walk.cloth) c.usePairedSolve(pairedSolve);
    std::uint64_t hash = 1469598103934665603ull;
    for (int n = 0; n < frames; ++n) {
        walk.frame(quality);
        for (const TunicCloth& c : walk.cloth) {
            for (const Vec3& p : c.positions()) {
                for (const double v : {p.x, p.y, p.z}) {
                    std::uint64_t bits;
                    // Hashing the raw bits lets a change in the last bit of any coordinate alter
                    // the fingerprint.
                    std::memcpy(&bits, &v, sizeof bits);
                    hash = (hash ^ bits) * 1099511628211ull;
                }
            }
        }
    }
    // 16 hex digits plus the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace zorv::fighter
