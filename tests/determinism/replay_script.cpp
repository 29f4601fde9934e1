// Plays a scripted match (see scripts.mjs for the format) natively and prints the state
// checksum of every 30th step: "<step> <checksum>" per line. With --frame-table it prints a
// character's measured frame table as JSON instead; with --state-at it prints the whole saved
// state after that step (for finding the field where two builds part).
//   replay_script <script-file> [--state-at <step>]
//   replay_script --frame-table <roster-index>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ai/frame_json.h"
#include "sim/fight_game.h"
#include "sim/input.h"
#include "sim/state.h"

namespace {

zorv::InputRecord parseInput(const std::string& text) {
    std::istringstream in(text);
    zorv::InputRecord r;
    int flags = 0;
    std::string actions;
    in >> r.x >> r.y >> r.z >> flags >> actions;
    r.jump = flags & 1;
    r.guard = flags & 2;
    r.blockAll = flags & 4;
    // Read as the page's bindings read a record's action list.
    if (actions != "-") zorv::addActionList(r, actions);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--frame-table") {
        std::printf("%s\n", zorv::frameTableJson(zorv::buildFrameTable(std::atof(argv[2]))).c_str());
        return 0;
    }
    const bool stateAt = argc == 4 && std::string(argv[2]) == "--state-at";
    if (argc != 2 && !stateAt) {
        std::fprintf(stderr, "usage: replay_script <script-file> [--state-at <step>]\n");
        return 2;
    }
    const int stateStep = stateAt ? std::atoi(argv[3]) : -1;
    std::ifstream file(argv[1]);
    std::string mode;
    int cinematics = 1;
    double c0, p0, c1, p1, steps;
    if (!(file >> mode >> cinematics >> c0 >> p0 >> c1 >> p1 >> steps)) {
        std::fprintf(stderr, "replay_script: bad header in %s\n", argv[1]);
        return 1;
    }
    // The rest of the header line: the stage id, when the script names one.
    std::string line;
    std::getline(file, line);
    std::istringstream rest(line);
    std::string stage;
    rest >> stage;
    double level = -1;
    rest >> level;

    zorv::FightGame game({}, 1);
    game.cinematics = cinematics != 0;
    if (!stage.empty()) game.stage = stage;
    if (level >= 0) game.difficulty = level;
    try {
        game.start(mode, zorv::MatchSelection{{{c0, p0}, {c1, p1}}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replay_script: %s\n", e.what());
        return 1;
    }
    int step = 0;
    while (std::getline(file, line)) {
        const auto bar = line.find('|');
        if (bar == std::string::npos) continue;
        game.step(parseInput(line.substr(0, bar)), parseInput(line.substr(bar + 1)));
        if (++step == stateStep) {
            std::printf("%s\n", zorv::saveState(game).c_str());
            return 0;
        }
        if (stateStep < 0 && step % 30 == 0) {
            std::printf("%d %016llx\n", step, static_cast<unsigned long long>(zorv::stateChecksum(game)));
        }
    }
    return 0;
}
