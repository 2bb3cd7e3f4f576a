// DirectInput 8 over the platform's input state: relative mouse motion and the keyboard by scan code.
#include <array>
#include <atomic>

#include "dinput.h"
#include "fernmoor_dinput.h"
#include "fernmoor_user.h"
#include "winuser.h"

// Serves DirectInput's mouse and keyboard from the platform's mouse readers and key state.
// DirectInput8Create checks the request and hands out a DirectInput, whose CreateDevice makes a
// Device for one of the two. A Device needs a data format before it can be acquired, and must be
// acquired before GetDeviceState, which pumps the system's events and then fills the caller's
// buffer. Keys pass through g_scanCodes, a table from virtual keys to scan codes built once at
// start-up. Both classes count references through ComObject.
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const IID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};

namespace {

// All instance bits set: any axis or button of the kind will do, while each keyboard entry names
// one key.
constexpr DWORD kAnyInstance = 0x00FFFF00;
// Two bits, as an axis may be relative or absolute; kButton likewise covers push and toggle
// buttons.
constexpr DWORD kAxis = 0x00000003;
constexpr DWORD kButton = 0x0000000C;
constexpr DWORD kOptional = 0x80000000;

// The first seven objects are the plain mouse format's as well.
DIOBJECTDATAFORMAT g_mouse2Objects[11] = {
    {&GUID_XAxis, 0, kAxis | kAnyInstance, 0},
    {&GUID_YAxis, 4, kAxis | kAnyInstance, 0},
    {&GUID_ZAxis, 8, kAxis | kAnyInstance | kOptional, 0},
    {nullptr, 12, kButton | kAnyInstance, 0},
    {nullptr, 13, kButton | kAnyInstance, 0},
    {nullptr, 14, kButton | kAnyInstance | kOptional, 0},
    {nullptr, 15, kButton | kAnyInstance | kOptional, 0},
    {nullptr, 16, kButton | kAnyInstance | kOptional, 0},
    {nullptr, 17, kButton | kAnyInstance | kOptional, 0},
    {nullptr, 18, kButton | kAnyInstance | kOptional, 0},
    {nullptr, 19, kButton | kAnyInstance | kOptional, 0},
};

// One entry for each byte of the key state, with the scan code as both offset and instance: entry
// 0x1E (DIK_A) has offset 0x1E and type 0x80001E0C.
std::array<DIOBJECTDATAFORMAT, 256> MakeKeyboardObjects() {
  std::array<DIOBJECTDATAFORMAT, 256> objects{};
  for (DWORD i = 0; i < 256; ++i) objects[i] = {&GUID_Key, i, kButton | kOptional | (i << 8), 0};
  return objects;
}
std::array<DIOBJECTDATAFORMAT, 256> g_keyboardObjects = MakeKeyboardObjects();

// Read only by DirectInput8Create, so switching it off leaves existing objects and devices
// working.
std::atomic<bool> g_available{true};

// Scan code of each virtual key the keyboard state reports.
std::array<BYTE, 256> MakeScanCodes() {
  // 0 stands for "no scan code"; GetDeviceState passes over such keys.
  std::array<BYTE, 256> scan{};
  // Virtual keys of digits and capital letters equal their ASCII codes, so the characters index
  // the table directly. '0' is at position 9 and gets 0x02 + 9 = 0x0B, DIK_0.
  const char *row1 = "1234567890";
  for (int i = 0; i < 10; ++i) scan[static_cast<unsigned char>(row1[i])] = static_cast<BYTE>(DIK_1 + i);
  const char *letters = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) scan[static_cast<unsigned char>(letters[i])] = static_cast<BYTE>(DIK_Q + i);
  const char *home = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) scan[static_cast<unsigned char>(home[i])] = static_cast<BYTE>(DIK_A + i);
  const char *bottom = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) scan[static_cast<unsigned char>(bottom[i])] = static_cast<BYTE>(DIK_Z + i);
  for (int i = 0; i < 10; ++i) scan[VK_F1 + i] = static_cast<BYTE>(DIK_F1 + i);
  scan[VK_F11] = DIK_F11;
  scan[VK_F12] = DIK_F12;
  scan[VK_ESCAPE] = DIK_ESCAPE;
  scan[VK_RETURN] = DIK_RETURN;
  scan[VK_SPACE] = DIK_SPACE;
  scan[VK_TAB] = DIK_TAB;
  scan[VK_BACK] = DIK_BACK;
  // Only the left and right variants are entered. The generic VK_SHIFT, VK_CONTROL and VK_MENU
  // stay 0, so a press shows under its own side alone.
  scan[VK_LSHIFT] = DIK_LSHIFT;
  scan[VK_RSHIFT] = DIK_RSHIFT;
  scan[VK_LCONTROL] = DIK_LCONTROL;
  scan[VK_RCONTROL] = DIK_RCONTROL;
  scan[VK_LMENU] = DIK_LMENU;
  scan[VK_RMENU] = DIK_RMENU;
  scan[VK_LEFT] = DIK_LEFT;
  scan[VK_RIGHT] = DIK_RIGHT;
  scan[VK_UP] = DIK_UP;
  scan[VK_DOWN] = DIK_DOWN;
  scan[VK_PRIOR] = DIK_PRIOR;
  scan[VK_NEXT] = DIK_NEXT;
  scan[VK_HOME] = DIK_HOME;
  scan[VK_END] = DIK_END;
  scan[VK_INSERT] = DIK_INSERT;
  scan[VK_DELETE] = DIK_DELETE;
  scan[VK_CAPITAL] = DIK_CAPITAL;
  scan[VK_PAUSE] = DIK_PAUSE;
  scan[VK_SNAPSHOT] = DIK_SYSRQ;
  scan[VK_OEM_MINUS] = DIK_MINUS;
  // VK_OEM_PLUS is the main keyboard's "=" and "+" key; the numpad's plus is VK_ADD.
  scan[VK_OEM_PLUS] = DIK_EQUALS;
  scan[VK_OEM_COMMA] = DIK_COMMA;
  scan[VK_OEM_PERIOD] = DIK_PERIOD;
  scan[VK_ADD] = DIK_ADD;
  scan[VK_SUBTRACT] = DIK_SUBTRACT;
  scan[VK_MULTIPLY] = DIK_MULTIPLY;
  scan[VK_DIVIDE] = DIK_DIVIDE;
  scan[VK_NUMPAD0] = DIK_NUMPAD0;
  // Numpad scan codes run by rows from the top (7 at 0x47, 4 at 0x4B, 1 at 0x4F), while the
  // virtual keys run from 1 to 9, so a list is needed here.
  const BYTE pad[9] = {DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4, DIK_NUMPAD5,
                       DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9};
  for (int i = 0; i < 9; ++i) scan[VK_NUMPAD1 + i] = pad[i];
  return scan;
}
const std::array<BYTE, 256> g_scanCodes = MakeScanCodes();

// Reference counting and interface lookup for both classes. The count starts at 1, the creator's
// own reference, so a new object is handed out without AddRef.
template <class Interface>
class ComObject : public Interface {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The result is kept in a local because the object, and refs_ with it, may be gone after the
    // next line.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  HRESULT QueryFor(REFIID riid, const IID &own, void **object) {
    if (!object) return E_POINTER;
    if (riid == own || riid == IID_IUnknown) {
      *object = this;
      // The caller gets a reference of its own and must release it.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// A mouse or a keyboard for life. Being acquired shows as a nonzero reader_ for the mouse and as
// acquiredKeyboard_ for the keyboard.
class Device final : public ComObject<IDirectInputDevice8A> {
 public:
  explicit Device(bool mouse) : mouse_(mouse) {}
  // Releasing the last reference to an acquired mouse thus closes its reader as well.
  ~Device() override { Unacquire(); }

  HRESULT QueryInterface(REFIID riid, void **object) override { return QueryFor(riid, IID_IDirectInputDevice8A, object); }
  HRESULT GetCapabilities(void *) override { return DIERR_UNSUPPORTED; }

  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
    // Only the sizes are checked; the object list is not read, as GetDeviceState writes fixed
    // layouts.
    if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT))
      return DIERR_INVALIDPARAM;
    if (reader_) return DIERR_ACQUIRED;
    const bool fits = mouse_ ? (format->dwDataSize == sizeof(DIMOUSESTATE) || format->dwDataSize == sizeof(DIMOUSESTATE2))
                             : format->dwDataSize == 256;
    if (!fits) return DIERR_INVALIDPARAM;
    dataSize_ = format->dwDataSize;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND, DWORD flags) override {
    // The flags are checked but not kept, and the window is ignored: neither changes what
    // GetDeviceState reports.
    const DWORD mode = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD where = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if (mode == 0 || mode == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || where == 0 ||
        where == (DISCL_FOREGROUND | DISCL_BACKGROUND))
      return DIERR_INVALIDPARAM;
    return DI_OK;
  }

  HRESULT Acquire() override {
    if (dataSize_ == 0) return DIERR_INVALIDPARAM;
    // Already acquired: a success code, and no second reader is opened over the first.
    if (reader_ || acquiredKeyboard_) return S_FALSE;
    if (mouse_) reader_ = fernmoor::platform::OpenMouseReader();
    else acquiredKeyboard_ = true;
    return DI_OK;
  }

  HRESULT Unacquire() override {
    if (!reader_ && !acquiredKeyboard_) return DI_NOTATTACHED;
    if (reader_) fernmoor::platform::CloseMouseReader(reader_);
    // Cleared so that a repeated call, such as the destructor's, does not close the reader twice.
    reader_ = 0;
    acquiredKeyboard_ = false;
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    // An exact match keeps the writes below inside the buffer, which must be as large as the
    // chosen format.
    if (!data || size != dataSize_) return DIERR_INVALIDPARAM;
    if (!reader_ && !acquiredKeyboard_) return DIERR_NOTACQUIRED;
    // Pumped before reading, so that input still waiting in the system's queue counts in this
    // state.
    fernmoor::platform::PumpSystemEvents();
    auto *bytes = static_cast<BYTE *>(data);
    // Keys that are up are never written below, nor are the last four buttons of a DIMOUSESTATE2,
    // so they must start at 0.
    for (DWORD i = 0; i < size; ++i) bytes[i] = 0;
    if (mouse_) {
      const auto delta = fernmoor::platform::ReadMouseReader(reader_);
      auto *state = static_cast<DIMOUSESTATE *>(data);
      state->lX = delta.dx;
      state->lY = delta.dy;
      state->lZ = delta.wheel;
      for (int i = 0; i < 4; ++i) state->rgbButtons[i] = delta.buttons[i];
    } else {
      // Holding A (virtual key 0x41) sets byte 0x1E to 0x80, the high bit by which DirectInput
      // marks a key as down.
      for (int vk = 1; vk < 256; ++vk)
        if (g_scanCodes[vk] && fernmoor::platform::IsKeyDown(vk)) bytes[g_scanCodes[vk]] = 0x80;
    }
    return DI_OK;
  }

  // There is nothing to poll: GetDeviceState fetches the input itself.
  HRESULT Poll() override { return (reader_ || acquiredKeyboard_) ? DI_NOEFFECT_ : DIERR_NOTACQUIRED; }

 private:
  static constexpr HRESULT DI_NOEFFECT_ = S_FALSE;
  bool mouse_;
  // 0 until SetDataFormat succeeds, which is how Acquire knows that no format was set.
  DWORD dataSize_ = 0;
  int reader_ = 0;
  bool acquiredKeyboard_ = false;
};

class DirectInput final : public ComObject<IDirectInput8A> {
 public:
  HRESULT QueryInterface(REFIID riid, void **object) override { return QueryFor(riid, IID_IDirectInput8A, object); }
  // The device keeps no link to this object and may outlive it.
  HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A *device, LPUNKNOWN outer) override {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    // Aggregation into an outer object is not supported.
    if (outer) return DIERR_NOINTERFACE;
    if (guid == GUID_SysMouse) *device = new Device(true);
    else if (guid == GUID_SysKeyboard) *device = new Device(false);
    else return DIERR_DEVICENOTREG;
    return DI_OK;
  }
};

}  // namespace

// The extern declarations in dinput.h give these constants external linkage; a namespace-level
// const would otherwise be local to this source. This format uses the first 7 of the 11 objects,
// whose offsets end at byte 15.
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE), 7, g_mouse2Objects};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE2), 11, g_mouse2Objects};
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 256, g_keyboardObjects.data()};

HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID *out, LPUNKNOWN outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // Comes before the version and interface checks, so an unavailable DirectInput gives this error
  // for those requests too.
  if (!g_available) return DIERR_DEVICENOTREG;
  if (version < 0x0800) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > 0x0800) return DIERR_BETADIRECTINPUTVERSION;
  if (outer) return DIERR_NOINTERFACE;
  // Only this exact interface is served here; IUnknown can be had from the object's QueryInterface
  // afterwards.
  if (riid != IID_IDirectInput8A) return DIERR_NOINTERFACE;
  *out = static_cast<IDirectInput8A *>(new DirectInput());
  return DI_OK;
}

namespace fernmoor::platform {
void SetDirectInputAvailable(bool available) { g_available = available; }
}  // namespace fernmoor::platform
