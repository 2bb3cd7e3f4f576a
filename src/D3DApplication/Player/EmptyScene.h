// The player's show for now: a frame with an empty scene, the clear colour and the frame-rate line.
#pragma once

#include "D3DApplication/D3DApplication.h"

class CEmptyScene : public CD3DApplication {
public:
  explicit CEmptyScene(const std::string &commandLine);

  HRESULT Render() override;
  std::string GetProductName() override;
  LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};
