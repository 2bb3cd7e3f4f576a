/*
 * Keeps the animation state of a map and works out what to draw at the moment. Flip-book playback
 * picks one of m_Textures from m_FrameClock through GetFrameIndex, while Update turns m_UVClock
 * into scroll, rotation and scale and builds m_TextureMatrix from them. Changes to the matrix or
 * the texture list set m_Changed.
 */
#include "Engine/Graphics/TexMap/Map.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/Graphics/RenderDevice.h"

namespace {
Map::CTextureSizeModifier *g_SizeModifier = nullptr;
}

void Map::SetTextureSizeModifier(CTextureSizeModifier *modifier) { g_SizeModifier = modifier; }
Map::CTextureSizeModifier *Map::GetTextureSizeModifier() { return g_SizeModifier; }

// Two bits plus one give 1 to 4, the range from D3DTADDRESS_WRAP to D3DTADDRESS_BORDER. For 0x18,
// U is 2 + 1 = 3 (clamp) and V is 1 + 1 = 2 (mirror).
DWORD AddressModeU(uint16_t addressModes) { return ((addressModes >> 2) & 3u) + 1u; }
DWORD AddressModeV(uint16_t addressModes) { return ((addressModes >> 4) & 3u) + 1u; }

Map::Map() {
  D3DXMatrixIdentity(&m_TextureMatrix);
  // Six random values (0 to 1000) that the owner's effects use to desynchronise the maps.
  for (int i = 0; i < 6; ++i) {
    // The factor is 1000 / 32767, matching the largest value rand() returns on Windows.
    const float value = static_cast<float>(std::rand()) * 0.030518509f;
    std::memcpy(m_ExtraParameters + 16 + i * sizeof(float), &value, sizeof value);
  }
}

Map::~Map() = default;

void Map::Update() {
  CRenderDevice::Instance();
  if (m_Textures.empty() || !m_UVAnimationOn) return;
  const float t = static_cast<float>(m_UVClock.GetTime());
  // Angle and offsets are computed from the total time, not added up per frame, so they do not
  // depend on the frame rate.
  m_UVState.angle = t * m_UVAnimation.rotationSpeed;
  m_UVState.centreU = m_UVAnimation.rotationCentreU;
  m_UVState.centreV = m_UVAnimation.rotationCentreV;
  m_UVState.offsetU = t * m_UVAnimation.scrollSpeedU;
  m_UVState.offsetV = t * m_UVAnimation.scrollSpeedV;
  m_UVState.scaleU = m_UVAnimation.scaleU;
  m_UVState.scaleV = m_UVAnimation.scaleV;

  const D3DXVECTOR3 scaling(m_BaseScale[0] * m_UVState.scaleU, m_BaseScale[1] * m_UVState.scaleV, 0.0f);
  const D3DXVECTOR3 centre(m_UVState.centreU, m_UVState.centreV, 0.0f);
  // A quaternion about z takes half the angle.
  const D3DXQUATERNION rotation(0.0f, 0.0f, std::sin(m_UVState.angle * 0.5f), std::cos(m_UVState.angle * 0.5f));
  const D3DXVECTOR3 translation(m_BaseOffset[0] + m_UVState.offsetU, m_BaseOffset[1] + m_UVState.offsetV, 0.0f);
  // The order is scaling about the origin, rotation about the centre, then translation.
  D3DXMatrixTransformation(&m_TextureMatrix, nullptr, nullptr, &scaling, &centre, &rotation, &translation);
  // Two-component coordinates reach the transform as (u, v, 1): the translation must sit in row 3 too.
  m_TextureMatrix._31 = m_TextureMatrix._41;
  m_TextureMatrix._32 = m_TextureMatrix._42;
  m_Changed = true;
}

int Map::GetFrameIndex() {
  // A fixed frame overrides playback and is returned unchecked; GetCurrentTexture does the range
  // test.
  if (m_FixedFrame >= 0) return m_FixedFrame;
  if (m_FramesPerSecond <= 0.0f || m_Textures.empty()) return 0;
  const double position = static_cast<double>(m_FrameOffset) + m_FrameClock.GetTime() * m_FramesPerSecond;
  // Before the flip-book starts (a negative clock) nothing is shown.
  if (!std::isfinite(position) || position < 0.0) return -1;
  // The animation loops: at 10 frames per second, 2.35 seconds give position 23.5, cut to 23, and
  // with 8 textures that is frame 7.
  return static_cast<int>(std::fmod(std::trunc(position), static_cast<double>(m_Textures.size())));
}

void Map::StartFrameAnimation(float framesPerSecond) {
  m_FrameOffset = 0.0f;
  m_FrameClock.SetTime(0.0f);
  m_FramesPerSecond = framesPerSecond;
}

// The negated value acts as a delay: with a frame offset of 0, GetFrameIndex returns -1 until the
// clock reaches zero.
void Map::SetFrameClock(float seconds) { m_FrameClock.SetTime(-seconds); }

void Map::StartUVAnimation(const UVAnimation &parameters, float startTime) {
  m_UVAnimationOn = true;
  m_UVClock.SetTime(startTime);
  m_UVAnimation = parameters;
  m_UVState = UVState();
  // Clears the matrix of an earlier animation, which would otherwise stay until the next Update.
  D3DXMatrixIdentity(&m_TextureMatrix);
  m_Changed = true;
}

void Map::GetUVAnimation(UVAnimation *out) const {
  if (out) *out = m_UVAnimation;
}

void Map::GetUVState(UVState *out) const {
  if (out) *out = m_UVState;
}

void Map::SetExtraParameters(const void *block) {
  if (!block) return;
  std::memcpy(m_ExtraParameters, block, EXTRA_PARAMETERS_SIZE);
  m_ExtraParametersSet = true;
}

void Map::AddTexture(IDirect3DTexture9 *texture) {
  // No reference is added for the stored pointer.
  m_Textures.push_back(texture);
  m_Changed = true;
}

// The step through uint16_t stops a negative channel from setting the high bits, where Direct3D
// keeps its coordinate generation flags.
DWORD Map::GetTexCoordIndex() { return static_cast<DWORD>(static_cast<uint16_t>(m_TexCoordChannel)); }

DWORD Map::GetTransformFlags() {
  return !m_Textures.empty() && m_UVAnimationOn ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE;
}

IDirect3DBaseTexture9 *Map::GetCurrentTexture() {
  const int index = GetFrameIndex();
  // Covers a flip-book that has not started, a map without textures and a fixed frame past the
  // end.
  if (index < 0 || static_cast<size_t>(index) >= m_Textures.size()) return nullptr;
  return m_Textures[static_cast<size_t>(index)];
}
