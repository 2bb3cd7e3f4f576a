// Each case runs in a process of its own (ctest), so the process-wide devices start fresh.
#include <gtest/gtest.h>

#include <fernmoor_dinput.h>
#include <fernmoor_user.h>

#include "Engine/Utils/DirectInputDevices.h"

#include "../Support/LogMark.h"

TEST(DirectInputMouse, AddsEachReadingToTheTotals) {
  DirectInputMouse *mouse = DirectInputMouse::Instance();
  ASSERT_NE(mouse->m_Device, nullptr);
  EXPECT_EQ(DirectInputMouse::Instance(), mouse);
  mouse->Acquire();
  fernmoor::platform::InjectMouseMotion(3, -4, 120);
  const LONG *totals = mouse->GetMouseMotion();
  EXPECT_EQ(totals[0], 3);
  EXPECT_EQ(totals[1], -4);
  EXPECT_EQ(totals[2], 120);
  fernmoor::platform::InjectMouseMotion(2, 0, 0);
  // The second reading is added to the first, 3 + 2 = 5, through the same running totals.
  totals = mouse->GetMouseMotion();
  EXPECT_EQ(totals[0], 5);
  EXPECT_EQ(totals[3], 0);
}

TEST(DirectInputMouse, WithoutDirectInputTheMotionStaysZero) {
  const LogMark log;
  // Has to come before the first Instance call, which creates the device; with DirectInput off
  // m_Device stays null, and Acquire and GetMouseMotion must cope with that.
  fernmoor::platform::SetDirectInputAvailable(false);
  DirectInputMouse *mouse = DirectInputMouse::Instance();
  EXPECT_EQ(mouse->m_Device, nullptr);
  // A second request for DirectInput, to show that the failure is logged once and not for each
  // device.
  GetDirectInputKeyboard();
  mouse->Acquire();
  fernmoor::platform::InjectMouseMotion(3, 3, 3);
  const LONG *totals = mouse->GetMouseMotion();
  EXPECT_EQ(totals[0], 0);
  EXPECT_EQ(totals[1], 0);
  EXPECT_EQ(totals[2], 0);
  EXPECT_EQ(log.Count("Failed to create DirectInput8\n"), 1u);
}

TEST(DirectInputKeyboard, AcquiredKeyboardReadsKeysAndReleases) {
  DirectInputKeyboard *keyboard = GetDirectInputKeyboard();
  ASSERT_NE(keyboard->m_Device, nullptr);
  keyboard->Acquire();
  fernmoor::platform::InjectKey(VK_ESCAPE, true);
  BYTE keys[256];
  ASSERT_EQ(keyboard->m_Device->GetDeviceState(sizeof keys, keys), DI_OK);
  // DirectInput marks a held key by the high bit of its byte, and the array is indexed by DIK
  // codes although the injected key is a VK code.
  EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
  keyboard->Release();
  EXPECT_EQ(keyboard->m_Device, nullptr);
  keyboard->Release();  // a second release does nothing
}

TEST(ReleaseInterface, ClearsTheHolderOnceAndIgnoresNull) {
  IDirectInputDevice8A *device = nullptr;
  ReleaseInterface(device);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(GetDirectInput()->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
  // The holder is taken by reference, so the release also sets it to null.
  ReleaseInterface(device);
  EXPECT_EQ(device, nullptr);
}
