// Shared inside the debug family: the signal of the fault being handled, for the dump.
#pragma once

namespace fernmoor_debug {

void SetFaultSignal(int signal);
int FaultSignal();

}  // namespace fernmoor_debug
