#include "Engine/Graphics/GeometryLinks.h"

// Until materials and the scene fill in their links: one fixed-function pass, nothing found in a scene.
namespace GeometryLinks {

namespace {

const std::string &NoName(Material *) {
  static const std::string empty;
  return empty;
}

}  // namespace

Table Defaults() {
  Table t{};
  t.isTransparent = [](Material *) { return false; };
  t.hasLightMap = [](Material *) { return false; };
  t.useLightMapSetZero = [](Material *) {};
  t.bumpTexCoordSet = [](Material *) { return 0; };
  t.usesAdvancedLighting = [](Material *) { return false; };
  t.getPassCount = [](Material *) { return 1; };
  t.apply = [](Material *, IDirect3DDevice9 *, int) -> HRESULT { return E_FAIL; };
  t.getTechnique = [](Material *) -> Technique * { return nullptr; };
  t.needsTangents = [](Material *) { return false; };
  t.getName = &NoName;
  t.newMaterial = [](const std::string &) -> Material * { return nullptr; };
  t.deleteMaterial = [](Material *) {};
  t.copyMaterial = [](Material *, const std::string &) -> Material * { return nullptr; };
  t.findMaterial = [](Scene *, const std::string &) -> Material * { return nullptr; };
  t.addMaterial = [](Scene *, Material *) {};
  t.matchesSmoothingPattern = [](Scene *, const std::string &) { return false; };
  t.findObject = [](Scene *, const std::string &) -> Object * { return nullptr; };
  t.addObject = [](Scene *, Object *) { return false; };
  t.debugLine = [](const D3DXVECTOR3 &, const D3DXVECTOR3 &, D3DCOLOR) {};
  t.debugText = [](int, int, const std::string &, const float *) {};
  t.debugConsoleLine = [](const std::string &) {};
  return t;
}

Table &Current() {
  static Table table = Defaults();
  return table;
}

}  // namespace GeometryLinks
