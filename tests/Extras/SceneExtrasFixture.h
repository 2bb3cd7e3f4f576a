// A loaded pack of static boxes, a billboard, a skinned chain, an occluder quad and two lights.
#pragma once

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "../Support/LogMark.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"

// The disk storage is registered by address, so it must be added before the pack is loaded and
// removed before the fixture dies.
class SceneExtrasTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    m_Disk.SetDirectory(".");
    Storage::CMainStorage::Instance()->AddStorage(&m_Disk, false);
    m_Scene = std::make_unique<Scene>(nullptr);
    m_Scene->LoadSceneFile("packs/EXTRAS.SSS", nullptr);
    // A fatal failure in SetUp skips the test body, so tests can rely on the pack being loaded.
    ASSERT_NE(m_Scene->FindObject("Box_B", Object::TypeGeomObject), nullptr);
    // Drops what loading logged, so tests count only their own messages.
    m_Log.Reset();
  }
  void TearDown() override {
    // The scene goes first, while storage and device still exist.
    m_Scene.reset();
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Disk);
    DeviceTest::TearDown();
  }
  GeomObject* Geometry(const std::string& name) {
    return static_cast<GeomObject*>(m_Scene->FindObject(name, Object::TypeGeomObject));
  }

  Storage::CDiskStorage m_Disk;
  std::unique_ptr<Scene> m_Scene;
};
