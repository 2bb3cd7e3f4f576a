/*
 * Brings up DirectSound and keeps the device, the primary buffer and the 3D listener in globals
 * that other sound code reads. InitDirectSound has to succeed first: it creates the device, logs
 * its abilities, creates the primary buffer and gets the listener from it. After that,
 * UpdateSoundListener and SetSoundListenerRolloff change the listener and keep g_dsListenerParams
 * in step. Both return E_FAIL while there is no listener, and GetSoundDeviceSpeakerConfig returns
 * a fixed text while there is no device.
 */
#include "Engine/Sound/DirectSoundSetup.h"

#include "Engine/Utils/Log.h"
#include "dxerr.h"

IDirectSound8 *g_pDS = nullptr;
IDirectSoundBuffer *g_pDSBPrimary = nullptr;
IDirectSound3DListener8 *g_pDSListener = nullptr;
// Holds the complete listener state, since SetAllParameters replaces all values at once. A setting
// changed by another call must be copied in here, or the next UpdateSoundListener puts the old
// value back.
DS3DLISTENER g_dsListenerParams{};
D3DVECTOR g_vListenerPos{0, 0, 0};
DSCAPS g_dsCaps{};
LONG g_lSavedPrimaryVolume = 0;

namespace {

BOOL CALLBACK LogSoundDevice(LPGUID, LPCSTR description, LPCSTR module, LPVOID) {
  CLog::Print(" Sound device: %s\n", description);
  CLog::Print(" Device module: %s\n", module);
  // TRUE keeps the enumeration going; FALSE would end it after the first device.
  return TRUE;
}

void LogDeviceCaps() {
  g_dsCaps = DSCAPS{};
  // GetCaps rejects a block whose dwSize is not set.
  g_dsCaps.dwSize = sizeof(DSCAPS);
  const HRESULT hr = g_pDS->GetCaps(&g_dsCaps);
  if (FAILED(hr)) CLog::Print("  GetSoundDeviceBufferCaps error: GetCaps returned %s\n", DXGetErrorString(hr));
  CLog::Print(" Sound device parameters:\n");
  const DWORD flags = g_dsCaps.dwFlags;
  if (flags & DSCAPS_EMULDRIVER) CLog::Print("  is being emulated through the waveform-audio functions\n");
  if (flags & DSCAPS_PRIMARY16BIT) CLog::Print("  supports primary sound buffers with 16-bit samples\n");
  if (flags & DSCAPS_PRIMARYSTEREO) CLog::Print("  supports stereo primary buffers\n");
  if (flags & DSCAPS_SECONDARY16BIT)
    CLog::Print("  supports hardware-mixed secondary sound buffers with 16-bit samples\n");
  if (flags & DSCAPS_SECONDARYSTEREO) CLog::Print("  supports hardware-mixed stereo secondary buffers\n");
  CLog::Print("  supports sample rates from %u Hz to %u Hz\n", g_dsCaps.dwMinSecondarySampleRate,
              g_dsCaps.dwMaxSecondarySampleRate);
  CLog::Print("  number of unallocated static buffers %u\n", g_dsCaps.dwFreeHwMixingStaticBuffers);
  CLog::Print("  maximum number of static buffers %u\n", g_dsCaps.dwMaxHwMixingStaticBuffers);
  CLog::Print("  number of unallocated 3-D buffers %u\n", g_dsCaps.dwFreeHw3DStaticBuffers);
  CLog::Print("  maximum number of static 3-D buffers %u\n", g_dsCaps.dwMaxHw3DStaticBuffers);
}

}  // namespace

HRESULT InitDirectSound(HWND window) {
  // S_FALSE, meaning COM was already initialised on this thread, passes the FAILED test, and setup
  // goes on.
  HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) {
    CLog::Print("  InitDirectSound error: CoInitialize returned %s\n", DXGetErrorString(hr));
    return hr;
  }
  DirectSoundEnumerateA(&LogSoundDevice, nullptr);
  hr = DirectSoundCreate8(nullptr, &g_pDS, nullptr);
  if (FAILED(hr)) {
    CLog::Print("  InitDirectSound error: DirectSoundCreate8 returned %s\n", DXGetErrorString(hr));
    return hr;
  }
  LogDeviceCaps();
  CLog::Print("%s\n", GetSoundDeviceSpeakerConfig().c_str());
  // The priority level has to be set before SetFormat further down, which DirectSound refuses at
  // the normal level.
  hr = g_pDS->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(hr)) {
    CLog::Print("  InitDirectSound error: SetCooperativeLevel returned %s\n", DXGetErrorString(hr));
    return hr;
  }
  // A primary buffer must be described with a size of 0 and a null format pointer, which the
  // zeroed structure provides; SetFormat sets the format later. DSBCAPS_CTRL3D is what makes the
  // listener interface available.
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
  hr = g_pDS->CreateSoundBuffer(&desc, &g_pDSBPrimary, nullptr);
  if (FAILED(hr)) {
    CLog::Print("  InitDirectSound error: CreateSoundBuffer with DSBCAPS_CTRLVOLUME returned %s\n",
                DXGetErrorString(hr));
    // Second try without volume control, so a device that refuses that flag can still provide a
    // listener. Only when this fails too does the setup end.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    hr = g_pDS->CreateSoundBuffer(&desc, &g_pDSBPrimary, nullptr);
    if (FAILED(hr)) {
      CLog::Print("  InitDirectSound error: CreateSoundBuffer returned %s\n", DXGetErrorString(hr));
      return hr;
    }
  }
  hr = g_pDSBPrimary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void **>(&g_pDSListener));
  if (FAILED(hr)) {
    CLog::Print("  InitDirectSound error: QueryInterface( IID_IDirectSound3DListener8 ) returned %s\n",
                DXGetErrorString(hr));
    return hr;
  }
  g_dsListenerParams = DS3DLISTENER{};
  g_dsListenerParams.dwSize = sizeof(DS3DLISTENER);
  // Loads the current values of fields such as the distance and rolloff factors, because
  // UpdateSoundListener sends them back without setting them itself.
  g_pDSListener->GetAllParameters(&g_dsListenerParams);
  g_vListenerPos = D3DVECTOR{0, 0, 0};
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  // Must agree with the other fields: 2 channels of 16 bits make 4 bytes per frame, and 44100
  // frames of 4 bytes make 176400 bytes per second.
  format.nAvgBytesPerSec = 176400;
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  hr = g_pDSBPrimary->SetFormat(&format);
  if (FAILED(hr)) {
    CLog::Print("  InitDirectSound error: SetFormat returned %s\n", DXGetErrorString(hr));
    return hr;
  }
  // In hundredths of a decibel, with 0 as full volume. The result does not decide success, as the
  // fallback buffer has no volume control to read.
  g_pDSBPrimary->GetVolume(&g_lSavedPrimaryVolume);
  return S_OK;
}

std::string GetSoundDeviceSpeakerConfig() {
  const char *unknown = "unknown speaker config";
  if (!g_pDS) return unknown;
  DWORD config = 0;
  const HRESULT hr = g_pDS->GetSpeakerConfig(&config);
  if (FAILED(hr)) {
    CLog::Print("  GetSoundDeviceSpeakerConfig error: GetSpeakerConfig returned %s\n", DXGetErrorString(hr));
    return unknown;
  }
  // The value packs the layout into its low byte and the stereo angle into bits 16 to 23. For
  // example, 0x00140004 splits into layout 4, stereo, and angle 0x14, so the text names an arc of
  // 20 degrees.
  switch (DSSPEAKER_CONFIG(config)) {
    case DSSPEAKER_DIRECTOUT:
      return "The audio is passed through directly, without being configured for speakers.";
    case DSSPEAKER_HEADPHONE: return "The audio is played through headphones.";
    case DSSPEAKER_MONO: return "The audio is played through a single speaker.";
    case DSSPEAKER_QUAD: return "The audio is played through quadraphonic speakers.";
    case DSSPEAKER_STEREO: {
      std::string text = "The audio is played through stereo speakers.\n";
      switch (DSSPEAKER_GEOMETRY(config)) {
        case 5: text += "The speakers are directed over an arc of 5 degrees."; break;
        case 10: text += "The speakers are directed over an arc of 10 degrees."; break;
        case 20: text += "The speakers are directed over an arc of 20 degrees."; break;
        case 180: text += "The speakers are directed over an arc of 180 degrees."; break;
        // Other angles leave just the first sentence with its line break.
        default: break;
      }
      return text;
    }
    case DSSPEAKER_SURROUND: return "The audio is played through surround speakers.";
    case DSSPEAKER_5POINT1:
      return "The audio is played through a speaker arrangement of five surround speakers with a subwoofer.";
    case DSSPEAKER_7POINT1:
      return "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer.";
    default: return unknown;
  }
}

HRESULT UpdateSoundListener(const D3DVECTOR &position, const D3DVECTOR &velocity, const D3DVECTOR &front,
                            const D3DVECTOR &top) {
  g_vListenerPos = position;
  g_dsListenerParams.dwSize = sizeof(DS3DLISTENER);
  g_dsListenerParams.vPosition = position;
  g_dsListenerParams.vVelocity = velocity;
  g_dsListenerParams.vOrientFront = front;
  g_dsListenerParams.vOrientTop = top;
  // Factor 0 switches the Doppler effect off, so the velocity is passed on but does not shift the
  // pitch.
  g_dsListenerParams.flDopplerFactor = 0.0f;
  // Tested after the cache update, so the stored position is current even without a listener.
  if (!g_pDSListener) return E_FAIL;
  return g_pDSListener->SetAllParameters(&g_dsListenerParams, DS3D_IMMEDIATE);
}

HRESULT SetSoundListenerRolloff(float rolloff) {
  if (!g_pDSListener) return E_FAIL;
  const HRESULT hr = g_pDSListener->SetRolloffFactor(rolloff, DS3D_IMMEDIATE);
  if (FAILED(hr)) {
    CLog::Print("  SetRolloffFactor error: SetRolloffFactor returned %s\n", DXGetErrorString(hr));
  } else {
    // Copied only on success, so the block does not carry a value the device has refused.
    g_dsListenerParams.flRolloffFactor = rolloff;
  }
  return hr;
}
