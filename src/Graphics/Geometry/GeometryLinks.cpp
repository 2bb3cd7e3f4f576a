/*
 * Connects the geometry code to materials and to debug drawing by forwarding calls to Material and
 * CDebugInfo, so that callers need neither class. The lookups and registrations of materials and
 * objects do nothing here and report that nothing was found or added.
 */
#include "Engine/Graphics/GeometryLinks.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/Material.h"

// One instance, created on the first call and shared by all callers, who must not delete it.
CGeometryLinks &CGeometryLinks::Standalone() {
  static CGeometryLinks links;
  return links;
}

bool CGeometryLinks::IsTransparent(Material *m) {
  return m->effect.IsLoaded(MaterialEffect::RowAlpha) || m->effect.IsLoaded(MaterialEffect::RowDiffuseAlpha);
}
bool CGeometryLinks::HasLightMap(Material *m) { return m->effect.IsLoaded(MaterialEffect::RowLight); }
void CGeometryLinks::UseLightMapSetZero(Material *m) {
  m->effect.lightMap.m_TexCoordChannel = 0;
  // Marks the material as changed along with its channel.
  m->dirty = true;
}
// Null is accepted here and gives set 0, whereas the queries around it dereference the material at
// once.
int CGeometryLinks::BumpTexCoordSet(Material *m) { return m ? int{m->effect.bumpMap.m_TexCoordChannel} : 0; }
// The per-light technique is the advanced lighting.
bool CGeometryLinks::UsesAdvancedLighting(Material *m) { return m->effect.multiLight; }
int CGeometryLinks::GetPassCount(Material *m) { return m->GetPassCount(); }
HRESULT CGeometryLinks::Apply(Material *m, IDirect3DDevice9 *device, int pass) { return m->Apply(device, pass); }
Technique *CGeometryLinks::GetTechnique(Material *m) { return m->GetTechnique(); }
bool CGeometryLinks::NeedsTangents(Material *m) { return m->NeedsTangents(); }
const std::string &CGeometryLinks::GetName(Material *m) { return m->name; }
// The caller owns the new material and gives it back through DeleteMaterial; the same holds for
// CopyMaterial.
Material *CGeometryLinks::NewMaterial(const std::string &name) {
  auto *m = new Material();
  m->name = name;
  return m;
}
void CGeometryLinks::DeleteMaterial(Material *m) { delete m; }
Material *CGeometryLinks::CopyMaterial(Material *source, const std::string &name) {
  return new Material(*source, name);
}

// A null result makes the Mesh constructor create and own a material instead.
Material *CGeometryLinks::FindMaterial(const std::string &) { return nullptr; }
void CGeometryLinks::AddMaterial(Material *) {}
// With this answer a mesh is built without smoothed normals.
bool CGeometryLinks::MatchesSmoothingPattern(const std::string &) { return false; }
Object *CGeometryLinks::FindObject(const std::string &) { return nullptr; }
bool CGeometryLinks::AddObject(Object *) { return false; }

void CGeometryLinks::DebugLine(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, D3DCOLOR colour) {
  CDebugInfo::Instance()->AddLine(from, to, D3DXCOLOR(colour));
}
void CGeometryLinks::DebugText(int x, int y, const std::string &text, const float colour[4]) {
  CDebugInfo::Instance()->DrawText(x, y, text, D3DXCOLOR(colour[0], colour[1], colour[2], colour[3]));
}
// Names may hold "%": the line goes out as literal text.
void CGeometryLinks::DebugConsoleLine(const std::string &text) { CDebugInfo::Instance()->Printf("%s", text.c_str()); }
