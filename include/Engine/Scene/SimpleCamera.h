// A camera whose view matrix and position its owner sets directly.
#pragma once

#include "Engine/Scene/Camera.h"

class CSimpleCamera : public Camera {
public:
  explicit CSimpleCamera(const std::string &name) : Camera(name) {}
  // A member-wise copy of another camera (shared members stay shared).
  explicit CSimpleCamera(const Camera &source) : Camera(source) {}

  void SetViewMatrix(const D3DXMATRIX &view) { m_SourceView = view; }
  void SetStoredPosition(const D3DXVECTOR3 &position) { m_StoredPosition = position; }

  const D3DXVECTOR3 *GetPosition() override { return &m_StoredPosition; }
  // The stored view, mirrored while the camera is mirrored.
  void UpdateView() override {
    m_View = m_SourceView;
    ApplyMirror();
  }

  D3DXMATRIX m_SourceView{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DXVECTOR3 m_StoredPosition{0, 0, 0};
};
