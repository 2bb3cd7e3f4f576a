// DirectShow for audio files: a filter graph that renders Ogg Vorbis and PCM wave files into our mixer.
// Other formats fail RenderFile. Only the methods the system calls are offered.
#pragma once

#include "objbase.h"
#include "unknwn.h"
#include "winerror.h"
#include "wintypes.h"

typedef double REFTIME;
typedef LONG OAFilterState;
#define OATRUE (-1)
#define OAFALSE (0)

#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03

#define VFW_E_NOT_CONNECTED (static_cast<HRESULT>(0x80040209L))
#define VFW_E_WRONG_STATE (static_cast<HRESULT>(0x80040227L))
#define VFW_E_INVALID_FILE_FORMAT (static_cast<HRESULT>(0x8004022FL))
#define VFW_E_NO_AUDIO_HARDWARE (static_cast<HRESULT>(0x80040256L))
#define VFW_E_UNSUPPORTED_STREAM (static_cast<HRESULT>(0x80040265L))

extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_IMediaPosition;
extern const IID IID_IBasicAudio;
extern const IID IID_IVideoWindow;

struct IGraphBuilder : public IUnknown {
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
};

struct IMediaControl : public IUnknown {
  virtual HRESULT Run() = 0;
  virtual HRESULT Stop() = 0;
};

struct IMediaEvent : public IUnknown {
  // E_ABORT when the time-out passes first; VFW_E_WRONG_STATE when the graph is not running.
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG *eventCode) = 0;
};

struct IMediaPosition : public IUnknown {
  virtual HRESULT get_Duration(REFTIME *length) = 0;
  virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
  virtual HRESULT get_CurrentPosition(REFTIME *time) = 0;
};

struct IBasicAudio : public IUnknown {
  // Hundredths of a decibel, -10000 (silence) to 0.
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG *volume) = 0;
};

struct IVideoWindow : public IUnknown {
  // An audio-only graph has no video window: E_NOINTERFACE.
  virtual HRESULT put_AutoShow(LONG autoShow) = 0;
};
