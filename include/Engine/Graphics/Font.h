// A bitmap font: one texture page with every glyph, a table of 256 glyphs indexed by the character's
// byte in the ANSI code page, and the kerning between glyphs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>

#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/CameraFrame.h"

class CObjectInformation;

class Font {
public:
  struct Glyph {
    std::map<int, int> kerning;  // next character byte -> amount in pixels
    bool present = false;
    D3DXVECTOR2 corners[4];  // top-left, top-right, bottom-right, bottom-left
    float width = 0, height = 0;
    float texWidth = 0, texHeight = 0;
    float xOffset = 0, yOffset = 0, advance = 0;
  };
  struct KerningPair {
    unsigned short first = 0, second = 0;
    int amount = 0;
  };

  Font() : m_Text(this) {}
  ~Font();
  Font(const Font &) = delete;
  Font &operator=(const Font &) = delete;

  // The process-wide default font, loaded from "NewFont.fnt" through the main storage on first use.
  static Font *Instance();

  bool LoadFromMemory(const void *data, unsigned int size);
  bool LoadFromFile(const char *path);
  bool LoadFromResource(const char *name);
  // A file of the main storage (resources, then the directories added to it).
  bool LoadFromStorage(const char *name);
  void Release();

  // The font's batch: texts queued for the frame, drawn by m_Text.Build () and emptied by m_Text.Clear ().
  // Both return the text's width in pixels.
  int DrawText(const std::string &text, const D3DXVECTOR2 &position, const float colour[4], float scale);
  int DrawTextClipped(const std::string &text, const D3DXVECTOR2 &position, const float colour[4], float scale,
                      const RECT &clip);
  float MeasureText(const std::string &text, float scale) const { return m_Text.MeasureText(text, scale); }
  int GetLineHeight() const { return m_LineHeight; }

  // Filled rectangle in screen pixels, colour as r, g, b, a in 0..1.
  static void DrawRect(int left, int top, int right, int bottom, const float colour[4]);

  // Packs r, g, b, a in 0..1 into A8R8G8B8.
  static D3DCOLOR PackColour(const float colour[4]);
  // The single-byte page that text is drawn in: the system's ANSI page, or the Western page where the
  // system's page is multi-byte. The application sets its interface language's page before loading fonts.
  static unsigned int GetCodePage();
  static void SetCodePage(unsigned int codePage);
  // The byte of that page for a UTF-16 unit; -1 when the page has none.
  static int CharacterByte(unsigned short unit);

  // The objects that carry object information, in the order they were made.
  void AddObjectInformation(CObjectInformation *information);
  // Removes the first entry equal to it; an absent one changes nothing. A selection made of it is forgotten.
  void RemoveObjectInformation(CObjectInformation *information);

  // The object-information overlay: objects picked with the mouse are highlighted (their six debug-display
  // bits) and described on the debug console.
  bool ReloadFont();
  // A null camera is ignored; otherwise its eye, view and projection are copied.
  void SetCamera(const CameraFrame *camera);
  CObjectInformation *GetSelectedObject() const { return m_SelectedObject; }
  void SetSelectedObject(CObjectInformation *object);
  // Mode 0 picks at the screen point (repeated clicks cycle from the nearest object to the farthest);
  // mode 1 turns the selected object's visibility over; other modes do nothing.
  void PickObject(int mode, int x, int y);
  void ShowObjectInformation();

  IDirect3DTexture9 *m_Texture = nullptr;
  std::vector<Glyph> m_Glyphs;
  std::vector<KerningPair> m_Kerning;
  int m_LineHeight = 0;
  CachedText m_Text;
  std::vector<CObjectInformation *> m_ObjectInfos;
  // The camera of the last SetCamera; not applied before the first.
  CameraFrame m_Camera;
  D3DXMATRIX m_ViewMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  D3DXMATRIX m_ProjectionMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  int m_SelectedIndex = -1;
  int m_PickX = 0;
  int m_PickY = 0;
  CObjectInformation *m_SelectedObject = nullptr;

private:
  // The entry at index is leaving the list.
  void ForgetObjectInformation(CObjectInformation *information, std::size_t index);
};
