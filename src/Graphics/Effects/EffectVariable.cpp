/*
 * Keeps one effect value together with a kind that says which of its fields counts. The
 * single-value setters share TakeKind, so the first of them to run on a fresh variable fixes the
 * kind, while the array setters switch it outright. Arrays are kept as a pointer and a count, so
 * the caller's data must outlive every later upload or log.
 */
#include "Engine/Graphics/EffectVariable.h"

#include <algorithm>

#include "Engine/Utils/Log.h"

// D3DXMATRIX's own default constructor leaves its elements unset, so both constructors start from
// the identity.
EffectVariable::EffectVariable() { D3DXMatrixIdentity(&matrix); }

EffectVariable::EffectVariable(std::string variableName, std::string ownerName)
    : name(std::move(variableName)), effectName(std::move(ownerName)) {
  D3DXMatrixIdentity(&matrix);
}

// After SetDword(5) the kind is VK_DWORD, so a later SetFloat4 gets false here and changes
// nothing.
bool EffectVariable::TakeKind(VariableKind wanted) {
  if (kind == VK_NONE) kind = wanted;
  return kind == wanted;
}

void EffectVariable::SetDword(DWORD value) {
  if (TakeKind(VK_DWORD)) dword = value;
}

void EffectVariable::SetFloat4(const D3DXVECTOR4 &value) {
  if (TakeKind(VK_FLOAT4)) float4 = value;
}

void EffectVariable::SetMatrix(const D3DXMATRIX &value) {
  if (TakeKind(VK_MATRIX)) matrix = value;
}

void EffectVariable::SetTexture(IDirect3DBaseTexture9 *value) {
  if (TakeKind(VK_TEXTURE)) texture = value;
}

namespace {
// Logs a count over the capacity and returns the count kept.
std::uint64_t Clamped(const EffectVariable &v, std::uint64_t count, const char *what) {
  // With a capacity of 60, a count of 72 is logged and 60 comes back; the elements past the
  // capacity are ignored.
  if (count > v.arrayCapacity)
    CLog::Print("Error: constant %s array too big (%u > %u) [%s: %s]\n", what, unsigned(count),
                unsigned(v.arrayCapacity), v.effectName.c_str(), v.name.c_str());
  return std::min(count, v.arrayCapacity);
}
}  // namespace

std::uint64_t EffectVariable::SetFloat4Array(const D3DXVECTOR4 *data, std::uint64_t count) {
  float4ArrayCount = Clamped(*this, count, "float4 vector");
  float4Array = data;
  kind = VK_FLOAT4_ARRAY;
  return float4ArrayCount;
}

std::uint64_t EffectVariable::SetFloat4x4Array(const D3DXMATRIX *data, std::uint64_t count) {
  matrixArrayCount = Clamped(*this, count, "float4x4 matrix");
  matrixArray = data;
  kind = VK_MATRIX_ARRAY;
  return matrixArrayCount;
}

// A null pointer with count 0 under the array kind makes LogValue print no rows.
void EffectVariable::SetEmptyMatrixArray() {
  kind = VK_MATRIX_ARRAY;
  matrixArray = nullptr;
  matrixArrayCount = 0;
}

// The kind is assigned directly, past TakeKind, so any earlier kind is replaced. Array pointers
// are shared with the source, not duplicated.
void EffectVariable::CopyValue(const EffectVariable &from) {
  dword = from.dword;
  float4 = from.float4;
  matrix = from.matrix;
  texture = from.texture;
  kind = from.kind;
  name = from.name;
  effectName = from.effectName;
  matrixArray = from.matrixArray;
  matrixArrayCount = from.matrixArrayCount;
  float4Array = from.float4Array;
  float4ArrayCount = from.float4ArrayCount;
  arrayCapacity = from.arrayCapacity;
}

namespace {
void LogRows(const char *first, const char *rest, const float *m, const char *close, int index) {
  // A negative index means that the first format has no %i; passing the index anyway would shift
  // every argument.
  if (index >= 0)
    CLog::Print(first, index, m[0], m[1], m[2], m[3]);
  else
    CLog::Print(first, m[0], m[1], m[2], m[3]);
  CLog::Print(rest, m[4], m[5], m[6], m[7]);
  CLog::Print(rest, m[8], m[9], m[10], m[11]);
  CLog::Print(close, m[12], m[13], m[14], m[15]);
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void EffectVariable::LogValue() const {
  switch (kind) {
  case VK_NONE:
    CLog::Print("TVUndefined:?;");
    break;
  case VK_DWORD:
    CLog::Print("TVDWORD:%i", int(dword));
    break;
  case VK_FLOAT4:
    CLog::Print("TVVector:(%f, %f, %f, %f)", double(float4.x), double(float4.y), double(float4.z),
                double(float4.w));
    break;
  case VK_MATRIX:
    LogRows("TVMatrix:(%f, %f, %f, %f\n", "          %f, %f, %f, %f\n", &matrix._11,
            "          %f, %f, %f, %f)", -1);
    break;
  case VK_TEXTURE:
    CLog::Print("TVTexture:(-----)");
    break;
  case VK_MATRIX_ARRAY:
    for (std::uint64_t i = 0; matrixArray && i < matrixArrayCount; ++i)
      LogRows("TVMatrixArray[%i]:(%f, %f, %f, %f\n", "                  %f, %f, %f, %f\n",
              &matrixArray[i]._11, "                  %f, %f, %f, %f)", int(i));
    break;
  case VK_FLOAT4_ARRAY:
    for (std::uint64_t i = 0; float4Array && i < float4ArrayCount; ++i)
      CLog::Print("TVVectorArray[%i]:(%f, %f, %f, %f)", int(i), double(float4Array[i].x),
                  double(float4Array[i].y), double(float4Array[i].z), double(float4Array[i].w));
    break;
  default:
    CLog::Print("Error in %s, line %u\n", __FILE__, unsigned(__LINE__));
  }
}
#pragma GCC diagnostic pop
