/*
 * Checks the meshes that batch triangles, world lines and screen lines: vertices and indices are
 * appended in memory, and Draw uploads them and issues one device call. The tests compare the
 * device's counters with the mesh's own buffers and capacities. They pin down how capacity grows,
 * that buffers survive Clear, and that a draw with no data or no device does nothing.
 */
#include <climits>
#include <functional>

#include "DeviceFixture.h"

#include "Engine/Graphics/SimpleMesh.h"

namespace {

class SimpleMeshTest : public DeviceTest {
protected:
  template <class TMesh>
  void Fill(TMesh &mesh, int vertices, int indices) {
    mesh.Clear();
    for (int i = 0; i < vertices; ++i) mesh.AddVertex(typename TMesh::Vertex{});
    // Indices wrap round the vertex count so that each refers to an existing vertex. The vertex
    // count must not be 0 when indices are asked for, as the remainder would divide by zero.
    for (int i = 0; i < indices; ++i) mesh.AddIndex(static_cast<std::uint32_t>(i % vertices));
  }
  template <class TMesh>
  void DrawInScene(TMesh &mesh) {
    m_Device->BeginScene();
    mesh.Draw();
    m_Device->EndScene();
  }
};

TEST_F(SimpleMeshTest, AddVertexReturnsItsIndexAndClearKeepsBuffers) {
  TriangleMesh mesh;
  EXPECT_EQ(mesh.AddVertex({1, 2, 3, 0xFF00FF00}), 0);
  mesh.PushVertex({4, 5, 6, 0});
  EXPECT_EQ(mesh.AddVertex({7, 8, 9, 0}), 2);
  mesh.AddIndex(0);
  mesh.AddIndex(1);
  mesh.AddIndex(2);
  EXPECT_EQ(mesh.GetVertexCount(), 3u);
  EXPECT_EQ(mesh.GetIndexCount(), 3u);
  DrawInScene(mesh);
  const auto *vertexBuffer = mesh.m_VertexBuffer.get();
  const auto *indexBuffer = mesh.m_IndexBuffer.get();
  mesh.Clear();
  EXPECT_EQ(mesh.GetVertexCount(), 0u);
  EXPECT_EQ(mesh.GetIndexCount(), 0u);
  // Three elements times 1.2 give 3.6, truncated to 3, so the capacity equals the count.
  EXPECT_EQ(mesh.m_VertexCapacity, 3);  // 3.6
  EXPECT_EQ(mesh.m_IndexCapacity, 3);
  EXPECT_EQ(mesh.m_VertexBuffer.get(), vertexBuffer);
  EXPECT_EQ(mesh.m_IndexBuffer.get(), indexBuffer);
  // The next draw with fewer elements reuses them.
  Fill(mesh, 2, 3);
  DrawInScene(mesh);
  EXPECT_EQ(mesh.m_VertexBuffer.get(), vertexBuffer);
  EXPECT_EQ(mesh.m_IndexBuffer.get(), indexBuffer);
}

TEST_F(SimpleMeshTest, EmptyArraysMakeNoDeviceCallAndNoBuffer) {
  WorldLineMesh mesh;
  // One array alone is not drawable either: vertices without indices and indices without vertices
  // both leave the mesh without buffers or a device.
  for (auto [vertices, indices] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{0, 4}}) {
    mesh.Clear();
    for (int i = 0; i < vertices; ++i) mesh.AddVertex({});
    for (int i = 0; i < indices; ++i) mesh.AddIndex(0);
    fernmoor::d3d9::ResetBackendStats(m_Device);
    DrawInScene(mesh);
    EXPECT_EQ(Stats().drawCalls, 0u);
    EXPECT_FALSE(mesh.m_VertexBuffer);
    EXPECT_FALSE(mesh.m_IndexBuffer);
    EXPECT_EQ(mesh.m_Device, nullptr);
  }
}

TEST_F(SimpleMeshTest, CapacitiesGrowByAFifthAndNeverShrink) {
  WorldLineMesh mesh;
  // Each step continues with the mesh of the one before. 13 vertices exceed 12, so the capacity
  // becomes 15.6 truncated to 15 and only the vertex buffer is replaced; 25 indices exceed 24 and
  // give 30. The final 2 and 2 show that a smaller batch keeps both buffers.
  struct Step {
    int vertices, indices;
    int vertexCapacity, indexCapacity;
    bool newVertexBuffer, newIndexBuffer;
  } steps[] = {
      {10, 20, 12, 24, true, true},
      {12, 20, 12, 24, false, false},
      {13, 24, 15, 24, true, false},
      {11, 25, 15, 30, false, true},
      {2, 2, 15, 30, false, false},
  };
  for (const Step &s : steps) {
    const auto *vertexBuffer = mesh.m_VertexBuffer.get();
    const auto *indexBuffer = mesh.m_IndexBuffer.get();
    Fill(mesh, s.vertices, s.indices);
    DrawInScene(mesh);
    EXPECT_EQ(mesh.m_VertexCapacity, s.vertexCapacity) << s.vertices;
    EXPECT_EQ(mesh.m_IndexCapacity, s.indexCapacity) << s.indices;
    EXPECT_EQ(mesh.m_VertexBuffer.get() != vertexBuffer, s.newVertexBuffer) << s.vertices;
    EXPECT_EQ(mesh.m_IndexBuffer.get() != indexBuffer, s.newIndexBuffer) << s.indices;
    EXPECT_EQ(mesh.m_VertexBuffer->GetSize(), static_cast<UINT>(s.vertexCapacity * 16));
    EXPECT_EQ(mesh.m_IndexBuffer->GetSize(), static_cast<UINT>(s.indexCapacity * 4));
  }
  // 11 vertices: 13.2 truncated.
  WorldLineMesh other;
  other.EnsureCapacity(11, 1);
  EXPECT_EQ(other.m_VertexCapacity, 13);
  EXPECT_EQ(other.m_RenderDevice, CRenderDevice::Instance());
}

TEST_F(SimpleMeshTest, DrawsWholePrimitivesWithTheKindsFormatAndStride) {
  TriangleMesh triangles;
  WorldLineMesh lines;
  ScreenLineMesh screenLines;
  // Leftover indices are dropped: 7 make two triangles, 5 make two lines, and 4 make two lines
  // exactly.
  Fill(triangles, 3, 7);
  Fill(lines, 3, 5);
  Fill(screenLines, 4, 4);
  // 0x42 is a position with a diffuse colour and 0x44 the same with a pre-transformed position,
  // whose extra rhw value takes the stride from 16 to 20 bytes.
  struct Case {
    std::function<void()> draw;
    std::uint64_t primitives;
    DWORD fvf;
    UINT stride;
  } cases[] = {
      {[&] { DrawInScene(triangles); }, 2, 0x42, 16},
      {[&] { DrawInScene(lines); }, 2, 0x42, 16},
      {[&] { DrawInScene(screenLines); }, 2, 0x44, 20},
  };
  for (const Case &c : cases) {
    fernmoor::d3d9::ResetBackendStats(m_Device);
    c.draw();
    EXPECT_EQ(Stats().drawCalls, 1u);
    EXPECT_EQ(Stats().primitives, c.primitives);
    DWORD fvf = 0;
    m_Device->GetFVF(&fvf);
    EXPECT_EQ(fvf, c.fvf);
    IDirect3DVertexBuffer9 *stream = nullptr;
    UINT offset = 0, stride = 0;
    m_Device->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(stride, c.stride);
    // GetStreamSource adds a reference to the buffer it returns, which has to be released here.
    SAFE_RELEASE(stream);
  }
  // The uploaded copy holds the vertices as appended.
  const auto *copied = reinterpret_cast<const ColoredScreenVertex *>(screenLines.m_VertexBuffer->Lock(false));
  EXPECT_EQ(copied[0].colour, 0u);
  EXPECT_EQ(screenLines.m_VertexBuffer->GetUsedSize(), 4u * 20u);
}

TEST_F(SimpleMeshTest, ARequestThatCannotBeMetLeavesNoCapacityBehind) {
  WorldLineMesh mesh;
  Fill(mesh, 4, 4);
  DrawInScene(mesh);
  const auto *vertexBuffer = mesh.m_VertexBuffer.get();
  // Far more than a buffer can be: the old buffer and capacity stay as they were.
  mesh.EnsureCapacity(static_cast<std::size_t>(INT_MAX) / 2, static_cast<std::size_t>(INT_MAX));
  // Half of INT_MAX vertices at 16 bytes each is about 17 billion bytes, more than a 32-bit buffer
  // size can express. The 4 comes from the first draw, as 4.8 truncated.
  EXPECT_EQ(mesh.m_VertexCapacity, 4);
  EXPECT_EQ(mesh.m_IndexCapacity, 4);
  EXPECT_EQ(mesh.m_VertexBuffer.get(), vertexBuffer);
  WorldLineMesh fresh;
  fresh.EnsureCapacity(static_cast<std::size_t>(INT_MAX), 1);
  EXPECT_EQ(fresh.m_VertexCapacity, 0);
  EXPECT_FALSE(fresh.m_VertexBuffer);
  // The two buffers are handled separately: the vertex request fails and the index request for 1
  // still succeeds.
  EXPECT_EQ(fresh.m_IndexCapacity, 1);
}

TEST_F(SimpleMeshTest, WithoutADeviceNothingIsDrawn) {
  CRenderDevice::Instance()->SetDevice(nullptr);
  TriangleMesh mesh;
  Fill(mesh, 3, 3);
  mesh.Draw();  // no device to draw on: nothing happens
  EXPECT_EQ(mesh.m_Device, nullptr);
  // With the device back, the same mesh draws without being filled again, so the earlier attempt
  // did not lose its data.
  CRenderDevice::Instance()->SetDevice(m_Device);
  fernmoor::d3d9::ResetBackendStats(m_Device);
  DrawInScene(mesh);
  EXPECT_EQ(Stats().drawCalls, 1u);
}

}  // namespace
