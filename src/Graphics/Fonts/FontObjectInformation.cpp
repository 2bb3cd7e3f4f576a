// The object-information overlay of the default font: picking scene objects with the mouse and
// describing the picked one on the debug console.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/ObjectInformation.h"
#include "Engine/Graphics/ObjectInformationText.h"
#include "Engine/Scene/Camera.h"

namespace {

constexpr uint32_t kSelectionBits = 0x3F;

// Letters of the material's map rows, in row order.
const char *const kMapLetters[MaterialEffect::MapCount] = {"D", "D", "D", "B", "E", "A", "L", "Da", "Ea", "P", "S"};

void SetSelectionBits(GeomObject *object, bool on) {
  if (!object) return;
  if (on) {
    object->m_DebugFlags |= kSelectionBits;
  } else {
    object->m_DebugFlags &= ~kSelectionBits;
  }
}

// Names and metadata may hold "%": every line goes out as literal text.
void Write(CDebugInfo *console, const std::string &line) { console->Printf("%s", line.c_str()); }

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return written < 0 ? std::string() : std::string(text);
}

}  // namespace

bool Font::ReloadFont() {
  const bool loaded = LoadFromStorage("NewFont.fnt");
  m_Text.m_Font = this;
  return loaded;
}

void Font::SetCamera(Camera *camera) {
  if (!camera) return;
  m_Camera = camera;
  m_ViewMatrix = camera->m_View;
  m_ProjectionMatrix = camera->m_Projection;
}

void Font::SetSelectedObject(GeomObject *object) {
  SetSelectionBits(m_SelectedObject, false);
  m_SelectedObject = object;
  SetSelectionBits(m_SelectedObject, true);
}

void Font::ForgetObjectInformation(CObjectInformation *information, std::size_t index) {
  // The object is being destroyed: its bits go with it, and a later pick must not reach it.
  if (m_SelectedObject && static_cast<CObjectInformation *>(m_SelectedObject) == information) {
    m_SelectedObject = nullptr;
  }
  const auto removed = static_cast<int>(index);
  if (m_SelectedIndex == removed) {
    m_SelectedIndex = -1;
  } else if (m_SelectedIndex > removed) {
    --m_SelectedIndex;
  }
}

void Font::PickObject(int mode, int x, int y) {
  if (mode == 1) {
    if (m_SelectedObject) m_SelectedObject->SetVisible(!m_SelectedObject->m_Visible, true);
    return;
  }
  if (mode != 0) return;
  if (x != m_PickX || y != m_PickY) m_SelectedIndex = -1;

  struct Hit {
    float distance;
    int index;
  };
  std::vector<Hit> hits;
  for (std::size_t i = 0; i < m_ObjectInfos.size(); ++i) {
    CObjectInformation *information = m_ObjectInfos[i];
    if (!information->m_Enabled) continue;
    float distance = 0;
    if (information->PickAtScreenPoint(x, y, &distance) && distance > 0) {
      hits.push_back({distance, static_cast<int>(i)});
    }
  }
  if (hits.empty()) return;
  std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.distance < b.distance; });

  std::size_t next = 0;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (hits[i].index == m_SelectedIndex) {
      next = i + 1 < hits.size() ? i + 1 : 0;
      break;
    }
  }
  m_SelectedIndex = hits[next].index;
  CObjectInformation *chosen = m_ObjectInfos[static_cast<std::size_t>(m_SelectedIndex)];
  if (m_SelectedObject && static_cast<CObjectInformation *>(m_SelectedObject) == chosen) {
    SetSelectionBits(m_SelectedObject, false);
    m_SelectedObject = nullptr;
    return;
  }
  SetSelectedObject(dynamic_cast<GeomObject *>(chosen));
  m_PickX = x;
  m_PickY = y;
}

void Font::ShowObjectInformation() {
  GeomObject *object = m_SelectedObject;
  if (!object) return;
  m_Text.Clear();
  CDebugInfo *console = CDebugInfo::Instance();
  const D3DXVECTOR3 position = *object->GetPosition();
  Write(console, "Object: " + object->m_Name);
  Write(console, Format("Position: %f, %f, %f", static_cast<double>(position.x), static_cast<double>(position.y),
                        static_cast<double>(position.z)));
  Write(console, Format("Animation time: %f", object->m_AnimationTimer.GetTime()));
  if (m_Camera) {
    const D3DXVECTOR3 offset = position - *m_Camera->GetPosition();
    Write(console, Format("Distance from camera: %f", static_cast<double>(D3DXVec3Length(&offset))));
  }
  if (object->m_Parent) Write(console, "Parent: " + object->m_Parent->m_Name);
  Write(console, std::string("Visible: ") + (object->IsVisible() ? "true" : "false"));

  for (std::size_t i = 0; i < object->m_Meshes.size(); ++i) {
    const Mesh &mesh = *object->m_Meshes[i];
    Material *material = mesh.m_Material;
    std::string line = Format("Mesh %u: [faces: %u   vertices: %u", static_cast<unsigned>(i), mesh.m_TriangleCount,
                              static_cast<unsigned>(static_cast<uint16_t>(mesh.m_VertexCount)));
    if (material) {
      line += "   material: " + material->name + "   maps: ";
      for (int slot = 0; slot < MaterialEffect::MapCount; ++slot) {
        const auto row = static_cast<std::size_t>(slot);
        if (row < material->effect.mapTable.size() && material->effect.mapTable[row].loaded) {
          line += kMapLetters[slot];
        }
      }
      Write(console, line);
      line = "   effect: " + material->effect.GetName();
    }
    Write(console, line);
    Write(console, "   format: " + DescribeVertexFormat(mesh) + "\n");
    if (material) {
      Write(console, "   material props: (D " + FormatColor(material->colours.Diffuse) + ", A " +
                         FormatColor(material->colours.Ambient) + ", S " + FormatColor(material->colours.Specular) +
                         ")");
      line.clear();
      if (!material->metadata.is_null()) {
        line = "   metadata: " + material->metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      }
    }
    Write(console, line + "]");
  }
}
