// A frame of the show drawn, saved as PNG and compared with its kept reference: at most one pixel in a hundred may
// differ by more than 8 in a channel. FERNMOOR_UPDATE_REFERENCES set writes the references anew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../platform_d3d9_gl/screenshot.h"

namespace showapp {

inline int ChannelDifference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

// One frame as the application draws it: the clear colour, the show's update and its scene, read back opaque.
template <typename Show>
fernmoor::d3d9::testing::Picture DrawShowFrame(IDirect3DDevice9 *device, Show &show) {
  fernmoor::d3d9::testing::Picture picture;
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, show.m_ClearColour, 1.0f, 0);
  show.UpdateFrame();
  show.RenderScene();
  EXPECT_EQ(device->EndScene(), D3D_OK);
  IDirect3DSurface9 *target = nullptr;
  if (FAILED(device->GetRenderTarget(0, &target))) return picture;
  if (fernmoor::d3d9::testing::ReadTarget(device, target, &picture))
    for (D3DCOLOR &c : picture.pixels) c |= 0xFF000000;
  target->Release();
  return picture;
}

inline void CompareWithReference(const fernmoor::d3d9::testing::Picture &frame, const std::string &directory,
                                 const std::string &name) {
  std::string error;
  ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(name, frame, &error)) << error;
  const std::string reference = directory + "/" + name;
  if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr)
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, frame, &error)) << error;
  fernmoor::d3d9::testing::Picture kept;
  ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
  ASSERT_EQ(kept.width, frame.width);
  ASSERT_EQ(kept.height, frame.height);
  size_t off = 0;
  for (size_t i = 0; i < kept.pixels.size(); ++i) off += ChannelDifference(kept.pixels[i], frame.pixels[i]) > 8;
  EXPECT_LE(off, kept.pixels.size() / 100) << name << ": pixels off the reference by more than 8";
}

}  // namespace showapp
