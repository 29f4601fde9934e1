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
};

const std::vector<HeadStyle>& headStyles();
std::unique_ptr<Model> makeHead(const HeadStyle& style);
std::unique_ptr<Model> makeThoth();

}  // namespace content
