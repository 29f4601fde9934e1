#pragma once
// The twelve philosophers' heads, sculpted as distance fields in the normalised head space
// (eye centres and mouth line where the face rig expects them) and painted from 3D colour
// functions.
#include <memory>
#include <string>
#include <vector>

#include "model.h"

namespace content {

enum class Hair { Bald, Short, Curly, Wild, Receding, BaldCrown, Long };
enum class Beard { None, Short, Long, Square, CurlyFull, LongThin, Bushy, Trimmed };
enum class Wear { None, Headband, Turban, Fillet, Diadem };

// A man's own face: the sculpt's proportions and forms, each 0 (or 1 for factors) in the
// common face. Heights are fractions of the eye-to-mouth distance H, so that two men with the
// same record have the same face once their landmark boxes are laid over each other.
struct Anatomy {
    // Skull and forehead.
    double skullLength = 1;    // front-to-back length of the cranium
    double skullHeight = 1;    // height of the crown
    double forehead = 0;       // forehead height (+ higher, - lower), in H
    double foreheadSlope = 0;  // + receding forehead, - upright and bulging
    // Brows and eyes.
    double browHeight = 0;     // brow ridge above its usual place, in H
    double socket = 1;         // depth of the eye sockets (deep-set > 1, bulging eyes < 1)
    double upperLid = 0;       // heavy, hooded upper lids
    double bags = 0;           // pouches under the eyes
    // Nose.
    double bridge = 0;         // + high bridge, - flat saddle
    double hump = 0;           // + aquiline hump, - concave (snub) profile
    double tip = 1;            // size of the tip
    double tipLift = 0;        // + tip turned up, - hanging
    double nostrils = 1;       // width of the wings
    double forwardNose = 0;    // projection of the whole nose from the face, metres
    // Cheeks.
    double cheekbones = 0;     // prominence of the zygomatic arch
    double cheekHeight = 0;    // cheekbones higher (+) or lower (-), in H
    double fullness = 0;       // fat pads of the cheeks (full Epicurus)
    double midface = 0;        // the whole face in front of the eyes pushed out (+) or flat (-), metres
    // Mouth, jaw and chin.
    double mouthWidth = 1;
    double upperLip = 1, lowerLip = 1;
    double chin = 0;           // + jutting, - receding
    double chinHeight = 1;     // chin pad size
    double jawAngle = 0;       // + square, heavy mandible corners
    // Ears.
    double ears = 1;           // size
    double earsOut = 0;        // standing off the head
    // Age written into the skin.
    double crowsFeet = 0;      // fold depth at the outer eye corners
    double furrows = 0;        // forehead furrows
    double folds = 0;          // nasolabial folds
    double sag = 0;            // jowls and sagging cheeks
};

struct HeadStyle {
    std::string key;
    // Landmarks in the 400-pixel front view (eye on -X first, then +X, then the mouth).
    double eye1u, eye1v, eye2u, eye2v, mouthu, mouthv;
    int skin, hairColour, beardColour, irisColour;
    double age;        // 0 young .. 1 old: greying, wrinkles, thinner lips
    double gaunt;      // hollow cheeks, sharper cheekbones
    double jaw;        // jaw width factor
    double faceWidth;  // cheek and forehead width factor
    double brow;       // brow ridge weight
    double scowl;      // inner brows pulled down
    double noseLength, noseWidth, noseHook;  // hook < 0: snub, upturned
    double lips;
    Hair hair;
    double hairline;   // front hairline above the eyes (m)
    double hairVolume; // thickness of the hair mass (m)
    double curl;       // curl relief
    Beard beard;
    double beardLength, beardWidth, beardCurl;
    Wear wear;
    int wearColour;
    double widestY;    // height of the head's widest slice in the normalised space
    double widest;     // its half-width there
    Anatomy face;
};

const std::vector<HeadStyle>& headStyles();
std::unique_ptr<Model> makeHead(const HeadStyle& style);
std::unique_ptr<Model> makeThoth();

}  // namespace content
