/*
 * Small independent helpers for drawing and scene code: a texture overlay whose place and opacity
 * come from tuning values, a zeroed material, an angle wrap and a flattening of an object tree.
 * They share no state.
 */
#include "Engine/Graphics/SceneHelpers.h"

#include <cmath>

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Scene/Object.h"
#include "Engine/Tuning/Node.h"

// The prefix may come with or without its trailing dot; both lead to the same keys.
void DrawTunedTexture(TuningControl &tuning, IDirect3DTexture9 *texture, const std::string &prefix) {
  const std::string base = !prefix.empty() && prefix.back() == '.' ? prefix : prefix + ".";
  if (static_cast<int>(tuning.Use(base + "Enable").value) == 0) return;
  if (texture == nullptr) return;
  IDirect3DDevice9 *device = nullptr;
  if (FAILED(texture->GetDevice(&device)) || device == nullptr) return;
  struct Parameter {
    const char *key;
    float fallback;
  };
  static const Parameter kParameters[] = {{"X", 200}, {"Y", 10}, {"Width", 300}, {"Height", 300}, {"Alpha", 255}};
  int values[5] = {};
  for (int i = 0; i < 5; ++i) {
    const std::string name = base + kParameters[i].key;
    // Defaults are written only for missing keys, so values already tuned survive.
    if (!tuning.Exists(name)) tuning.FindOrCreate(name).Value(0).Set(kParameters[i].fallback);
    values[i] = static_cast<int>(tuning.Use(name).value);
  }
  const RECT rect{values[0], values[1], values[0] + values[2], values[1] + values[3]};
  const int alpha = values[4] < 0 ? 0 : (values[4] > 255 ? 255 : values[4]);
  DXUtil::DrawTexturedQuad(device, rect, texture, static_cast<BYTE>(alpha), D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                           true, 0xFFFFFFFF);
  // GetDevice added a reference, which must be given back here.
  device->Release();
}

Material *CreateClearedMaterial() {
  Material *material = new Material();
  material->colours = D3DMATERIAL9{};
  return material;
}

float WrapAngle(float angle) {
  const float fullTurn = 6.2831855f;
  float r = std::fmod(angle, fullTurn);
  // fmod keeps the sign of its input: -1 becomes about 5.283.
  if (r < 0.0f) r += fullTurn;
  return r;
}

unsigned int CollectObjectTree(Object *root, std::vector<Object *> &objects) {
  objects.push_back(root);
  // Indexing is essential because push_back may reallocate the vector. The list doubles as the
  // queue, giving breadth-first order; null entries are kept and counted but not expanded.
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i] != nullptr)
      for (Object *child : objects[i]->m_Children) objects.push_back(child);
  return static_cast<unsigned int>(objects.size());
}
