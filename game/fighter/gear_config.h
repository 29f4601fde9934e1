#pragma once
// Dimensions shared by the body preparation, the hands and the forearm cuffs.
namespace zorv::fighter {

struct GearConfig {
    double forearmBulk = 0.11;  // extra forearm girth towards the wrist (fraction of radius)
    double forearmCut = 0.075;  // wrist-end length of forearm that the separate hands replace
    double handScale = 1.16;
    double bracerLength = 0.120;
    double bracerWristInset = 0.002;
};

inline constexpr GearConfig GEAR_CONFIG{};

}  // namespace zorv::fighter
