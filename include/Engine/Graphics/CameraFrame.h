// What drawing needs of the camera of the frame. The camera publishes it through the render device as it
// applies its view; the graphics code reads it there and never the camera itself.
#pragma once

#include <d3dx9math.h>

struct CameraFrame {
  CameraFrame() {
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    for (D3DXPLANE &plane : frustum) plane = D3DXPLANE(0, 0, 0, 0);
  }

  // False until a camera is applied, and again once that camera is gone (its planes stay).
  bool applied = false;
  // The eye's world position as the camera reports it.
  D3DXVECTOR3 eye{0, 0, 0};
  D3DXMATRIX view;
  D3DXMATRIX projection;
  // The planes of view x projection, for culling.
  D3DXPLANE frustum[6];
};
