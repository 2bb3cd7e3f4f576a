// The platform's own control of the multimedia clock (not a Windows interface): a test can make timeGetTime follow
// a count of its own, such as the frames an audio capture sink has mixed, instead of the monotonic clock.
#pragma once

#include "wintypes.h"

namespace fernmoor::platform {

// Until called again with nullptr, timeGetTime returns source() (GetTickCount and the counters keep real time).
void SetMultimediaClock(DWORD (*source)());

}  // namespace fernmoor::platform
