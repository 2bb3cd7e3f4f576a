#pragma once
// What the debug overlay can ask of a picked object. Every object that carries it is listed with the default
// font from construction to destruction.

#include <cstdint>
#include <string>
#include <vector>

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
  // The overlay's selection: highlighted while selected.
  virtual void SetHighlighted(bool on) = 0;
  // Turns the object's visibility over (with its children).
  virtual void ToggleVisible() = 0;
  // The description lines for the debug console; eye is the camera's position, or null without a camera.
  virtual void Describe(std::vector<std::string> &lines, const D3DXVECTOR3 *eye) = 0;

  // Set once the object is listed; the overlay only asks enabled entries.
  bool m_Enabled = false;
};
