// The program's one DirectSound device, its primary buffer and 3D listener, set up once at start-up.
#pragma once

#include <windows.h>

#include <string>

#include "dsound.h"

extern IDirectSound8 *g_pDS;
extern IDirectSoundBuffer *g_pDSBPrimary;
extern IDirectSound3DListener8 *g_pDSListener;
// Filled by GetAllParameters at set-up; the scene writes the camera into it each frame.
extern DS3DLISTENER g_dsListenerParams;
extern D3DVECTOR g_vListenerPos;
extern DSCAPS g_dsCaps;
// The primary buffer's volume when set-up read it; the application puts it back at shutdown.
extern LONG g_lSavedPrimaryVolume;

// Creates the device for the window, logs its devices and capabilities, sets the priority level, the primary
// buffer (44100 Hz stereo 16-bit) and the listener. Objects made before a failure stay for the shutdown to release.
HRESULT InitDirectSound(HWND window);
// The description of the device's speaker configuration.
std::string GetSoundDeviceSpeakerConfig();

// The scene's listener update: the camera's position, velocity and orientation into the listener, applied at once.
HRESULT UpdateSoundListener(const D3DVECTOR &position, const D3DVECTOR &velocity, const D3DVECTOR &front,
                            const D3DVECTOR &top);
// The listener's roll-off factor from the tuning; a failure is logged.
HRESULT SetSoundListenerRolloff(float rolloff);
