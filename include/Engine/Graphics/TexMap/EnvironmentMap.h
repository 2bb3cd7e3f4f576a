// A reflection map: a cube texture (from one DDS file or six face images) looked up by the
// world-space reflection vector, or without a cube a sphere map over the camera-space normal.
#pragma once

#include "Engine/Graphics/TexMap/Map.h"

class EnvironmentMap : public Map {
public:
  EnvironmentMap() = default;
  // The copy holds a reference of its own to the cube.
  EnvironmentMap(const EnvironmentMap &other);
  EnvironmentMap &operator=(const EnvironmentMap &other);
  ~EnvironmentMap() override;

  void Update() override;
  IDirect3DTexture9 *CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                   const TextureRequest &request) override;
  int GetKind() const override;
  DWORD GetTexCoordIndex() override;
  DWORD GetTransformFlags() override;
  IDirect3DBaseTexture9 *GetCurrentTexture() override;

  // Takes a reference to `cube` (null releases the one held).
  void SetCubeTexture(IDirect3DCubeTexture9 *cube);

  IDirect3DCubeTexture9 *m_CubeTexture = nullptr;  // owned
  bool m_CubeComplete = false;                     // finished, or its creation failed
};
