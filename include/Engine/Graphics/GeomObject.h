#pragma once
// The renderable object of a scene: an object of the scene tree with the meshes of one scene-pack geometry
// record, its render-state overrides, the lights that must not light it, a morph animation, debug-overlay
// switches and its occluder marks.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/GeomObjectPart.h"
#include "Engine/Graphics/GeometryLinks.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/MeshFrameTimeline.h"
#include "Engine/Graphics/ObjectInformation.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/RefCounter.h"

struct CameraFrame;
class CRenderDevice;
class Light;
class OccluderSet;
class StaticOctree;

// Bits of GeomObject::m_DebugFlags.
enum ObjectDebugFlags : uint32_t {
  ObjectDebugAxes = 1,
  ObjectDebugName = 8,
};

class alignas(16) GeomObject : public Object, public CObjectInformation, public RenderQueueObject {
public:
  // An object without meshes (the scene's root "SceneRoot").
  explicit GeomObject(const std::string &name);
  // From a scene-pack record; meshes whose data the pack check refuses are left out with a log line. The
  // links are the loader's (null: the standalone ones).
  GeomObject(const ScenePack::GeomObject &record, IGeometryLinks *links);
  // A copy of source under a new name: meshes by reference or, with cloneMeshes, with their own vertices.
  GeomObject(const GeomObject &source, const std::string &name, bool cloneMeshes);
  GeomObject &operator=(const GeomObject &) = delete;
  ~GeomObject() override;

  // Object
  int GetType() override;
  bool IsVisible() override;
  const D3DXVECTOR3 *GetPosition() override;
  // Leaves the occluder and static culling structures too.
  void MakeDynamic() override;
  void Unfreeze() { MakeDynamic(); }
  virtual bool IsTransparent();
  virtual void UpdateAnimation();

  // CObjectInformation
  const char *GetName() override;
  uint32_t GetVertexCount() override;
  uint32_t GetFaceCount() override;
  bool PickAtScreenPoint(int x, int y, float *distance) override;
  // The overlay's selection sets the six bits of m_DebugFlags.
  void SetHighlighted(bool on) override;
  void ToggleVisible() override;
  void Describe(std::vector<std::string> &lines, const D3DXVECTOR3 *eye) override;

  // RenderQueueObject
  int GetPartCount() override;
  RenderQueueObjectPart *GetPart(int index) override;

  void CopyFrom(const GeomObject &source);
  // Copies of the object's materials and the copy itself enter the scene's links, when given.
  GeomObject *Clone(const std::string &suffix, IGeometryLinks *scene, GeomObject *parent, bool cloneMeshes, bool attach,
                    bool recursive);
  void SetVisible(bool visible, bool recursive);
  void ClearAmbientOverride(bool recursive);

  D3DXVECTOR3 GetLocalBoundsMin();
  D3DXVECTOR3 GetLocalBoundsMax();
  D3DXVECTOR3 GetWorldBoundsMin(bool recursive);
  D3DXVECTOR3 GetWorldBoundsMax(bool recursive);
  bool IsInFrustum();
  void GetScreenRect(const CameraFrame *camera, float &minX, float &minY, float &maxX, float &maxY);

  // Drawing.
  void RenderPart(IDirect3DDevice9 *device, uint32_t meshIndex);
  void ApplyRenderStates(CRenderDevice *renderDevice);
  void SelectLights(std::set<Light *> &switchedOff);
  void DrawDebug(uint32_t meshIndex);

  std::vector<TRefPtr<Mesh>> m_Meshes;
  std::vector<Light *> m_ExcludedLights;
  bool m_HasExcludedLights = false;
  MeshFrameTimeline m_Timeline;
  std::vector<MeshFrame> m_MeshFrames;
  bool m_Visible = true;
  uint32_t m_AmbientColour = 0;
  bool m_AmbientOverride = false;
  uint32_t m_ZWriteEnable = 1;
  bool m_SrcBlendSet = false;
  uint32_t m_SrcBlend = 0;
  bool m_DestBlendSet = false;
  uint32_t m_DestBlend = 0;
  bool m_FogColourSet = false;
  uint32_t m_FogColour = 0;
  bool m_AlphaBlendSet = false;
  bool m_AlphaBlend = false;
  bool m_FogEnableSet = false;
  bool m_FogEnable = true;
  uint32_t m_DebugFlags = 0;
  bool m_OcclusionTestEnabled = true;
  OccluderSet *m_OccluderManager = nullptr;
  bool m_IsOccluder = false;
  D3DXVECTOR3 m_LocalBoundsMin;
  D3DXVECTOR3 m_LocalBoundsMax;
  std::vector<std::shared_ptr<GeomObjectPart>> m_Parts;
  bool m_FogDensitySet = false;
  uint32_t m_FogDensity = 0;
  // Static culling: the octree that holds the object, the flag its cull writes, and whether the object may
  // be left out for it.
  StaticOctree *m_Octree = nullptr;
  bool m_Culled = false;
  bool m_CullingAllowed = true;
  // What the object asks of its scene and of the debug overlay.
  IGeometryLinks *m_Links = &CGeometryLinks::Standalone();

  // The counts of the frame's full draw calls and triangles (the object being drawn is the render device's).
  static uint32_t g_drawCallCount;
  static uint32_t g_triangleCount;

private:
  void InitFields();
  void BoundsOver(const D3DXMATRIX *world, D3DXVECTOR3 &boxMin, D3DXVECTOR3 &boxMax);
  void SwitchLightOff(Light *light, std::set<Light *> &switchedOff);
};
