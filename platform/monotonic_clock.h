// The one steady clock of the platform layer: seconds that only ever go
// forward, with no midnight and no date in them, for measuring how long
// something took or waited.
#pragma once

namespace platform {

// Seconds on CLOCK_MONOTONIC, with the fraction.
double MonotonicSeconds();

}  // namespace platform
