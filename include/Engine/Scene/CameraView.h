#pragma once
// What billboarded objects need of the camera of the frame. The camera implements it; the scene publishes the
// active camera here once a frame, before it updates the objects.

#include <d3dx9math.h>

class ICameraView {
public:
  // The eye's world position, the camera's up direction and its world matrix.
  virtual const D3DXVECTOR3& GetViewPosition() = 0;
  virtual const D3DXVECTOR3& GetViewUp() = 0;
  virtual const D3DXMATRIX& GetViewWorldMatrix() = 0;
  // The camera's axis-swap flag: its up vector has y and z exchanged.
  virtual bool IsViewAxisSwapped() = 0;
  // Brings the view up to date with the camera's transform.
  virtual void RefreshView() = 0;

protected:
  ~ICameraView() = default;
};

// The active camera of the frame, or null.
void SetCurrentCameraView(ICameraView* camera);
ICameraView* GetCurrentCameraView();
