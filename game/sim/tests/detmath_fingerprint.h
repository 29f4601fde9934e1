#pragma once
#include <cstdint>

namespace zorv::dm {

// FNV-1a 64 over the result bits of every detmath function on a fixed pseudo-random argument
// set (100000 arguments each). Native and WebAssembly builds must agree on it.
std::uint64_t detmath_fingerprint();

// The value both targets produced when detmath was last changed on purpose.
inline constexpr std::uint64_t kDetmathFingerprint = 0x1dfbc9885ba49d66ull;

}  // namespace zorv::dm
