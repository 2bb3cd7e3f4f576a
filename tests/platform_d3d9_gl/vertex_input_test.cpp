// Flexible vertex formats turned into declarations, and the layout a draw reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlVertexInput.h"

namespace fernmoor::d3d9::testing {
namespace {

// An expected element without its stream: a flexible vertex format describes a single stream, so
// stream 0 is implied.
struct E {
  WORD offset;
  BYTE type, usage, index;
};

// Appends rather than concatenating: GCC 12 warns falsely about "literal" + std::string in release builds.
std::string Describe(const std::vector<D3DVERTEXELEMENT9> &elements) {
  // Gives text such as {0,16,4,10,0} for stream, offset, type, usage and usage index, so that a
  // mismatch can be read in the test output. Method is not included.
  std::string s;
  for (const auto &e : elements) {
    s += "{";
    // The casts bring WORD and BYTE to one type, which the braced list needs to deduce its element
    // type.
    for (unsigned value : {unsigned{e.Stream}, unsigned{e.Offset}, unsigned{e.Type}, unsigned{e.Usage}}) {
      s += std::to_string(value);
      s += ",";
    }
    s += std::to_string(e.UsageIndex);
    s += "}";
  }
  return s;
}

// Must keep the field order of the overload above, since the tests compare the two strings; the
// stream is written as a fixed 0.
std::string Describe(const std::vector<E> &elements) {
  std::string s;
  for (const auto &e : elements) {
    s += "{0,";
    for (unsigned value : {unsigned{e.offset}, unsigned{e.type}, unsigned{e.usage}}) {
      s += std::to_string(value);
      s += ",";
    }
    s += std::to_string(e.index);
    s += "}";
  }
  return s;
}

// Offsets accumulate in the order position, blend data, normal, point size, colours, texture
// coordinates. In the TEX4 case set 2 names no size and defaults to two floats: 12 + 4 = 16, 16 +
// 12 = 28, 28 + 8 = 36. A LASTBETA flag turns the last beta into indices, so XYZB4 leaves three
// weights and XYZB1 none. Without a position the result is empty, even if other bits are set.
TEST(VertexInput, FlexibleFormatsBecomeTheirDeclarations) {
  struct Case {
    const char *name;
    DWORD fvf;
    std::vector<E> expected;
  } cases[] = {
      {"none", 0, {}},
      {"position only", D3DFVF_XYZ, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}}},
      {"pre-transformed, colour, one set",
       D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
       {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0},
        {16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
        {20, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0}}},
      {"homogeneous position", D3DFVF_XYZW | D3DFVF_NORMAL,
       {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0}, {16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0}}},
      {"everything in order",
       D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
        {24, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0},
        {28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
        {32, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1},
        {36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
        {44, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1}}},
      {"texture coordinate sizes",
       D3DFVF_XYZ | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE4(3),
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 0},
        {16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1},
        {28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 2},
        {36, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 3}}},
      {"three blend weights", D3DFVF_XYZB3 | D3DFVF_NORMAL,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0}}},
      {"weights with byte indices", D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {24, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0}}},
      {"five betas, colour indices", D3DFVF_XYZB5 | D3DFVF_LASTBETA_D3DCOLOR,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0}}},
      {"one beta that is the indices", D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}, {12, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0}}},
      {"no position", D3DFVF_DIFFUSE | D3DFVF_TEX1, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = DeclarationFromFvf(c.fvf);
    EXPECT_EQ(Describe(got), Describe(c.expected));
    // The elements end where the format's vertex size says.
    if (!got.empty()) {
      // In the pre-transformed case the last element starts at 20 and takes 8 bytes, so the vertex
      // size is 28. Empty results are skipped because back() needs an element.
      EXPECT_EQ(got.back().Offset + DeclTypeSize(got.back().Type), FvfVertexSize(c.fvf));
    }
  }
}

// Packed types count by storage, not by component: UDEC3 holds three components in 4 bytes. UNUSED
// and the out-of-range value 200 both give 0.
TEST(VertexInput, SizesOfEveryDeclarationType) {
  const std::pair<BYTE, UINT> cases[] = {
      {D3DDECLTYPE_FLOAT1, 4},    {D3DDECLTYPE_FLOAT2, 8},     {D3DDECLTYPE_FLOAT3, 12},    {D3DDECLTYPE_FLOAT4, 16},
      {D3DDECLTYPE_D3DCOLOR, 4},  {D3DDECLTYPE_UBYTE4, 4},     {D3DDECLTYPE_SHORT2, 4},     {D3DDECLTYPE_SHORT4, 8},
      {D3DDECLTYPE_UBYTE4N, 4},   {D3DDECLTYPE_SHORT2N, 4},    {D3DDECLTYPE_SHORT4N, 8},    {D3DDECLTYPE_USHORT2N, 4},
      {D3DDECLTYPE_USHORT4N, 8},  {D3DDECLTYPE_UDEC3, 4},      {D3DDECLTYPE_DEC3N, 4},      {D3DDECLTYPE_FLOAT16_2, 4},
      {D3DDECLTYPE_FLOAT16_4, 8}, {D3DDECLTYPE_UNUSED, 0},     {200, 0}};
  // The type is printed as int, since a BYTE would be streamed as a character.
  for (const auto &[type, size] : cases) EXPECT_EQ(DeclTypeSize(type), size) << int(type);
}

// The format stays set throughout. It yields two elements and the declaration three, so the count
// tells which one was used.
TEST(VertexInput, CurrentLayoutPrefersTheDeclaration) {
  DeviceState state;
  state.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  EXPECT_EQ(CurrentVertexLayout(state).size(), 2u);
  // A declaration set on the state wins; its end marker is not part of the layout.
  const std::vector<D3DVERTEXELEMENT9> elements = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {1, 0, D3DDECLTYPE_SHORT2N, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      {1, 4, D3DDECLTYPE_UBYTE4N, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  // The test gives up its own reference once the state has the declaration, and the layout is read
  // after that, so the state's reference must keep the object alive.
  auto *decl = new CVertexDeclaration9(nullptr, elements);
  state.declaration.Set(decl);
  decl->Release();
  const auto layout = CurrentVertexLayout(state);
  ASSERT_EQ(layout.size(), 3u);
  EXPECT_EQ(layout[1].Stream, 1);
  EXPECT_EQ(layout[2].Type, D3DDECLTYPE_UBYTE4N);
  state.declaration.Reset();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
