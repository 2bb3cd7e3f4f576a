/*
 * Builds, copies, measures, picks and animates a scene object made of a list of meshes. The record
 * constructor fills m_Meshes and, for animated records, a parallel pose list per frame, which
 * UpdateAnimation blends into the vertex buffers by the same mesh index. Bounds queries go through
 * BoundsOver, and the screen rectangle is derived from the world bounds. IsInFrustum refreshes the
 * per-mesh visibility that PickAtScreenPoint reads, so it has to run first for the current camera.
 * Registrations with the occluder set and the octree are undone in MakeDynamic and in the
 * destructor.
 */
#include "Engine/Graphics/GeomObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/OccluderSet.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/StaticOctree.h"
#include "Engine/Scene/MeshPayload.h"
#include "Engine/Utils/Log.h"
#include "Engine/Graphics/GeometryLinks.h"

uint32_t GeomObject::g_drawCallCount = 0;
uint32_t GeomObject::g_triangleCount = 0;

namespace {

// Start value for box corners: the first ordinary coordinate merged through Min or Max replaces
// it.
constexpr float kFloatMax = 3.4028235e38f;

D3DXVECTOR3 Min(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) {
  return D3DXVECTOR3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
D3DXVECTOR3 Max(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) {
  return D3DXVECTOR3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Meshes of a record that a 16-bit index list can draw and whose bytes add up; the others are logged.
std::vector<int> AcceptedMeshes(const ScenePack::MeshFrame &frame, const std::string &name) {
  // Holds positions within the frame in ascending order, so a result of 0, 2 means that mesh 1 was
  // rejected.
  std::vector<int> accepted;
  for (int j = 0; j < frame.mesh_size(); ++j) {
    const ScenePack::Mesh &mesh = frame.mesh(j);
    // A mesh with exactly MaxVertices vertices still passes. An oversized one is dropped before
    // its payload is read.
    if (mesh.numvertices() > static_cast<int>(Mesh::MaxVertices)) {
      CLog::Print("ERROR: Object %s contain more than 65535 vertices\n", name.c_str());
      CLog::Print("ERROR: mesh %d of object %s is left out: 16-bit indices cannot address its vertices\n", j,
                  name.c_str());
      continue;
    }
    ScenePack::CMeshPayload payload;
    std::string error;
    if (!payload.Read(mesh, &error)) {
      CLog::Print("ERROR: mesh %d of object %s is left out: %s\n", j, name.c_str(), error.c_str());
      continue;
    }
    accepted.push_back(j);
  }
  return accepted;
}

}  // namespace

GeomObject::GeomObject(const std::string &name) : Object(name) { InitFields(); }

GeomObject::GeomObject(const ScenePack::GeomObject &record, IGeometryLinks *links)
    : Object(record.has_object() ? record.object() : ScenePack::ObjectProperties()) {
  InitFields();
  // A null argument leaves m_Links at the value it already has.
  if (links) m_Links = links;
  int frames = record.meshframe_size();
  std::string error;
  // When the frames fail this check the object is still built, but as a still one made from frame
  // 0 alone.
  if (frames > 1 && !ScenePack::CheckMeshFrames(record, &error)) {
    CLog::Print("ERROR: mesh frames of object %s are not used: %s\n", m_Name.c_str(), error.c_str());
    frames = 1;
  }
  // Without frames there are no meshes, so both bounds keep their inverted start values, min above
  // max.
  if (frames == 0) {
    m_LocalBoundsMin = GetLocalBoundsMin();
    m_LocalBoundsMax = GetLocalBoundsMax();
    return;
  }
  // Frame 0 alone decides which meshes are kept, and that list is applied to every frame. Index i
  // therefore means the same mesh in m_Meshes and in each pose list, which UpdateAnimation depends
  // on.
  const std::vector<int> accepted = AcceptedMeshes(record.meshframe(0), m_Name);
  if (frames > 1) m_MeshFrames.resize(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const ScenePack::MeshFrame &frame = record.meshframe(i);
    const float t = static_cast<float>(frame.time()) * 0.001f;
    // Drawn meshes come from frame 0 only. Each is numbered by its place in m_Meshes, not in the
    // record: if mesh 1 was rejected, mesh 2 gets number 1.
    if (i == 0) {
      for (int j : accepted)
        m_Meshes.emplace_back(new Mesh(frame.mesh(j), m_Links, this, static_cast<uint32_t>(m_Meshes.size()), frames == 1));
    }
    if (frames > 1) {
      // Entry i of m_FrameTimes and of m_MeshFrames describe the same frame. A stored time of 1500
      // becomes 1.5 in both.
      m_Timeline.m_FrameTimes.push_back(t);
      m_MeshFrames[i].m_Time = t;
      for (int j : accepted) m_MeshFrames[i].m_Meshes.emplace_back(new SoftwareMesh(frame.mesh(j)));
    }
  }
  m_LocalBoundsMin = GetLocalBoundsMin();
  m_LocalBoundsMax = GetLocalBoundsMax();
}

GeomObject::GeomObject(const GeomObject &source, const std::string &name, bool cloneMeshes) : Object(source, name) {
  InitFields();
  // The named copy of Object attaches to the source's parent; attaching is the caller's choice here.
  if (m_Parent) {
    // Must run while m_Parent is still set, or the parent would keep this object in its child
    // list.
    m_Parent->RemoveChild(this);
    m_Parent = nullptr;
  }
  // After this call m_Meshes refers to the source's own mesh objects. The loop below replaces each
  // with a copy before setting owner and index, so the source's meshes keep theirs.
  CopyFrom(source);
  // CopyFrom does not carry the links over, so they are set separately.
  m_Links = source.m_Links;
  m_Name = name;
  m_Parts.clear();
  for (std::size_t i = 0; i < m_Meshes.size(); ++i) {
    Mesh *copy = cloneMeshes ? m_Meshes[i]->Clone() : new Mesh(*m_Meshes[i]);
    copy->m_Owner = this;
    copy->m_Index = static_cast<uint32_t>(i);
    m_Meshes[i] = TRefPtr<Mesh>(copy);
  }
}

GeomObject::~GeomObject() {
  CRenderDevice *rd = CRenderDevice::Instance();
  // The device would otherwise go on holding the address of a destroyed object.
  if (rd->m_CurrentRenderObject == this) rd->m_CurrentRenderObject = nullptr;
  // The culling structures must not keep a pointer to an object that is gone.
  if (m_OccluderManager && m_IsOccluder) m_OccluderManager->RemoveOccluder(this);
  if (m_Octree) m_Octree->RemoveObject(this);
}

void GeomObject::InitFields() {
  // An inverted box contains nothing, and merging it with another box through Min and Max yields
  // that other box.
  m_LocalBoundsMin = D3DXVECTOR3(kFloatMax, kFloatMax, kFloatMax);
  m_LocalBoundsMax = D3DXVECTOR3(-kFloatMax, -kFloatMax, -kFloatMax);
}

// Copies state but not identity: name, parent and links are not touched. The meshes end up shared
// with the source; the copying constructor is what separates them.
void GeomObject::CopyFrom(const GeomObject &source) {
  if (&source != this) {
    m_Meshes = source.m_Meshes;
    m_ExcludedLights = source.m_ExcludedLights;
    m_MeshFrames = source.m_MeshFrames;
    m_Timeline.m_FrameTimes = source.m_Timeline.m_FrameTimes;
    // Each part is built with a pointer to its object, so parts cannot be carried over; GetPart
    // makes new ones on demand.
    m_Parts.clear();
  }
  m_HasExcludedLights = source.m_HasExcludedLights;
  m_Timeline.m_Length = source.m_Timeline.m_Length;
  m_Timeline.m_StartOffset = source.m_Timeline.m_StartOffset;
  m_Timeline.m_RepeatCount = source.m_Timeline.m_RepeatCount;
  m_Timeline.m_Playing = source.m_Timeline.m_Playing;
  m_Timeline.m_RewindAtEnd = source.m_Timeline.m_RewindAtEnd;
  m_Visible = source.m_Visible;
  m_AmbientColour = source.m_AmbientColour;
  m_AmbientOverride = source.m_AmbientOverride;
  m_ZWriteEnable = source.m_ZWriteEnable;
  m_SrcBlendSet = source.m_SrcBlendSet;
  m_SrcBlend = source.m_SrcBlend;
  m_DestBlendSet = source.m_DestBlendSet;
  m_DestBlend = source.m_DestBlend;
  m_FogColourSet = source.m_FogColourSet;
  m_FogColour = source.m_FogColour;
  m_AlphaBlendSet = source.m_AlphaBlendSet;
  m_AlphaBlend = source.m_AlphaBlend;
  m_FogEnableSet = source.m_FogEnableSet;
  m_FogEnable = source.m_FogEnable;
  m_DebugFlags = source.m_DebugFlags;
  m_OcclusionTestEnabled = source.m_OcclusionTestEnabled;
  m_LocalBoundsMin = source.m_LocalBoundsMin;
  m_LocalBoundsMax = source.m_LocalBoundsMax;
  m_FogDensitySet = source.m_FogDensitySet;
  m_FogDensity = source.m_FogDensity;
  m_CullingAllowed = source.m_CullingAllowed;
  // Registrations with culling structures belong to the source alone.
}

int GeomObject::GetType() { return TypeGeomObject; }

bool GeomObject::IsVisible() { return m_Visible; }

const D3DXVECTOR3 *GeomObject::GetPosition() { return Object::GetPosition(); }

// The first mesh's material answers for the whole object, while the parts from GetPart carry a
// flag per mesh. An object without meshes, or whose first mesh has no material, counts as opaque.
bool GeomObject::IsTransparent() {
  if (m_Meshes.empty() || !m_Meshes[0]->m_Material) return false;
  return m_Meshes[0]->m_Links->IsTransparent(m_Meshes[0]->m_Material);
}

// Takes the object out of both culling structures before the base class changes its state.
// Clearing the pointers also keeps the destructor from removing it a second time.
void GeomObject::MakeDynamic() {
  if (m_OccluderManager) {
    m_OccluderManager->RemoveOccluder(this);
    m_OccluderManager = nullptr;
    m_IsOccluder = false;
  }
  if (m_Octree) {
    m_Octree->RemoveObject(this);
    m_Octree = nullptr;
  }
  Object::MakeDynamic();
}

const char *GeomObject::GetName() { return m_Name.c_str(); }

uint32_t GeomObject::GetVertexCount() {
  uint32_t count = 0;
  for (const auto &mesh : m_Meshes) count += mesh->m_VertexCount;
  return count;
}

uint32_t GeomObject::GetFaceCount() {
  uint32_t count = 0;
  for (const auto &mesh : m_Meshes) count += mesh->m_TriangleCount;
  return count;
}

int GeomObject::GetPartCount() { return static_cast<int>(m_Meshes.size()); }

// Creates parts on first request, filling every slot up to the index so that part i wraps mesh i:
// asking a fresh object for part 2 makes parts 0, 1 and 2. The m_Transparent value is passed on at
// that moment and is not refreshed here later. An index out of range gives null.
RenderQueueObjectPart *GeomObject::GetPart(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_Meshes.size()) return nullptr;
  while (m_Parts.size() < static_cast<std::size_t>(index) + 1) {
    const uint32_t mesh = static_cast<uint32_t>(m_Parts.size());
    m_Parts.push_back(std::make_shared<GeomObjectPart>(this, mesh, m_Meshes[mesh]->m_Transparent));
  }
  return m_Parts[static_cast<std::size_t>(index)].get();
}

// Copies the object, then gives each mesh a material named after the old one plus the suffix. The
// scene, the parent and the attachment are all optional.
GeomObject *GeomObject::Clone(const std::string &suffix, IGeometryLinks *scene, GeomObject *parent, bool cloneMeshes,
                              bool attach, bool recursive) {
  auto *copy = new GeomObject(*this, m_Name + suffix, cloneMeshes);
  for (const auto &mesh : copy->m_Meshes) {
    if (!mesh->m_Material) continue;
    IGeometryLinks *links = mesh->m_Links;
    const std::string name = links->GetName(mesh->m_Material) + suffix;
    // Looking the name up first lets meshes that share a material share its copy too: the first
    // mesh adds it to the scene and the next one finds it.
    Material *material = scene ? scene->FindMaterial(name) : nullptr;
    if (!material) {
      material = links->CopyMaterial(mesh->m_Material, name);
      if (material && scene) {
        scene->AddMaterial(material);
      } else if (material) {
        // With no scene to hold the new material, the mesh itself keeps it through
        // m_OwnedMaterial.
        mesh->m_OwnedMaterial = Mesh::OwnMaterial(links, material);
      }
    }
    // If no copy could be made, the mesh stays on the source's material.
    if (material) mesh->m_Material = material;
    mesh->UpdateTransparency();
  }
  if (attach) {
    // Without an explicit parent the copy becomes a sibling of this object; a root object's copy
    // stays unattached.
    Object *to = parent ? static_cast<Object *>(parent) : m_Parent;
    if (to) Object::AttachTo(to, copy);
  }
  if (recursive) {
    // Iterates over a snapshot, so that attaching clones cannot disturb the loop. Passing the copy
    // as parent rebuilds the same tree shape below it; children of other types are skipped
    // together with whatever hangs under them.
    const std::vector<Object *> children = m_Children;
    for (Object *child : children) {
      if (child->GetType() != TypeGeomObject) continue;
      static_cast<GeomObject *>(child)->Clone(suffix, scene, copy, cloneMeshes, attach, recursive);
    }
  }
  if (attach && scene) scene->AddObject(copy);
  return copy;
}

// The recursion stops at a child of another type, so geometry below such a child keeps its own
// visibility.
void GeomObject::SetVisible(bool visible, bool recursive) {
  m_Visible = visible;
  if (!recursive) return;
  for (Object *child : m_Children)
    if (child->GetType() == TypeGeomObject) static_cast<GeomObject *>(child)->SetVisible(visible, true);
}

void GeomObject::ClearAmbientOverride(bool recursive) {
  m_AmbientOverride = false;
  if (!recursive) return;
  // Walks the tree breadth first with a queue. Unlike SetVisible it passes through objects of
  // other types, so geometry beneath them is cleared as well.
  std::deque<Object *> pending{this};
  while (!pending.empty()) {
    Object *object = pending.front();
    pending.pop_front();
    if (object->GetType() == TypeGeomObject) static_cast<GeomObject *>(object)->m_AmbientOverride = false;
    for (Object *child : object->m_Children) pending.push_back(child);
  }
}

// Widens the given box and never resets it, so callers must start from an inverted one. A null
// world matrix leaves the points in local space. Positions are read from m_VertexData, whereas
// UpdateAnimation writes to the vertex buffer.
void GeomObject::BoundsOver(const D3DXMATRIX *world, D3DXVECTOR3 &boxMin, D3DXVECTOR3 &boxMax) {
  for (const auto &mesh : m_Meshes) {
    const std::vector<uint8_t> &data = *mesh->m_VertexData;
    const uint32_t stride = mesh->m_Stride;
    // A position takes three floats, 12 bytes; a smaller stride cannot hold one, and a stride of 0
    // would divide by zero below.
    if (stride < 12) continue;
    // Trusts the bytes present over the stated count: 100 bytes at stride 32 give at most 3
    // vertices.
    const uint32_t count = std::min<uint32_t>(mesh->m_VertexCount, static_cast<uint32_t>(data.size() / stride));
    for (uint32_t i = 0; i < count; ++i) {
      D3DXVECTOR3 p;
      std::memcpy(&p, data.data() + std::size_t{i} * stride, sizeof p);
      if (world) {
        D3DXVECTOR3 w;
        D3DXVec3TransformCoord(&w, &p, world);
        p = w;
      }
      boxMin = Min(boxMin, p);
      boxMax = Max(boxMax, p);
    }
  }
}

D3DXVECTOR3 GeomObject::GetLocalBoundsMin() {
  D3DXVECTOR3 boxMin(kFloatMax, kFloatMax, kFloatMax), boxMax(-kFloatMax, -kFloatMax, -kFloatMax);
  BoundsOver(nullptr, boxMin, boxMax);
  return boxMin;
}

D3DXVECTOR3 GeomObject::GetLocalBoundsMax() {
  D3DXVECTOR3 boxMin(kFloatMax, kFloatMax, kFloatMax), boxMax(-kFloatMax, -kFloatMax, -kFloatMax);
  BoundsOver(nullptr, boxMin, boxMax);
  return boxMax;
}

// Transforms every vertex instead of the corners of the local box, which gives a tighter result
// for rotated objects but costs a full pass per call. Geometry children are merged in recursively;
// an object with no vertices returns kFloatMax, which leaves the merge unchanged.
D3DXVECTOR3 GeomObject::GetWorldBoundsMin(bool recursive) {
  D3DXVECTOR3 boxMin(kFloatMax, kFloatMax, kFloatMax), boxMax(-kFloatMax, -kFloatMax, -kFloatMax);
  BoundsOver(&m_WorldMatrix, boxMin, boxMax);
  if (recursive)
    for (Object *child : m_Children)
      if (child->GetType() == TypeGeomObject) boxMin = Min(boxMin, static_cast<GeomObject *>(child)->GetWorldBoundsMin(true));
  return boxMin;
}

D3DXVECTOR3 GeomObject::GetWorldBoundsMax(bool recursive) {
  D3DXVECTOR3 boxMin(kFloatMax, kFloatMax, kFloatMax), boxMax(-kFloatMax, -kFloatMax, -kFloatMax);
  BoundsOver(&m_WorldMatrix, boxMin, boxMax);
  if (recursive)
    for (Object *child : m_Children)
      if (child->GetType() == TypeGeomObject) boxMax = Max(boxMax, static_cast<GeomObject *>(child)->GetWorldBoundsMax(true));
  return boxMax;
}

// The world transform is set before the meshes are tested, and the loop does not stop at the first
// visible one, because every mesh needs its m_InFrustum brought up to date for picking.
bool GeomObject::IsInFrustum() {
  CRenderDevice::Instance()->SetTransform(D3DTS_WORLD, &m_WorldMatrix);
  bool inside = false;
  for (const auto &mesh : m_Meshes) {
    mesh->UpdateFrustumVisibility();
    inside = inside || mesh->m_InFrustum;
  }
  return inside;
}

// Projects the eight corners of the world box and returns the rectangle around them in pixels.
// Where corners fall outside the view, the points at which box edges cross the side planes are
// used too.
void GeomObject::GetScreenRect(const CameraFrame *camera, float &minX, float &minY, float &maxX, float &maxY) {
  minX = minY = kFloatMax;
  maxX = maxY = 1.17549435e-38f;
  if (!camera) return;
  D3DVIEWPORT9 viewport{0, 0, 0, 0, 0.0f, 1.0f};
  if (IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device) device->GetViewport(&viewport);
  const float width = static_cast<float>(viewport.Width), height = static_cast<float>(viewport.Height);
  D3DXMATRIX m;
  // The corners are already in world space, so view times projection is enough.
  D3DXMatrixMultiply(&m, &camera->view, &camera->projection);

  const D3DXVECTOR3 lo = GetWorldBoundsMin(false), hi = GetWorldBoundsMax(false);
  D3DXPLANE planes[6];
  DXUtil::ExtractFrustumPlanes(planes, m);
  planes[5] = planes[0];  // the far plane is not tested
  const D3DXVECTOR3 corners[8] = {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z},
                                  {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}};
  // Corner pairs that differ in exactly one coordinate, which are the twelve edges of the box.
  static constexpr int edges[12][2] = {{0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 5}, {2, 3},
                                       {2, 6}, {3, 7}, {4, 5}, {4, 7}, {5, 6}, {6, 7}};
  const auto side = [](const D3DXPLANE &p, const D3DXVECTOR3 &v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; };
  const auto widen = [&](const D3DXVECTOR3 &point, bool clamp) {
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, &point, &m);
    // A point with w of 0 has no finite projection and would divide by zero.
    if (h.w == 0.0f) return;
    float x = (h.x / h.w + 1.0f) * 0.5f * width;
    // Screen y grows downward: a projected y of 0.5 at height 600 gives (0.5 - 0.25) * 600 = 150.
    float y = (0.5f - (h.y / h.w) * 0.5f) * height;
    if (clamp) {
      x = std::clamp(x, static_cast<float>(viewport.X), static_cast<float>(viewport.X) + width);
      y = std::clamp(y, static_cast<float>(viewport.Y), static_cast<float>(viewport.Y) + height);
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };

  bool inside[8];
  bool anyOutside = false;
  for (int i = 0; i < 8; ++i) {
    inside[i] = true;
    for (const D3DXPLANE &p : planes) inside[i] = inside[i] && side(p, corners[i]) >= 0.0f;
    if (inside[i])
      widen(corners[i], false);
    else
      anyOutside = true;
  }
  // With every corner in view the corners alone determine the rectangle.
  if (!anyOutside) return;
  for (const auto &edge : edges) {
    const int i = edge[0], j = edge[1];
    // An edge with both ends inside cannot cross a plane, as the view volume is convex.
    if (inside[i] && inside[j]) continue;
    const D3DXVECTOR3 &pi = corners[i], &pj = corners[j];
    const D3DXVECTOR3 d = pi - pj;
    for (int k = 0; k < 4; ++k) {
      const D3DXVECTOR3 n(planes[k].a, planes[k].b, planes[k].c);
      const float denom = D3DXVec3Dot(&n, &d);
      if (std::fabs(denom) <= 1.1920929e-7f) continue;
      // Solves for the crossing, with t = 0 at pi and t = 1 at pj. For the plane x = 0 with pi.x =
      // 3 and pj.x = -1, denom is 4, t is 0.75 and q.x is 3 - 4 * 0.75 = 0.
      const float t = (D3DXVec3Dot(&n, &pi) + planes[k].d) / denom;
      if (t < 0.0f || t > 1.0f) continue;
      const D3DXVECTOR3 q = pi - d * t;
      // A crossing with one side plane may still lie outside another, so these points are clamped
      // to the viewport.
      if (side(planes[4], q) > 0.0f) widen(q, true);
    }
  }
}

// Casts a ray through a pixel using the device's current view and projection. Meshes are tried in
// list order and the first hit ends the search, so the distance belongs to that mesh, not
// necessarily to the nearest one.
bool GeomObject::PickAtScreenPoint(int x, int y, float *distance) {
  CRenderDevice *rd = CRenderDevice::Instance();
  D3DVIEWPORT9 viewport{0, 0, 1, 1, 0.0f, 1.0f};
  if (rd->m_Device) rd->m_Device->GetViewport(&viewport);
  if (viewport.Width == 0 || viewport.Height == 0) return false;
  D3DXMATRIX viewProjection, inverse, inverseView;
  D3DXMatrixMultiply(&viewProjection, &rd->m_View, &rd->m_Projection);
  // D3DXMatrixInverse returns null for a matrix that cannot be inverted; there is no ray to cast
  // then.
  if (!D3DXMatrixInverse(&inverse, nullptr, &viewProjection)) return false;
  if (!D3DXMatrixInverse(&inverseView, nullptr, &rd->m_View)) return false;
  // Maps the pixel to the range -1 to 1 with y flipped: x = 400 at width 800 gives 0. Depth 2 lies
  // beyond the normal 0 to 1 range, and with a common perspective projection it lands behind the
  // eye: near 1 and far 1000 give a view depth of about -1.002.
  const D3DXVECTOR3 screen(2.0f * static_cast<float>(x) / static_cast<float>(viewport.Width) - 1.0f,
                           1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(viewport.Height), 2.0f);
  D3DXVECTOR3 farPoint, eye;
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVec3TransformCoord(&farPoint, &screen, &inverse);
  D3DXVec3TransformCoord(&eye, &origin, &inverseView);
  // Because farPoint is then behind the eye, eye minus farPoint points forward into the scene.
  // Changing the depth above would affect both this direction and the sign of the distance.
  const D3DXVECTOR3 direction = eye - farPoint;
  for (const auto &mesh : m_Meshes) {
    // Uses the result of the last frustum update; nothing is recomputed here.
    if (mesh->m_FrustumTestEnabled && !mesh->m_InFrustum) continue;
    D3DXVECTOR3 hit;
    uint32_t triangle = 0;
    if (!mesh->IntersectRay(&hit, &triangle, eye, direction, m_WorldMatrix)) continue;
    // The distance is optional. It is negative when the hit lies on farPoint's side of the eye,
    // and positive on the opposite side.
    if (distance) {
      const D3DXVECTOR3 toHit = hit - eye, toFar = farPoint - eye;
      const float length = D3DXVec3Length(&toHit);
      *distance = D3DXVec3Dot(&toHit, &toFar) >= 0.0f ? -length : length;
    }
    return true;
  }
  return false;
}

// Blends the two poses around the current time into each mesh's vertex buffer. Static or stopped
// objects keep their last written vertices.
void GeomObject::UpdateAnimation() {
  if (m_Static || !m_Timeline.m_Playing) return;
  int index = 0;
  float factor = 0.0f, time = 0.0f;
  m_Timeline.Evaluate(index, factor, time);
  // Blending needs a following frame, so an index on the last frame writes nothing.
  if (m_MeshFrames.size() < 2 || static_cast<std::size_t>(index) + 1 >= m_MeshFrames.size()) return;
  const MeshFrame &a = m_MeshFrames[static_cast<std::size_t>(index)];
  const MeshFrame &b = m_MeshFrames[static_cast<std::size_t>(index) + 1];
  const std::size_t meshes = std::min({a.m_Meshes.size(), b.m_Meshes.size(), m_Meshes.size()});
  for (std::size_t i = 0; i < meshes; ++i) {
    Mesh &mesh = *m_Meshes[i];
    // Each vertex must have room for the position and normal written at its start.
    if (!mesh.m_VertexBuffer || mesh.m_Stride < sizeof(SoftwareMesh::Vertex)) continue;
    BYTE *memory = mesh.m_VertexBuffer->Lock(true);
    if (!memory) continue;
    const auto &from = a.m_Meshes[i]->m_Vertices, &to = b.m_Meshes[i]->m_Vertices;
    // Never past a pose or past the buffer.
    const std::size_t count = std::min({std::size_t{mesh.m_VertexCount}, from.size(), to.size(),
                                        std::size_t{mesh.m_VertexBuffer->GetSize() / mesh.m_Stride}});
    for (std::size_t j = 0; j < count; ++j) {
      SoftwareMesh::Vertex v;
      // A factor of 0.25 takes three quarters of the first pose and one quarter of the second. The
      // blended normal is not brought back to unit length.
      v.position = from[j].position * (1.0f - factor) + to[j].position * factor;
      v.normal = from[j].normal * (1.0f - factor) + to[j].normal * factor;
      // Steps by the mesh's stride but writes only sizeof v bytes, leaving the rest of each vertex
      // as it was.
      std::memcpy(memory + j * mesh.m_Stride, &v, sizeof v);
    }
  }
}
