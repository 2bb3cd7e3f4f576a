// What the object-information overlay shows of a geometry object: its selection bits, its visibility and the
// description of its meshes and materials.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/ObjectInformationText.h"

namespace {

// The low six bits. Switching the highlight off clears all six, even those set before it went on:
// 0x41 becomes 0x7F, then 0x40.
constexpr uint32_t kSelectionBits = 0x3F;

// Letters of the material's map rows, in row order.
const char *const kMapLetters[MaterialEffect::MapCount] = {"D", "D", "D", "B", "E", "A", "L", "Da", "Ea", "P", "S"};

// The attribute lets the compiler check arguments against the format string, hence the separate
// declaration.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 2047 characters is cut off, and a formatting error gives an empty string. Describe
// joins names with + instead, so their length is not limited here.
std::string Format(const char *format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return written < 0 ? std::string() : std::string(text);
}

}  // namespace

void GeomObject::SetHighlighted(bool on) {
  if (on) {
    m_DebugFlags |= kSelectionBits;
  } else {
    m_DebugFlags &= ~kSelectionBits;
  }
}

// Descendants receive this object's new state rather than each flipping its own, so a hidden child
// of a visible parent stays hidden on the first toggle.
void GeomObject::ToggleVisible() { SetVisible(!m_Visible, true); }

// Appends to the list without clearing it. A null eye only drops the distance line.
void GeomObject::Describe(std::vector<std::string> &lines, const D3DXVECTOR3 *eye) {
  const D3DXVECTOR3 position = *GetPosition();
  lines.push_back("Object: " + m_Name);
  lines.push_back(Format("Position: %f, %f, %f", static_cast<double>(position.x), static_cast<double>(position.y),
                         static_cast<double>(position.z)));
  lines.push_back(Format("Animation time: %f", m_AnimationTimer.GetTime()));
  if (eye) {
    const D3DXVECTOR3 offset = position - *eye;
    lines.push_back(Format("Distance from camera: %f", static_cast<double>(D3DXVec3Length(&offset))));
  }
  if (m_Parent) lines.push_back("Parent: " + m_Parent->m_Name);
  lines.push_back(std::string("Visible: ") + (IsVisible() ? "true" : "false"));

  for (std::size_t i = 0; i < m_Meshes.size(); ++i) {
    const Mesh &mesh = *m_Meshes[i];
    Material *material = mesh.m_Material;
    std::string line = Format("Mesh %u: [faces: %u   vertices: %u", static_cast<unsigned>(i), mesh.m_TriangleCount,
                              static_cast<unsigned>(static_cast<uint16_t>(mesh.m_VertexCount)));
    if (material) {
      line += "   material: " + material->name + "   maps: ";
      for (int slot = 0; slot < MaterialEffect::MapCount; ++slot) {
        const auto row = static_cast<std::size_t>(slot);
        // The table can have fewer rows than there are letters, so its size is checked before the
        // row is read.
        if (row < material->effect.mapTable.size() && material->effect.mapTable[row].loaded) {
          line += kMapLetters[slot];
        }
      }
      lines.push_back(line);
      // The mesh header has been pushed by now; the variable is reused for the effect line.
      line = "   effect: " + material->effect.GetName();
    }
    lines.push_back(line);
    lines.push_back("   format: " + DescribeVertexFormat(mesh) + "\n");
    if (material) {
      lines.push_back("   material props: (D " + FormatColor(material->colours.Diffuse) + ", A " +
                      FormatColor(material->colours.Ambient) + ", S " + FormatColor(material->colours.Specular) + ")");
      line.clear();
      if (!material->metadata.is_null()) {
        // The replace handler substitutes invalid UTF-8, where the library's default would throw.
        // An indent of -1 keeps the dump on one line.
        line = "   metadata: " + material->metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      }
    }
    lines.push_back(line + "]");
  }
}
