#pragma once
// The processor-side skinning kernels: each vertex blends up to four bone matrices of a palette with its
// weights and writes the skinned position, normal and (optionally) tangent frame. The SSE kernels are the
// ones the modifier runs; the scalar ones are the plain reference they are checked and measured against.

#include <cstdint>

#include <d3dx9math.h>

// One source vertex as the kernels read it: every field 16-byte aligned, 64 bytes, or 80 with texture sets 1
// and 2 behind it.
struct alignas(16) SkinVertex {
  static constexpr uint8_t NoBone = 255;

  float position[4];  // bind pose, w = 1
  float normal[4];    // bind pose, w = 0
  float weight[4];    // sum 1
  float tex0[2];
  uint32_t count;     // used slots, first ones; at least 1
  uint8_t bone[4];    // 255: empty slot
};
static_assert(sizeof(SkinVertex) == 64, "the short source record is 64 bytes");

constexpr uint32_t SkinStrideShort = 64;
constexpr uint32_t SkinStrideLong = 80;
// Palette entries: indices 0 to 254; 255 marks an empty slot.
constexpr uint32_t SkinPaletteSize = 255;

// Per vertex: tangent then binormal, 4 floats each.
struct alignas(16) TangentFrame {
  float tangent[4];
  float binormal[4];
};
static_assert(sizeof(TangentFrame) == 32, "a tangent frame is 32 bytes");

// Output per vertex: position, normal, texture set 0, and sets 1-2 at offset 32 when the source stride is 80.
void SkinPositionsNormals(uint32_t vertexCount, const void *source, uint32_t sourceStride, void *destination,
                          uint32_t destinationStride, const D3DXMATRIX *palette);
void SkinWithTangents(uint32_t vertexCount, const void *source, uint32_t sourceStride, const TangentFrame *frames,
                      void *destination, uint32_t destinationStride, TangentFrame *tangentDestination,
                      const D3DXMATRIX *palette);

void SkinPositionsNormalsScalar(uint32_t vertexCount, const void *source, uint32_t sourceStride, void *destination,
                                uint32_t destinationStride, const D3DXMATRIX *palette);
void SkinWithTangentsScalar(uint32_t vertexCount, const void *source, uint32_t sourceStride,
                            const TangentFrame *frames, void *destination, uint32_t destinationStride,
                            TangentFrame *tangentDestination, const D3DXMATRIX *palette);
