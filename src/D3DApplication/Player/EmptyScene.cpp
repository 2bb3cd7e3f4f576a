#include "EmptyScene.h"

#include <cstdio>

#include <d3dx9math.h>

#include "Engine/Graphics/Font.h"

namespace {

const char *const PRODUCT_NAME = "Fernmoor 3D Screensaver";
// The night sky the woodland will stand under.
const D3DCOLOR CLEAR_COLOUR = D3DCOLOR_XRGB(12, 20, 38);

}  // namespace

CEmptyScene::CEmptyScene(const std::string &commandLine) : CD3DApplication(commandLine) {
  m_strWindowTitle = PRODUCT_NAME;
  // The show draws over the whole screen in a window of that size.
  m_bWindowed = 1;
}

std::string CEmptyScene::GetProductName() { return PRODUCT_NAME; }

HRESULT CEmptyScene::Render() {
  m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | (m_d3dpp.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0),
                      CLEAR_COLOUR, 1.0f, 0);
  if (FAILED(m_pd3dDevice->BeginScene())) return S_OK;
  Font *font = Font::Instance();
  if (font != nullptr) {
    char line[64];
    std::snprintf(line, sizeof(line), "%.2f fps", static_cast<double>(m_fFPS));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    font->DrawText(line, D3DXVECTOR2(8.0f, 8.0f), white, 1.0f);
    font->m_Text.Build();
    font->m_Text.Clear();
  }
  m_pd3dDevice->EndScene();
  return S_OK;
}

LRESULT CEmptyScene::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A key, a button or a movement of the user's ends the show once it has started.
  const bool started = m_FrameCounter > 0;
  bool ends = false;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: ends = true; break;
    case WM_MOUSEMOVE: {
      // The frame counts a movement as activity only when the user made it.
      const unsigned int before = m_UserActivityCount;
      const LRESULT result = CD3DApplication::MsgProc(window, message, wParam, lParam);
      if (started && m_UserActivityCount != before && m_hWnd != nullptr) PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
      return result;
    }
    default: break;
  }
  const LRESULT result = CD3DApplication::MsgProc(window, message, wParam, lParam);
  if (ends && started && m_hWnd != nullptr) PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  return result;
}
