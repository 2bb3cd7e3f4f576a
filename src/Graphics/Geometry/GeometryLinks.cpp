#include "Engine/Graphics/GeometryLinks.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/Material.h"

// Materials and the debug overlay answer for themselves; until the scene fills in its links, nothing is found
// in a scene.
namespace GeometryLinks {

Table Defaults() {
  Table t{};
  t.isTransparent = [](Material *m) {
    return m->effect.IsLoaded(MaterialEffect::RowAlpha) || m->effect.IsLoaded(MaterialEffect::RowDiffuseAlpha);
  };
  t.hasLightMap = [](Material *m) { return m->effect.IsLoaded(MaterialEffect::RowLight); };
  t.useLightMapSetZero = [](Material *m) {
    m->effect.lightMap.m_TexCoordChannel = 0;
    m->dirty = true;
  };
  t.bumpTexCoordSet = [](Material *m) { return m ? int{m->effect.bumpMap.m_TexCoordChannel} : 0; };
  // The per-light technique is the advanced lighting.
  t.usesAdvancedLighting = [](Material *m) { return m->effect.multiLight; };
  t.getPassCount = [](Material *m) { return m->GetPassCount(); };
  t.apply = [](Material *m, IDirect3DDevice9 *device, int pass) { return m->Apply(device, pass); };
  t.getTechnique = [](Material *m) { return m->GetTechnique(); };
  t.needsTangents = [](Material *m) { return m->NeedsTangents(); };
  t.getName = [](Material *m) -> const std::string & { return m->name; };
  t.newMaterial = [](const std::string &name) {
    auto *m = new Material();
    m->name = name;
    return m;
  };
  t.deleteMaterial = [](Material *m) { delete m; };
  t.copyMaterial = [](Material *source, const std::string &name) { return new Material(*source, name); };
  t.findMaterial = [](Scene *, const std::string &) -> Material * { return nullptr; };
  t.addMaterial = [](Scene *, Material *) {};
  t.matchesSmoothingPattern = [](Scene *, const std::string &) { return false; };
  t.findObject = [](Scene *, const std::string &) -> Object * { return nullptr; };
  t.addObject = [](Scene *, Object *) { return false; };
  t.debugLine = [](const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, D3DCOLOR colour) {
    CDebugInfo::Instance()->AddLine(from, to, D3DXCOLOR(colour));
  };
  t.debugText = [](int x, int y, const std::string &text, const float *colour) {
    CDebugInfo::Instance()->DrawText(x, y, text, D3DXCOLOR(colour[0], colour[1], colour[2], colour[3]));
  };
  // Names may hold "%": the line goes out as literal text.
  t.debugConsoleLine = [](const std::string &text) { CDebugInfo::Instance()->Printf("%s", text.c_str()); };
  return t;
}

Table &Current() {
  static Table table = Defaults();
  return table;
}

}  // namespace GeometryLinks
