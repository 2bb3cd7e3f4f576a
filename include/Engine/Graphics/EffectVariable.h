// One typed, named value that the passes of a technique read when they are applied.
#pragma once

#include <cstdint>
#include <string>

#include <d3d9.h>
#include <d3dx9.h>

enum VariableKind : std::uint32_t {
  VK_NONE = 0,
  VK_DWORD = 1,
  VK_FLOAT4 = 2,
  VK_MATRIX = 3,
  VK_TEXTURE = 4,
  VK_MATRIX_ARRAY = 5,
  VK_FLOAT4_ARRAY = 6,
};

class EffectVariable {
public:
  EffectVariable();
  EffectVariable(std::string name, std::string effectName);

  // Typed stores: a variable of kind None takes the kind, one of another kind is left unchanged.
  void SetDword(DWORD value);
  void SetFloat4(const D3DXVECTOR4 &value);
  void SetMatrix(const D3DXMATRIX &value);
  void SetTexture(IDirect3DBaseTexture9 *texture);
  // Sets the kind whatever it was; the count is clamped to the capacity. Returns the count kept.
  std::uint64_t SetFloat4Array(const D3DXVECTOR4 *data, std::uint64_t count);
  std::uint64_t SetFloat4x4Array(const D3DXMATRIX *data, std::uint64_t count);
  // Kind MatrixArray without data, as the reader makes it.
  void SetEmptyMatrixArray();

  // Copies values, kind, names and array references (not the arrays).
  void CopyValue(const EffectVariable &from);

  // Writes the value to the log in the form of its kind.
  void LogValue() const;

  DWORD dword = 0;
  D3DXVECTOR4 float4{0, 0, 0, 0};
  D3DXMATRIX matrix;
  IDirect3DBaseTexture9 *texture = nullptr;
  VariableKind kind = VK_NONE;
  std::string name;
  std::string effectName;
  const D3DXMATRIX *matrixArray = nullptr;
  std::uint64_t matrixArrayCount = 0;
  const D3DXVECTOR4 *float4Array = nullptr;
  std::uint64_t float4ArrayCount = 0;
  std::uint64_t arrayCapacity = 0;

private:
  bool TakeKind(VariableKind wanted);
};
