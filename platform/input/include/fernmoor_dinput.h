// The platform's own switch for DirectInput: tests can make it unavailable. Not a Windows interface.
#pragma once

namespace fernmoor::platform {
// When false, DirectInput8Create fails as on a system without DirectInput.
void SetDirectInputAvailable(bool available);
}  // namespace fernmoor::platform
