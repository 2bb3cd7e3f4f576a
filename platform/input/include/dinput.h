// DirectInput 8: the system mouse and keyboard devices.
#pragma once

#include "unknwn.h"
#include "winerror.h"
#include "wintypes.h"

#ifndef DIRECTINPUT_VERSION
// Applies only when the including code has not chosen a version first. DirectInput8Create accepts
// 0x0800 alone, so code that defines another value and passes it on gets an error.
#define DIRECTINPUT_VERSION 0x0800
#endif

#define DI_OK S_OK
// A success code: SUCCEEDED holds for it, so only a comparison with DI_OK tells that Unacquire
// found nothing acquired.
#define DI_NOTATTACHED S_FALSE
#define DI_POLLEDDEVICE (static_cast<HRESULT>(0x00000002L))
// Severity 1, the Win32 facility and a system error code are packed into one value: 1150 is 0x47E,
// which gives 0x8007047E.
#define DIERR_OLDDIRECTINPUTVERSION MAKE_HRESULT(1, FACILITY_WIN32, 1150)
#define DIERR_BETADIRECTINPUTVERSION MAKE_HRESULT(1, FACILITY_WIN32, 1153)
#define DIERR_BADDRIVERVER MAKE_HRESULT(1, FACILITY_WIN32, 119)
#define DIERR_DEVICENOTREG (static_cast<HRESULT>(0x80040154L))
#define DIERR_NOTFOUND MAKE_HRESULT(1, FACILITY_WIN32, 2)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_NOTINITIALIZED MAKE_HRESULT(1, FACILITY_WIN32, 21)
#define DIERR_ALREADYINITIALIZED MAKE_HRESULT(1, FACILITY_WIN32, 1247)
#define DIERR_INPUTLOST MAKE_HRESULT(1, FACILITY_WIN32, 30)
#define DIERR_ACQUIRED MAKE_HRESULT(1, FACILITY_WIN32, 170)
#define DIERR_NOTACQUIRED MAKE_HRESULT(1, FACILITY_WIN32, 12)

// SetCooperativeLevel wants exactly one of the first two and exactly one of the next two: 0x06
// (nonexclusive, foreground) passes, 0x03 is refused.
#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

// Data format of a device.
typedef struct _DIOBJECTDATAFORMAT {
  // Null accepts an object of any type that fits dwType, as the mouse formats do for their
  // buttons.
  const GUID *pguid;
  // Byte offset of the value in the state buffer: 12 for the first mouse button, after three axes
  // of 4 bytes.
  DWORD dwOfs;
  // The kind is in the low byte, the instance in bits 8 to 23; the top bit marks an object the
  // device may lack.
  DWORD dwType;
  DWORD dwFlags;
} DIOBJECTDATAFORMAT, *LPDIOBJECTDATAFORMAT;
typedef const DIOBJECTDATAFORMAT *LPCDIOBJECTDATAFORMAT;

typedef struct _DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  // Size in bytes of the state; GetDeviceState must be called with exactly this size.
  DWORD dwDataSize;
  DWORD dwNumObjs;
  // Borrowed, not owned: the table must live as long as the format. The pointer is not to const,
  // so the tables behind it are not const either.
  LPDIOBJECTDATAFORMAT rgodf;
} DIDATAFORMAT, *LPDIDATAFORMAT;
typedef const DIDATAFORMAT *LPCDIDATAFORMAT;

#define DIDF_ABSAXIS 0x00000001
#define DIDF_RELAXIS 0x00000002

typedef struct _DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[4];
} DIMOUSESTATE, *LPDIMOUSESTATE;

// Starts with the layout of DIMOUSESTATE (16 bytes) and adds four buttons, 20 bytes in all.
// GetDeviceState relies on that common start to fill both through one pointer type.
typedef struct _DIMOUSESTATE2 {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[8];
} DIMOUSESTATE2, *LPDIMOUSESTATE2;

extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIKeyboard;

extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_Button;
extern const GUID GUID_Key;
extern const IID IID_IDirectInput8A;
extern const IID IID_IDirectInputDevice8A;

// Keyboard scan codes (indices into the keyboard state).
#define DIK_ESCAPE 0x01
// Digits follow the keyboard's row, so 0 comes after 9. MakeScanCodes counts up from DIK_1, DIK_Q,
// DIK_A, DIK_Z and DIK_F1, so those runs must stay unbroken.
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_3 0x04
#define DIK_4 0x05
#define DIK_5 0x06
#define DIK_6 0x07
#define DIK_7 0x08
#define DIK_8 0x09
#define DIK_9 0x0A
#define DIK_0 0x0B
#define DIK_MINUS 0x0C
#define DIK_EQUALS 0x0D
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
#define DIK_Q 0x10
#define DIK_W 0x11
#define DIK_E 0x12
#define DIK_R 0x13
#define DIK_T 0x14
#define DIK_Y 0x15
#define DIK_U 0x16
#define DIK_I 0x17
#define DIK_O 0x18
#define DIK_P 0x19
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_D 0x20
#define DIK_F 0x21
#define DIK_G 0x22
#define DIK_H 0x23
#define DIK_J 0x24
#define DIK_K 0x25
#define DIK_L 0x26
#define DIK_LSHIFT 0x2A
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_B 0x30
#define DIK_N 0x31
#define DIK_M 0x32
#define DIK_COMMA 0x33
#define DIK_PERIOD 0x34
#define DIK_RSHIFT 0x36
#define DIK_MULTIPLY 0x37
#define DIK_LMENU 0x38
#define DIK_SPACE 0x39
#define DIK_CAPITAL 0x3A
#define DIK_F1 0x3B
#define DIK_F2 0x3C
#define DIK_F3 0x3D
#define DIK_F4 0x3E
#define DIK_F5 0x3F
#define DIK_F6 0x40
#define DIK_F7 0x41
#define DIK_F8 0x42
#define DIK_F9 0x43
#define DIK_F10 0x44
#define DIK_NUMLOCK 0x45
#define DIK_SCROLL 0x46
#define DIK_NUMPAD7 0x47
#define DIK_NUMPAD8 0x48
#define DIK_NUMPAD9 0x49
#define DIK_SUBTRACT 0x4A
#define DIK_NUMPAD4 0x4B
#define DIK_NUMPAD5 0x4C
#define DIK_NUMPAD6 0x4D
#define DIK_ADD 0x4E
#define DIK_NUMPAD1 0x4F
#define DIK_NUMPAD2 0x50
#define DIK_NUMPAD3 0x51
#define DIK_NUMPAD0 0x52
#define DIK_DECIMAL 0x53
// Does not follow DIK_F10 (0x44), so F11 and F12 cannot be reached by counting from DIK_F1.
#define DIK_F11 0x57
#define DIK_F12 0x58
// From here on the codes carry the 0x80 bit, which tells a key from its twin: right control is
// left control's 0x1D plus 0x80, Home is numpad 7's 0x47 plus 0x80.
#define DIK_RCONTROL 0x9D
#define DIK_DIVIDE 0xB5
#define DIK_SYSRQ 0xB7
#define DIK_RMENU 0xB8
#define DIK_PAUSE 0xC5
#define DIK_HOME 0xC7
#define DIK_UP 0xC8
#define DIK_PRIOR 0xC9
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_END 0xCF
#define DIK_DOWN 0xD0
#define DIK_NEXT 0xD1
#define DIK_INSERT 0xD2
#define DIK_DELETE 0xD3
#define DIK_LWIN 0xDB
#define DIK_RWIN 0xDC

// Call SetDataFormat before Acquire, and Acquire before GetDeviceState; Release gives the device
// back.
struct IDirectInputDevice8A : public IUnknown {
  virtual HRESULT GetCapabilities(void *caps) = 0;
  virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  virtual HRESULT Poll() = 0;
};
typedef IDirectInputDevice8A *LPDIRECTINPUTDEVICE8A, *LPDIRECTINPUTDEVICE8;
typedef IDirectInputDevice8A IDirectInputDevice8;

struct IDirectInput8A : public IUnknown {
  // The device comes with one reference, which the caller must release.
  virtual HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A *device, LPUNKNOWN outer) = 0;
};
typedef IDirectInput8A *LPDIRECTINPUT8A, *LPDIRECTINPUT8;
typedef IDirectInput8A IDirectInput8;
#define IID_IDirectInput8 IID_IDirectInput8A
#define IID_IDirectInputDevice8 IID_IDirectInputDevice8A

HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID *out, LPUNKNOWN outer);
