#include "ai/learning.h"

namespace zorv {

// The CPU opponent keeps no memory of the player yet, so there is nothing to record.
void cpuLearn(FightGame&, LearnEvent, Fighter&, Fighter&, const FrameMeasurement*) {}

}  // namespace zorv
