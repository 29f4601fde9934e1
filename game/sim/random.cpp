/*
 * Draws one 32-bit seed from std::random_device, the platform's nondeterministic source.
 */
#include "sim/random.h"

#include <random>

namespace zorv {

std::uint32_t platformSeed() {
    std::random_device device;
    return static_cast<std::uint32_t>(device());
}

}  // namespace zorv
