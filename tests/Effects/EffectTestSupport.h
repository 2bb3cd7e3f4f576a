// A headless device behind the render device, an in-memory storage and log capture for effect tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <strings.h>
#include <regex>
#include <string>
#include <vector>

#include "d3d9.h"
#include "d3d9backend.h"

#include "../Support/LogMark.h"
#include "../Support/MemoryFile.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Storage/Storage.h"
#include "Engine/Storage/StorageFile.h"
#include "Engine/Utils/LogFile.h"
#include "Engine/Utils/Log.h"

namespace effects_test {

// Files by name; searches match the whole name without letter case, in insertion order.
class MemoryStorage : public Storage::IStorage {
public:
  // Replaces the data in place when the exact name exists, so a changed file keeps its position in
  // the search order. Names are compared with case here but without it in Open, so of two names
  // differing only in case, Open finds the first.
  void Put(const std::string &name, const std::string &data) {
    for (auto &f : m_Files)
      if (f.first == name) {
        f.second = data;
        return;
      }
    m_Files.emplace_back(name, data);
  }
  // The caller owns the returned file and must hand it back through Close. A missing name gives
  // null and is not counted as open.
  Storage::IStorageFile *Open(const std::string &name) override {
    for (auto &f : m_Files)
      if (strcasecmp(f.first.c_str(), name.c_str()) == 0) {
        ++openCount;
        return new MemoryFile(f.second);
      }
    return nullptr;
  }
  void Close(Storage::IStorageFile *file) override {
    if (file) --openCount;
    delete file;
  }
  // Appends to names without clearing it and reports success even when nothing matched. A
  // malformed pattern throws std::regex_error out of this call.
  bool FindFiles(const std::string &pattern, std::vector<std::string> *names) override {
    ++searches;
    std::regex expression(pattern, std::regex::ECMAScript | std::regex::icase);
    for (auto &f : m_Files)
      if (std::regex_match(f.first, expression)) names->push_back(f.first);
    return true;
  }
  // Files opened and not yet closed; back at 0 when every successful Open had its Close.
  int openCount = 0;
  int searches = 0;

private:
  std::vector<std::pair<std::string, std::string>> m_Files;
};

// What the log received since construction.
using LogCapture = LogMark;

// A device of the stand-in made current in the render device.
class DeviceTest : public ::testing::Test {
protected:
  void SetUp() override { MakeDevice(fernmoor::d3d9::StandardAdapter(), D3DCREATE_HARDWARE_VERTEXPROCESSING); }
  // Replaces the device with one on the given adapter.
  void MakeDevice(const fernmoor::d3d9::AdapterDesc &adapter, DWORD behavior) {
    // Lets a test call this again to change adapters, since the fixture has already made a device
    // in SetUp.
    TearDown();
    fernmoor::d3d9::SetAdapterTable({adapter});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &p, &device), D3D_OK);
    CRenderDevice::Instance()->SetDevice(device);
    // Counting restarts after the device has become current, so Stats() covers only what the test
    // itself causes.
    fernmoor::d3d9::ResetBackendStats(device);
  }
  // Runs before the first device exists and again after each test, so it accepts null pointers and
  // resets them once released.
  void TearDown() override {
    // The shared render device must let go of the pointer before the device is released.
    CRenderDevice::Instance()->SetDevice(nullptr);
    if (device) {
      // Unbinding makes the device drop its references to the shaders and the declaration before
      // its own release.
      device->SetPixelShader(nullptr);
      device->SetVertexShader(nullptr);
      device->SetVertexDeclaration(nullptr);
      device->Release();
      device = nullptr;
    }
    if (d3d) d3d->Release();
    d3d = nullptr;
    fernmoor::d3d9::UseSystemAdapters();
  }
  fernmoor::d3d9::BackendStats Stats() { return fernmoor::d3d9::GetBackendStats(device); }
  std::uint64_t Sends(fernmoor::d3d9::StateKind kind) { return Stats().sends(kind); }

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
};

}  // namespace effects_test
