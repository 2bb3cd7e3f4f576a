// The water surface copy: its pooled slots, the world-space positions it keeps, and its one draw.
#include <gtest/gtest.h>

#include <cstring>

#include "../Geometry/GeometryTestSupport.h"
#include "../Graphics/DeviceFixture.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Water/WaterSurfaceObject.h"

namespace {

using namespace GeometryTest;

class WaterSurfaceTest : public DeviceTest {
protected:
  std::unique_ptr<GeomObject> MakeWater() {
    m_Links.scene.AddMaterial("Default");
    auto object = std::make_unique<GeomObject>(ObjectRecord("Water_01", {{0, {MeshRecord(Quad(), QuadIndices())}}}),
                                               &m_Links);
    // The three offsets differ, so a swapped or forgotten axis would show in the positions.
    D3DXMatrixTranslation(&object->m_WorldMatrix, 10.0f, 20.0f, 3.0f);
    return object;
  }
  StandIns m_Links;
};

TEST_F(WaterSurfaceTest, FourVerticesAndTwoTrianglesGiveTheirSlotsAndOneDraw) {
  auto water = MakeWater();
  WaterSurfaceObject surface;
  surface.Create(*water);
  ASSERT_TRUE(surface.GetVertices());
  ASSERT_TRUE(surface.GetIndices());
  EXPECT_EQ(surface.GetStride(), 32u);
  // A vertex has three position, three normal and two texture floats: 8 * 4 = 32 bytes, so four
  // take 128.
  EXPECT_EQ(surface.GetVertices()->GetSize(), 4u * 32u);
  // Two triangles use six indices in 12 bytes, so each index is 16 bits wide.
  EXPECT_EQ(surface.GetIndices()->GetSize(), 12u);
  EXPECT_EQ(surface.GetVertices()->GetName(), "WaterSurfaceObject_Vertices");
  EXPECT_EQ(surface.GetIndices()->GetName(), "WaterSurfaceObject_Indices");
  EXPECT_EQ(surface.GetFVF(), kPosNormalTex);
  EXPECT_EQ(surface.GetPosition(), D3DXVECTOR3(10, 20, 3));

  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  // The pond sets the surface's vertex format before it draws.
  m_Device->SetFVF(surface.GetFVF());
  // The counters run on through the whole test, so one draw shows as the difference between two
  // readings.
  const auto before = Stats();
  surface.Render();
  const auto after = Stats();
  m_Device->EndScene();
  EXPECT_EQ(after.drawCalls - before.drawCalls, 1u);
  EXPECT_EQ(after.primitives - before.primitives, 2u);
}

TEST_F(WaterSurfaceTest, PositionsAreInWorldSpaceAsAtSetUp) {
  auto water = MakeWater();
  WaterSurfaceObject surface;
  surface.Create(*water);
  // The object moves after Create, and the copy must not follow it: the heights below still expect
  // the old 3 and not 100.
  D3DXMatrixTranslation(&water->m_WorldMatrix, 0, 0, 100.0f);
  const BYTE *bytes = surface.GetVertices()->Lock(false);
  ASSERT_NE(bytes, nullptr);
  const std::vector<Vertex> quad = Quad();
  for (size_t i = 0; i < quad.size(); ++i) {
    Vertex v;
    // The bytes are copied into a Vertex, which avoids reading a raw byte buffer through a pointer
    // of another type.
    std::memcpy(&v, bytes + i * sizeof(Vertex), sizeof v);
    EXPECT_FLOAT_EQ(v.x, quad[i].x + 10.0f) << i;
    EXPECT_FLOAT_EQ(v.y, quad[i].y + 20.0f) << i;
    EXPECT_FLOAT_EQ(v.z, quad[i].z + 3.0f) << i;
    EXPECT_FLOAT_EQ(v.u, quad[i].u) << i;
    // Moving an object does not turn it, so the normals stay as they were, and texture coordinates
    // are not transformed at all.
    EXPECT_FLOAT_EQ(v.nz, quad[i].nz) << i;
  }
}

TEST_F(WaterSurfaceTest, NothingIsDrawnBeforeCreate) {
  WaterSurfaceObject surface;
  const auto before = Stats().drawCalls;
  // Without buffers Render must return quietly. No scene is open here either, so nothing may reach
  // the device.
  surface.Render();
  EXPECT_EQ(Stats().drawCalls, before);
}

}  // namespace
