/*
 * Tests the DirectInput 8 interfaces for mouse and keyboard against input that the tests inject
 * themselves, so no real device is needed. The fixture resets the injected input and the
 * availability switch before each test, because both live outside the objects under test. Reading
 * a device takes a fixed order of calls: create it, set its data format, acquire it, then ask for
 * its state. The tests also make calls out of that order and expect the matching error codes.
 */
#include <gtest/gtest.h>

#include "dinput.h"
#include "fernmoor_dinput.h"
#include "fernmoor_user.h"
#include "windows.h"

using namespace fernmoor::platform;

namespace {

struct Released {
  void operator()(IUnknown *p) const {
    if (p) p->Release();
  }
};

IDirectInput8A *Create() {
  void *out = nullptr;
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. On
  // failure the caller gets null; otherwise it owns one reference and must release it.
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
  return static_cast<IDirectInput8A *>(out);
}

}  // namespace

class DirectInput : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDirectInputAvailable(true);
    ResetInput();
  }
  // Runs after a failed assertion too, so a test that switched DirectInput off cannot affect the
  // ones that follow.
  void TearDown() override { SetDirectInputAvailable(true); }
};

TEST_F(DirectInput, CreateChecksVersionInterfaceAndAvailability) {
  // A non-null dummy, to show that a refused call clears the pointer.
  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IUnknown, &out, nullptr), DIERR_NOINTERFACE);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, nullptr, nullptr), DIERR_INVALIDPARAM);
  SetDirectInputAvailable(false);
  // Any failure code will do here; what counts is that the call fails and hands out no object.
  EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr)));
  EXPECT_EQ(out, nullptr);
}

TEST_F(DirectInput, MouseFormatIsSixteenBytesSevenObjectsRelative) {
  // Three axes of four bytes and four button bytes make 16 bytes and seven objects.
  EXPECT_EQ(c_dfDIMouse.dwDataSize, 16u);
  EXPECT_EQ(c_dfDIMouse.dwNumObjs, 7u);
  EXPECT_EQ(c_dfDIMouse.dwFlags, static_cast<DWORD>(DIDF_RELAXIS));
  EXPECT_EQ(c_dfDIKeyboard.dwDataSize, 256u);
  EXPECT_EQ(sizeof(DIMOUSESTATE), 16u);
}

TEST_F(DirectInput, MouseReportsMotionSinceTheLastReadWhileAcquired) {
  IDirectInput8A *di = Create();
  ASSERT_NE(di, nullptr);
  IDirectInputDevice8A *mouse = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
  DIMOUSESTATE state{};
  EXPECT_EQ(mouse->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
  InjectMouseMotion(50, 50, 0);  // before acquiring: not seen
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  EXPECT_EQ(mouse->Acquire(), S_FALSE);
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DIERR_ACQUIRED);
  // The two motions add up to 3 + 1 = 4, -2 + 1 = -1 and 120 + 0 = 120. The 50, 50 from before
  // Acquire must not show up.
  InjectMouseMotion(3, -2, 120);
  InjectMouseMotion(1, 1, 0);
  InjectMouseButton(0, true);
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 4);
  EXPECT_EQ(state.lY, -1);
  EXPECT_EQ(state.lZ, 120);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
  // The first read used up the motion, so the axes start again from zero. A button reports its
  // present state and stays at 0x80 until it is let go.
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  // The size must match the 16 bytes of the data format that was set.
  EXPECT_EQ(mouse->GetDeviceState(8, &state), DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse->Unacquire(), DI_OK);
  EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
  mouse->Release();
  di->Release();
}

TEST_F(DirectInput, KeyboardStateIsIndexedByScanCode) {
  IDirectInput8A *di = Create();
  IDirectInputDevice8A *keyboard = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
  ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  // Keys go in as virtual key codes and are read back by DIK scan code, so this also tests the
  // translation between the two.
  InjectKey('W', true);
  InjectKey(VK_LEFT, true);
  InjectKey(VK_LSHIFT, true);
  BYTE keys[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_W], 0x80);
  EXPECT_EQ(keys[DIK_LEFT], 0x80);
  EXPECT_EQ(keys[DIK_LSHIFT], 0x80);
  EXPECT_EQ(keys[DIK_S], 0);
  int down = 0;
  for (BYTE k : keys) down += k ? 1 : 0;
  // Counts the whole array, which starts uninitialised: the call has to clear the other 253
  // entries, and no key may set a second one.
  EXPECT_EQ(down, 3);
  keyboard->Release();
  di->Release();
}

TEST_F(DirectInput, UnknownDeviceAndCooperativeLevels) {
  IDirectInput8A *di = Create();
  IDirectInputDevice8A *device = reinterpret_cast<IDirectInputDevice8A *>(1);
  // IID_IUnknown serves as an identifier that names no device.
  EXPECT_EQ(di->CreateDevice(IID_IUnknown, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  // Exclusive and nonexclusive rule each other out. The next call is refused because it chooses
  // neither foreground nor background.
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
  IUnknown *unknown = nullptr;
  EXPECT_EQ(device->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&unknown)), S_OK);
  // QueryInterface added a reference, so one is left after this release: the device pointer's own,
  // which the next line gives up.
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(device->Release(), 0u);
  di->Release();
}
