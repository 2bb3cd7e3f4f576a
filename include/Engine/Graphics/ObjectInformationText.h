// Texts of the object-information overlay's description lines.
#pragma once

#include <string>

#include <d3d9.h>

class Mesh;

// "r g b a" with two decimals each.
std::string FormatColor(const D3DCOLORVALUE &colour);
// The vertex format of a mesh as "S: " and its element names, then the tangent and the skinning streams.
std::string DescribeVertexFormat(const Mesh &mesh);
// The same from the format code and the two extra streams.
std::string DescribeVertexFormat(DWORD fvf, bool tangents, bool skinned);
