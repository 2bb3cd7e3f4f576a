#pragma once
// Flat objects that hide what lies behind them: each frame an occlusion volume (the occluder's plane and four
// side planes through the camera) is built for every occluder that the view frustum does not leave out.

#include <cstdint>
#include <vector>

#include <d3dx9math.h>

class Object;

struct OccluderRecord {
  // In the occluder list in the object's own space; in the volume list in world space.
  D3DXVECTOR3 corners[4];
  // The occluder plane, then the four side planes (zero in the occluder list).
  D3DXPLANE planes[5];
  Object* object;
};

class OccluderSet {
public:
  // Adds an occluder from the vertices of its first mesh, untransformed, each beginning with its position (three
  // floats); the mesh is flat in z, so the corners of its bounds in x and y make its rectangle.
  void AddOccluder(Object* object, const void* vertices, uint32_t vertexCount, uint32_t stride);
  // Takes every occluder of the object out, and its volumes of this frame.
  void RemoveOccluder(const Object* object);
  // The frame's volumes as seen from the camera's position, within the six frustum planes.
  void BuildVolumes(Object* camera, const D3DXPLANE* frustumPlanes);

  const std::vector<OccluderRecord>& GetOccluders() const { return m_Occluders; }
  const std::vector<OccluderRecord>& GetVolumes() const { return m_Volumes; }
  bool HasOccluders() const { return m_HasOccluders; }
  // Volumes are built only while the set is on; adding an occluder turns it on. Off, nothing is hidden: the
  // last frame's volumes go with it.
  void Enable() { m_HasOccluders = true; }
  void Disable() {
    m_HasOccluders = false;
    m_Volumes.clear();
  }
  Object* GetCameraObject() const { return m_Camera; }

private:
  std::vector<OccluderRecord> m_Occluders;
  std::vector<OccluderRecord> m_Volumes;
  bool m_HasOccluders = false;
  const D3DXPLANE* m_FrustumPlanes = nullptr;
  D3DXVECTOR3 m_CameraPosition{0, 0, 0};
  Object* m_Camera = nullptr;
};
