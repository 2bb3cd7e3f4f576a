#pragma once
// The scene's occluders as the scene drives them: added from their geometry, turned on and off, and turned
// into shadow volumes for the camera once a frame.

#include "Engine/Graphics/OccluderSet.h"

class Camera;
class GeomObject;

class OccluderList : public OccluderSet {
public:
  // The quad from the bounds of the object's first mesh; an object without vertex data is not added.
  void AddOccluder(GeomObject* object);
  using OccluderSet::AddOccluder;
  // The volumes for this camera from its published frustum planes and eye; nothing while the list is off.
  void Update(Camera* camera);
  bool IsActive() const { return HasOccluders() && m_LastCamera; }
  Camera* GetCamera() const { return m_LastCamera; }

private:
  Camera* m_LastCamera = nullptr;
};
