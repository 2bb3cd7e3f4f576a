// Clipping meshes at the view frustum on the processor. With identity world, view and projection the frustum
// is the box x, y in [-1, 1], z in [0, 1].
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Graphics/FrustumClipping.h"
#include "Engine/Scene/Camera.h"

namespace {

// Must match Fvf byte for byte, since vertices are copied in and out as raw memory: 12 bytes of
// position, then 8 of texture coordinates, 20 in all.
struct Vertex {
  float x, y, z, u, v;
};
constexpr DWORD Fvf = D3DFVF_XYZ | D3DFVF_TEX1;

class Clipping : public ::testing::Test {
protected:
  // D3DXMATRIX does not initialise itself, so the matrices are set to identity before each test.
  // Clip space then equals the coordinates written in the tests.
  void SetUp() override {
    D3DXMatrixIdentity(&m_Camera.m_View);
    D3DXMatrixIdentity(&m_Camera.m_Projection);
    D3DXMatrixIdentity(&m_World);
  }
  // Packs the vertices into the raw source format, hands them to the clipper with a copy of the
  // indices, and returns whether the clipper accepted them.
  bool Init(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices) {
    auto source = std::make_shared<FrustumClipping::SourceVertices>();
    source->fvf = Fvf;
    source->stride = sizeof(Vertex);
    source->count = static_cast<uint32_t>(vertices.size());
    source->data.resize(vertices.size() * sizeof(Vertex));
    // An empty vector may return a null data pointer, which must not be passed to memcpy.
    if (!vertices.empty()) std::memcpy(source->data.data(), vertices.data(), source->data.size());
    const bool ok = m_Clipper.Init(source, std::make_shared<std::vector<uint16_t>>(indices));
    // The camera is set even when Init was refused, so a later false from Clip is due to the
    // source and not to a missing camera.
    m_Clipper.SetCamera(&m_Camera);
    return ok;
  }
  // Copies out only the indices the last Clip produced, two bytes each; the buffer's capacity may
  // be larger.
  std::vector<uint16_t> Indices() {
    std::vector<uint16_t> out(m_Clipper.GetIndexCount());
    if (!out.empty()) std::memcpy(out.data(), m_Clipper.GetIndexBuffer()->Lock(false), out.size() * 2);
    return out;
  }
  // Copies one vertex out of the clipped buffer. There is no range check: i must be below the
  // vertex count.
  Vertex VertexAt(int i) {
    Vertex v;
    std::memcpy(&v, m_Clipper.GetVertexBuffer()->Lock(false) + i * sizeof(Vertex), sizeof v);
    return v;
  }

  // Declared before the clipper, which is given a pointer to it, so the camera is destroyed after
  // the clipper.
  Camera m_Camera{std::string("Eye")};
  D3DXMATRIX m_World;
  FrustumClipping m_Clipper;
};

}  // namespace

TEST_F(Clipping, LayoutsOfTheVertexFormats) {
  const auto plain = FrustumClipping::LayoutOf(D3DFVF_XYZ | D3DFVF_TEX1);
  EXPECT_FALSE(plain.hasNormal);
  EXPECT_EQ(plain.texCoordOffset, 12);
  const auto full = FrustumClipping::LayoutOf(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2);
  EXPECT_TRUE(full.hasNormal);
  EXPECT_EQ(full.normalOffset, 12);
  EXPECT_EQ(full.texCoordSets, 2);
  // Position 12, normal 12, diffuse 4 and specular 4 bytes put the first texture coordinates at
  // 32.
  EXPECT_EQ(full.texCoordOffset, 32);
}

TEST_F(Clipping, CapacitiesAreHalfAsMuchAgain) {
  ASSERT_TRUE(Init(std::vector<Vertex>(10, Vertex{0, 0, 0.5f, 0, 0}), {0, 1, 2}));
  // 10 vertices give 15. For 3 indices the half is cut off: 4.5 becomes 4.
  EXPECT_EQ(m_Clipper.GetVertexCapacity(), 15);
  EXPECT_EQ(m_Clipper.GetIndexCapacity(), 4);
}

TEST_F(Clipping, InsideMeshesPassAndOutsideOnesVanish) {
  ASSERT_TRUE(Init({{-0.5f, -0.5f, 0.5f, 0, 0}, {0.5f, -0.5f, 0.5f, 1, 0}, {0, 0.5f, 0.5f, 0, 1},
                    {2, 2, 0.5f, 0, 0}, {3, 2, 0.5f, 0, 0}, {2, 3, 0.5f, 0, 0}},
                   {0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(m_Clipper.Clip(m_World));
  EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2}));
  // Only indices are dropped. All six source vertices stay in the buffer, so the remaining indices
  // keep their meaning.
  EXPECT_EQ(m_Clipper.GetVertexCount(), 6);

  // Moved far off by the world matrix, nothing is left.
  D3DXMatrixTranslation(&m_World, 10, 0, 0);
  // Clipping starts again from the source, not from the previous result. The leftmost corner is
  // now at x = 9.5, beyond the plane x = 1.
  EXPECT_TRUE(m_Clipper.Clip(m_World));
  EXPECT_TRUE(Indices().empty());
}

TEST_F(Clipping, OneCornerBeyondAPlaneMakesTwoTrianglesTwoMakeOne) {
  // One corner beyond x = 1: a quadrilateral, drawn as two triangles, past the index capacity of 4.
  ASSERT_TRUE(Init({{0, -0.5f, 0.5f, 0, 0}, {0, 0.5f, 0.5f, 0, 1}, {2, 0, 0.5f, 1, 0.5f}}, {0, 1, 2}));
  EXPECT_TRUE(m_Clipper.Clip(m_World));
  // The three source vertices come first and the two cut points are appended as 3 and 4.
  EXPECT_EQ(m_Clipper.GetVertexCount(), 5);
  const auto quad = Indices();
  ASSERT_EQ(quad.size(), 6u);
  for (int i = 3; i < 5; ++i) {
    const Vertex v = VertexAt(i);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    // The edge from x = 0 to x = 2 meets the plane at its middle, so u between 0 and 1 becomes
    // 0.5.
    EXPECT_FLOAT_EQ(v.u, 0.5f);  // halfway along its edge
  }

  // Two corners beyond it: one smaller triangle with two new corners.
  ASSERT_TRUE(Init({{0, 0, 0.5f, 0, 0}, {2, -0.5f, 0.5f, 1, 0}, {2, 0.5f, 0.5f, 1, 1}}, {0, 1, 2}));
  EXPECT_TRUE(m_Clipper.Clip(m_World));
  EXPECT_EQ(m_Clipper.GetVertexCount(), 5);
  const auto triangle = Indices();
  ASSERT_EQ(triangle.size(), 3u);
  // The corner inside keeps its source index; the other two are new points on the plane.
  EXPECT_EQ(triangle[0], 0);
  EXPECT_EQ(VertexAt(triangle[1]).x, 1.0f);
  EXPECT_EQ(VertexAt(triangle[2]).x, 1.0f);
}

TEST_F(Clipping, ATriangleCutBySeveralPlanesKeepsEveryWriteInsideItsBuffers) {
  // Larger than the frustum on every side: every plane cuts it.
  ASSERT_TRUE(Init({{-5, -5, 0.5f, 0, 0}, {5, -5, 0.5f, 0, 0}, {0, 7, 0.5f, 0, 0}}, {0, 1, 2}));
  EXPECT_TRUE(m_Clipper.Clip(m_World));
  const auto indices = Indices();
  EXPECT_EQ(indices.size() % 3, 0u);
  // More than one triangle must remain, because the cut shape has more than three corners.
  EXPECT_GE(indices.size(), 6u);
  // Three vertices and three indices start with a capacity of 4 each, so both buffers have to grow
  // while planes keep adding points.
  EXPECT_LE(m_Clipper.GetVertexCount(), m_Clipper.GetVertexCapacity());
  EXPECT_LE(m_Clipper.GetIndexCount(), m_Clipper.GetIndexCapacity());
  // Only vertices in use are checked: the source corners such as (-5, -5) are still in the buffer
  // but must not be drawn. The tolerance allows for rounding in repeated interpolation.
  for (uint16_t i : indices) {
    const Vertex v = VertexAt(i);
    EXPECT_LE(std::abs(v.x), 1.0f + 1e-5f);
    EXPECT_LE(std::abs(v.y), 1.0f + 1e-5f);
  }
}

TEST_F(Clipping, TheSixteenBitIndexRangeIsNeverOverrun) {
  // 65536 vertices use up every 16-bit index from 0 to 65535, so there is no number left for a cut
  // point.
  std::vector<Vertex> many(65536, Vertex{0, 0, 0.5f, 0, 0});
  many[0] = {0, -0.5f, 0.5f, 0, 0};
  many[1] = {0, 0.5f, 0.5f, 0, 0};
  many[2] = {2, 0, 0.5f, 0, 0};
  ASSERT_TRUE(Init(many, {3, 4, 5, 0, 1, 2}));
  // The first triangle passes; the second would need vertex 65536.
  EXPECT_FALSE(m_Clipper.Clip(m_World));
  // What was written before the failure stays valid: the first triangle remains, with nothing of
  // the second.
  EXPECT_EQ(Indices(), (std::vector<uint16_t>{3, 4, 5}));
  EXPECT_EQ(m_Clipper.GetVertexCount(), 65536);

  // One vertex more could not be addressed by any index, so Init refuses the source and Clip has
  // nothing to work on.
  many.push_back(Vertex{});
  EXPECT_FALSE(Init(many, {0, 1, 2}));
  EXPECT_FALSE(m_Clipper.Clip(m_World));
}

TEST_F(Clipping, WithoutACameraOrSourceNothingIsWritten) {
  // This clipper has neither source nor camera; the fixture's own clipper below has a source but
  // loses its camera.
  FrustumClipping clipper;
  EXPECT_FALSE(clipper.Clip(m_World));
  EXPECT_EQ(clipper.GetIndexCount(), 0);
  ASSERT_TRUE(Init({{0, 0, 0.5f, 0, 0}, {0.1f, 0, 0.5f, 0, 0}, {0, 0.1f, 0.5f, 0, 0}}, {0, 1, 2}));
  m_Clipper.SetCamera(nullptr);
  EXPECT_FALSE(m_Clipper.Clip(m_World));
}

TEST(FrustumPlanes, ComeFromTheMatrixColumns) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  D3DXPLANE planes[6];
  FrustumClipping::ExtractFrustumPlanes(planes, m);
  // A point is inside where the plane's value is not negative: (1, 0, 0, 1) means x + 1 >= 0. The
  // order is left, right, top, bottom, near, far. The near plane has no constant because depth
  // starts at 0.
  const D3DXPLANE expected[6] = {D3DXPLANE(1, 0, 0, 1),  D3DXPLANE(-1, 0, 0, 1), D3DXPLANE(0, -1, 0, 1),
                                 D3DXPLANE(0, 1, 0, 1),  D3DXPLANE(0, 0, 1, 0),  D3DXPLANE(0, 0, -1, 1)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(planes[i], expected[i]) << i;
  D3DXVECTOR3 v(3, 4, 0);
  // The vector has length 5, so it becomes (0.6, 0.8, 0).
  FrustumClipping::NormalizeFast(v);
  EXPECT_NEAR(v.x, 0.6f, 1e-6f);
  EXPECT_NEAR(v.y, 0.8f, 1e-6f);
  // 1 + 2 + 3 from the normal plus the constant 4 gives 10.
  EXPECT_FLOAT_EQ(FrustumClipping::PlaneDotCoord(D3DXPLANE(1, 2, 3, 4), D3DXVECTOR3(1, 1, 1)), 10.0f);
}
