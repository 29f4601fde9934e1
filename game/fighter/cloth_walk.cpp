#include "fighter/cloth_walk.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fighter/pose.h"
#include "fighter/tunic_cloth.h"
#include "sim/detmath.h"

namespace zorv::fighter {

std::string clothWalkFingerprint(int quality, int frames, bool pairedSolve) {
    std::array<Fighter, 2> f;
    std::array<FighterPose, 2> rig;
    std::array<TunicCloth, 2> cloth;
    for (int k = 0; k < 2; ++k) {
        const double facing = k == 0 ? 1 : -1;
        f[k].character = k == 0 ? 3 : 7;
        f[k].x = -1.2 * facing;
        f[k].yaw = facing * 1.5707963267948966;
        f[k].facing = facing;
        f[k].state = "walk";
        cloth[k].usePairedSolve(pairedSolve);
    }
    std::uint64_t hash = 1469598103934665603ull;
    double time = 0;
    for (int n = 0; n < frames; ++n) {
        time += 1.0 / 60;
        for (int k = 0; k < 2; ++k) {
            f[k].vx = (dm::sin(time) > 0 ? 1.6 : -1.2) * f[k].facing;
            f[k].x += f[k].vx / 60;
            rig[k].pose({&f[k], time + 0.31 * k, false, &f[1 - k], false});
            ClothInput in;
            in.bones = &rig[k].bones;
            in.root = rig[k].root;
            in.joints = &rig[k].joints;
            in.calmFight = true;
            in.quality = quality;
            cloth[k].update(in, 1.0 / 60);
            for (const Vec3& p : cloth[k].positions()) {
                for (const double v : {p.x, p.y, p.z}) {
                    std::uint64_t bits;
                    std::memcpy(&bits, &v, sizeof bits);
                    hash = (hash ^ bits) * 1099511628211ull;
                }
            }
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace zorv::fighter
