#pragma once
// What the debug overlay can ask of a picked object. Every object that carries it is listed with the default
// font from construction to destruction.

#include <cstdint>

#include <d3dx9math.h>

class CObjectInformation {
public:
  CObjectInformation();
  CObjectInformation(const CObjectInformation &other);
  CObjectInformation &operator=(const CObjectInformation &) { return *this; }
  virtual ~CObjectInformation();

  virtual const char *GetName() = 0;
  virtual uint32_t GetVertexCount() = 0;
  virtual uint32_t GetFaceCount() = 0;
  virtual const D3DXVECTOR3 *GetPosition() = 0;
  // Ray from the camera through the pixel; distance (may be null) gets the signed distance of the hit.
  virtual bool PickAtScreenPoint(int x, int y, float *distance) = 0;
  virtual bool IsVisible() = 0;

  // Set once the object is listed; the overlay only asks enabled entries.
  bool m_Enabled = false;
};
