#pragma once

#include <cstdint>

namespace fluvane {

// Gives the random part of the temporary names this process makes from the
// source (null restores the system's), so that a test can make a planted
// name meet the one the writer picks.
void SetTemporaryRandomSource(std::uint32_t (*source)());

}  // namespace fluvane
