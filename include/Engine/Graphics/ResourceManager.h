// Running total of the memory of the textures registered with it.
#pragma once

#include <d3d9.h>

class CResourceManager {
public:
  static CResourceManager *Instance();
  // Adds a 2D or cube texture's memory size; other resource types are logged and ignored.
  void AddTexture(IDirect3DBaseTexture9 *texture);

  UINT m_TotalBytes = 0;
};
