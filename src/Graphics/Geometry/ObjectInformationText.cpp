/*
 * Turns colours and vertex formats into short text for display. The overload for a mesh passes its
 * format and its tangent and skin flags to the other one, which reads the format bit by bit.
 */
#include "Engine/Graphics/ObjectInformationText.h"

#include <cstdio>

#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"

std::string FormatColor(const D3DCOLORVALUE &colour) {
  char text[128];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", static_cast<double>(colour.r),
                static_cast<double>(colour.g), static_cast<double>(colour.b), static_cast<double>(colour.a));
  return text;
}

std::string DescribeVertexFormat(const Mesh &mesh) {
  return DescribeVertexFormat(mesh.m_VertexFormat, mesh.m_Material && mesh.m_Material->NeedsTangents(), mesh.m_Skinned);
}

std::string DescribeVertexFormat(DWORD fvf, bool tangents, bool skinned) {
  std::string text = "S: ";
  // The position kinds share one field of the format, so they are compared as a whole and not bit
  // by bit.
  switch (fvf & 0x400E) {
  case 0x2: text += "POSITION "; break;
  case 0x4: text += "POSITION_RHW "; break;
  case 0x4002: text += "POSITION_W "; break;
  case 0x6: text += "POSITION_B1 "; break;
  case 0x8: text += "POSITION_B2 "; break;
  case 0xA: text += "POSITION_B3 "; break;
  case 0xC: text += "POSITION_B4 "; break;
  case 0xE: text += "POSITION_B5 "; break;
  default: break;
  }
  if (fvf & 0x10) text += "NORMAL ";
  if (fvf & 0x40) text += "COLOR0 ";
  if (fvf & 0x80) text += "COLOR1 ";
  const int sets = static_cast<int>((fvf >> 8) & 0xF);
  // Direct3D codes a set's size in two bits, where 0 means two floats and 3 means one, hence this
  // order. Format 0x112 gives POSITION NORMAL TEXCOORD0(2).
  static const char *const sizes[4] = {"2", "3", "4", "1"};
  for (int i = 0; i < sets; ++i) {
    char set[32];
    std::snprintf(set, sizeof set, "TEXCOORD%i(%s) ", i, sizes[(fvf >> (16 + 2 * i)) & 3]);
    text += set;
  }
  if (tangents) text += " S: TANGENT BINORMAL ";
  if (skinned) text += " S: TEXCOORD0(3) BLENDINDICES ";
  return text;
}
