// DirectSound 8: the device object, primary and secondary buffers, 3D buffers and the 3D listener.
// Backed by our own mixer (see audio_device.h) over SDL2 audio.
#pragma once

#include "mmreg.h"
#include "unknwn.h"
#include "winerror.h"
#include "wintypes.h"

#ifndef D3DVECTOR_DEFINED
#define D3DVECTOR_DEFINED
// The guard lets another header bring the same record first, as long as it sets D3DVECTOR_DEFINED
// too. Three floats without padding make 12 bytes, on which the 3D record sizes asserted below
// depend.
typedef struct _D3DVECTOR {
  float x;
  float y;
  float z;
} D3DVECTOR;
#endif
typedef D3DVECTOR *LPD3DVECTOR;
typedef const D3DVECTOR *LPCD3DVECTOR;
typedef float D3DVALUE;

// Results.
#define _FACDS 0x878
// Severity 1 marks the result as a failure: DSERR_BUFFERLOST, code 150, becomes 0x88780096.
#define MAKE_DSHRESULT(code) MAKE_HRESULT(1, _FACDS, code)
#define DS_OK S_OK
// Severity 0, so SUCCEEDED accepts it although it is 0x0878000A and not DS_OK. A test for equality
// with DS_OK would take it for a failure.
#define DS_NO_VIRTUALIZATION MAKE_HRESULT(0, _FACDS, 10)
#define DSERR_ALLOCATED MAKE_DSHRESULT(10)
#define DSERR_CONTROLUNAVAIL MAKE_DSHRESULT(30)
// The same number as the general COM code, as with DSERR_GENERIC, DSERR_OUTOFMEMORY and
// DSERR_UNSUPPORTED below; a switch cannot have a case for both names.
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL MAKE_DSHRESULT(50)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED MAKE_DSHRESULT(70)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT MAKE_DSHRESULT(100)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER MAKE_DSHRESULT(120)
#define DSERR_ALREADYINITIALIZED MAKE_DSHRESULT(130)
#define DSERR_NOAGGREGATION (static_cast<HRESULT>(0x80040110L))
#define DSERR_BUFFERLOST MAKE_DSHRESULT(150)
#define DSERR_OTHERAPPHASPRIO MAKE_DSHRESULT(160)
#define DSERR_UNINITIALIZED MAKE_DSHRESULT(170)
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_ACCESSDENIED E_ACCESSDENIED
#define DSERR_BUFFERTOOSMALL MAKE_DSHRESULT(180)

// Device capabilities.
#define DSCAPS_PRIMARYMONO 0x00000001
#define DSCAPS_PRIMARYSTEREO 0x00000002
#define DSCAPS_PRIMARY8BIT 0x00000004
#define DSCAPS_PRIMARY16BIT 0x00000008
#define DSCAPS_CONTINUOUSRATE 0x00000010
#define DSCAPS_EMULDRIVER 0x00000020
#define DSCAPS_CERTIFIED 0x00000040
#define DSCAPS_SECONDARYMONO 0x00000100
#define DSCAPS_SECONDARYSTEREO 0x00000200
#define DSCAPS_SECONDARY8BIT 0x00000400
#define DSCAPS_SECONDARY16BIT 0x00000800

// Cooperative levels.
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
// The levels are numbers and not bits: 3 is also 1 | 2, so compare a level for equality instead of
// testing it with a mask.
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// Speaker configuration.
#define DSSPEAKER_DIRECTOUT 0x00000000
#define DSSPEAKER_HEADPHONE 0x00000001
#define DSSPEAKER_MONO 0x00000002
#define DSSPEAKER_QUAD 0x00000003
#define DSSPEAKER_STEREO 0x00000004
#define DSSPEAKER_SURROUND 0x00000005
#define DSSPEAKER_5POINT1 0x00000006
#define DSSPEAKER_7POINT1 0x00000007
// Angles in degrees: 5, 10, 20 and 180. They share numbers with the configurations above (5 is
// also DSSPEAKER_SURROUND), so a value has a meaning only in its own byte of the combined word.
#define DSSPEAKER_GEOMETRY_MIN 0x00000005
#define DSSPEAKER_GEOMETRY_NARROW 0x0000000A
#define DSSPEAKER_GEOMETRY_WIDE 0x00000014
#define DSSPEAKER_GEOMETRY_MAX 0x000000B4
// Configuration in bits 0 to 7, geometry in bits 16 to 23. Stereo with wide geometry gives
// 0x00140004, from which the two macros below take back 4 and 20. The BYTE casts keep an oversized
// argument from spilling into the other field.
#define DSSPEAKER_COMBINED(c, g) (static_cast<DWORD>(static_cast<BYTE>(c)) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 16))
#define DSSPEAKER_CONFIG(a) (static_cast<BYTE>(a))
#define DSSPEAKER_GEOMETRY(a) (static_cast<BYTE>((static_cast<DWORD>(a) >> 16) & 0x00FF))

// Buffer capabilities.
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_CTRLFX 0x00000200
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000
#define DSBCAPS_LOCDEFER 0x00040000

// The flag for Play and the bits from GetStatus are separate sets: looping is 1 in the first and 4
// in the second. Testing a status with DSBPLAY_LOOPING would really ask whether the buffer is
// playing.
#define DSBPLAY_LOOPING 0x00000001
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

// Zero lies below DSBFREQUENCY_MIN, so it can stand for the rate of the buffer's own format
// without clashing with a real rate. A range check has to let it through first.
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000
#define DSBPAN_LEFT -10000
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
// Hundredths of a decibel: -600 is about half the amplitude, -10000 (-100 dB) a factor of 0.00001.
// With 0 as the maximum, a buffer can be made quieter than its data but not louder.
#define DSBVOLUME_MIN -10000
#define DSBVOLUME_MAX 0
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

// 3D.
#define DS3DMODE_NORMAL 0x00000000
#define DS3DMODE_HEADRELATIVE 0x00000001
#define DS3DMODE_DISABLE 0x00000002
#define DS3D_IMMEDIATE 0x00000000
#define DS3D_DEFERRED 0x00000001
// The smallest normal float and not zero, because the factor scales distances and must stay
// positive.
#define DS3D_MINDISTANCEFACTOR 1.175494351e-38f
#define DS3D_MAXDISTANCEFACTOR 3.402823466e+38f
#define DS3D_DEFAULTDISTANCEFACTOR 1.0f
#define DS3D_MINROLLOFFFACTOR 0.0f
#define DS3D_MAXROLLOFFFACTOR 10.0f
#define DS3D_DEFAULTROLLOFFFACTOR 1.0f
#define DS3D_MINDOPPLERFACTOR 0.0f
#define DS3D_MAXDOPPLERFACTOR 10.0f
#define DS3D_DEFAULTDOPPLERFACTOR 1.0f
#define DS3D_DEFAULTMINDISTANCE 1.0f
#define DS3D_DEFAULTMAXDISTANCE 1000000000.0f
#define DS3D_MINCONEANGLE 0
#define DS3D_MAXCONEANGLE 360
// With both cone angles at 360 degrees no direction lies outside the cone, so the outside volume
// has no effect until the angles are narrowed.
#define DS3D_DEFAULTCONEANGLE 360
#define DS3D_DEFAULTCONEOUTSIDEVOLUME DSBVOLUME_MAX

// Twenty-four DWORDs, 96 bytes. In this and the other records that start with dwSize, the caller
// sets that field to the record's size before passing it in.
typedef struct _DSCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMinSecondarySampleRate;
  DWORD dwMaxSecondarySampleRate;
  DWORD dwPrimaryBuffers;
  DWORD dwMaxHwMixingAllBuffers;
  DWORD dwMaxHwMixingStaticBuffers;
  DWORD dwMaxHwMixingStreamingBuffers;
  DWORD dwFreeHwMixingAllBuffers;
  DWORD dwFreeHwMixingStaticBuffers;
  DWORD dwFreeHwMixingStreamingBuffers;
  DWORD dwMaxHw3DAllBuffers;
  DWORD dwMaxHw3DStaticBuffers;
  DWORD dwMaxHw3DStreamingBuffers;
  DWORD dwFreeHw3DAllBuffers;
  DWORD dwFreeHw3DStaticBuffers;
  DWORD dwFreeHw3DStreamingBuffers;
  DWORD dwTotalHwMemBytes;
  DWORD dwFreeHwMemBytes;
  DWORD dwMaxContigFreeHwMemBytes;
  DWORD dwUnlockTransferRateHwBuffers;
  DWORD dwPlayCpuOverheadSwBuffers;
  DWORD dwReserved1;
  DWORD dwReserved2;
} DSCAPS, *LPDSCAPS;
typedef const DSCAPS *LPCDSCAPS;

typedef struct _DSBCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
} DSBCAPS, *LPDSBCAPS;
typedef const DSBCAPS *LPCDSBCAPS;

// The format pointer makes the size depend on the platform: 16 + 8 + 16 = 40 bytes with 8-byte
// pointers, 36 with 4-byte ones. Fill dwSize with sizeof and never with a fixed number.
typedef struct _DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC *LPCDSBUFFERDESC;

// Three vectors of 12 bytes and seven 4-byte fields: 36 + 28 = 64 bytes.
typedef struct _DS3DBUFFER {
  DWORD dwSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  DWORD dwInsideConeAngle;
  DWORD dwOutsideConeAngle;
  D3DVECTOR vConeOrientation;
  LONG lConeOutsideVolume;
  D3DVALUE flMinDistance;
  D3DVALUE flMaxDistance;
  DWORD dwMode;
} DS3DBUFFER, *LPDS3DBUFFER;
typedef const DS3DBUFFER *LPCDS3DBUFFER;

// Four vectors and four 4-byte fields: 48 + 16 = 64 bytes, the same size as DS3DBUFFER, so dwSize
// cannot tell the two records apart.
typedef struct _DS3DLISTENER {
  DWORD dwSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront;
  D3DVECTOR vOrientTop;
  D3DVALUE flDistanceFactor;
  D3DVALUE flRolloffFactor;
  D3DVALUE flDopplerFactor;
} DS3DLISTENER, *LPDS3DLISTENER;
typedef const DS3DLISTENER *LPCDS3DLISTENER;

// Adding, removing or widening a field stops the build here, before a caller's dwSize can disagree
// with the record.
static_assert(sizeof(DSCAPS) == 96, "DSCAPS is 96 bytes");
static_assert(sizeof(DS3DBUFFER) == 64, "DS3DBUFFER is 64 bytes");
static_assert(sizeof(DS3DLISTENER) == 64, "DS3DLISTENER is 64 bytes");

extern const IID IID_IDirectSound8;
extern const IID IID_IDirectSoundBuffer;
extern const IID IID_IDirectSound3DBuffer;
extern const IID IID_IDirectSound3DListener;
// The names ending in 8 are aliases of the same identifiers, so a query under either name asks for
// the same interface.
#define IID_IDirectSound3DListener8 IID_IDirectSound3DListener
#define IID_IDirectSound3DBuffer8 IID_IDirectSound3DBuffer
extern const GUID DS3DALG_DEFAULT;
extern const GUID DSDEVID_DefaultPlayback;

// The order of the methods fixes their virtual table slots. Callers and implementations must be
// built against the same declaration; after a reordering, code that was not rebuilt would call the
// wrong method.
struct IDirectSoundBuffer : public IUnknown {
  virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
  // Both cursors are byte offsets into the buffer, not frames: in 16-bit stereo, offset 4000 is
  // frame 1000.
  virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
  virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) = 0;
  virtual HRESULT GetVolume(LPLONG volume) = 0;
  virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
  virtual HRESULT GetStatus(LPDWORD status) = 0;
  // The buffer is a ring, so a range that crosses its end comes back in two parts. In a buffer of
  // 1000 bytes, 300 bytes from offset 900 give 100 bytes there and 200 at the start. A range that
  // does not wrap leaves the second part empty.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID *audioPtr1, LPDWORD audioBytes1, LPVOID *audioPtr2,
                       LPDWORD audioBytes2, DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD newPosition) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT Stop() = 0;
  // Takes the pointers that Lock returned, with the number of bytes really written to each part.
  virtual HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2, DWORD audioBytes2) = 0;
  // Getting a lost buffer back does not bring back its sound: the caller has to write the samples
  // again before playing it.
  virtual HRESULT Restore() = 0;
};
typedef IDirectSoundBuffer *LPDIRECTSOUNDBUFFER;

struct IDirectSound3DBuffer : public IUnknown {
  virtual HRESULT GetAllParameters(LPDS3DBUFFER parameters) = 0;
  virtual HRESULT GetPosition(LPD3DVECTOR position) = 0;
  virtual HRESULT GetVelocity(LPD3DVECTOR velocity) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};
typedef IDirectSound3DBuffer *LPDIRECTSOUND3DBUFFER;
typedef IDirectSound3DBuffer IDirectSound3DBuffer8;

struct IDirectSound3DListener : public IUnknown {
  virtual HRESULT GetAllParameters(LPDS3DLISTENER parameters) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) = 0;
  virtual HRESULT SetDistanceFactor(D3DVALUE distanceFactor, DWORD apply) = 0;
  virtual HRESULT SetRolloffFactor(D3DVALUE rolloffFactor, DWORD apply) = 0;
};
typedef IDirectSound3DListener IDirectSound3DListener8;
typedef IDirectSound3DListener *LPDIRECTSOUND3DLISTENER;
typedef IDirectSound3DListener8 *LPDIRECTSOUND3DLISTENER8;

struct IDirectSound8 : public IUnknown {
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER *buffer, LPUNKNOWN outer) = 0;
  virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT GetSpeakerConfig(LPDWORD speakerConfig) = 0;
};
typedef IDirectSound8 *LPDIRECTSOUND8;

// The callback returns TRUE to go on and FALSE to end the listing. Copy the texts if they are
// needed after the call.
typedef BOOL(CALLBACK *LPDSENUMCALLBACKA)(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context);

// Lists the output devices: the default device first (null GUID, "Primary Sound Driver"), then each one SDL offers.
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context);
#define DirectSoundEnumerate DirectSoundEnumerateA
// Opens the default output device (device null or DSDEVID_DefaultPlayback).
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8 *directSound, LPUNKNOWN outer);
