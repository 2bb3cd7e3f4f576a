// One step of a technique: states, textures, transforms, shaders and constants, each bound to a variable.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <d3d9.h>

#include "Engine/Graphics/EffectVariable.h"

// Holds the settings of one drawing step as separate lists of entries, filled through the Add
// methods and put to use by Apply, which is const and so leaves the lists themselves unchanged.
// Entries refer to their values through shared pointers, so copying a pass gives a second set of
// entries that still point at the same variables; RebindVariables takes a name table for them.
// Shaders and vertex declarations are COM objects and are held by counted references instead.
struct VariableBinding;
using VariableTable = std::unordered_map<std::string, VariableBinding>;

enum ShaderConstantType : int {
  SCT_FLOAT4 = 0,
  SCT_MATRIX = 1,
  SCT_MATRIX_ARRAY = 2,
  SCT_MATRIX_ARRAY_4X3 = 3,
  SCT_FLOAT4_ARRAY = 4,
};

// One bit per input, so a set of them fits in one unsigned: position with texture coordinates is 1
// | 4 = 5.
enum VertexInputFlag : unsigned {
  VI_POSITION = 1u << 0,
  VI_NORMAL = 1u << 1,
  VI_TEXCOORD = 1u << 2,
  VI_TANGENT = 1u << 3,
  VI_BINORMAL = 1u << 4,
};

class Pass {
public:
  using Variable = std::shared_ptr<EffectVariable>;

  struct TextureStageStateEntry {
    int stage;
    int type;
    Variable variable;
  };
  struct SamplerStateEntry {
    int sampler;
    int type;
    Variable variable;
  };
  struct RenderStateEntry {
    int type;
    Variable variable;
  };
  struct TextureEntry {
    int stage;
    Variable variable;
  };
  struct TransformEntry {
    int type;
    Variable variable;
  };
  // Shader references are counted: every entry holds one, copies take their own.
  template <class T> class ComRef {
  public:
    ComRef() = default;
    // Adds a reference of its own, so the caller still owns, and must release, the one it passed
    // in.
    explicit ComRef(T *p) : m_P(p) { if (m_P) m_P->AddRef(); }
    // Having a copy constructor suppresses the implicit move, so a growing vector of entries
    // copies each reference and releases the old one; the count stays balanced.
    ComRef(const ComRef &o) : ComRef(o.m_P) {}
    ComRef &operator=(const ComRef &o) {
      // AddRef comes before Release so that assigning a reference to itself, or to another holder
      // of the same object, cannot drop the count to zero in between.
      if (o.m_P) o.m_P->AddRef();
      if (m_P) m_P->Release();
      m_P = o.m_P;
      return *this;
    }
    ~ComRef() { if (m_P) m_P->Release(); }
    // Borrowed pointer: no reference is added, so it must not be released and may dangle once the
    // last holder is gone.
    T *get() const { return m_P; }

  private:
    T *m_P = nullptr;
  };
  struct PixelShaderEntry {
    int matchValue;
    Variable matchVariable;
    ComRef<IDirect3DPixelShader9> shader;
  };
  struct VertexShaderEntry {
    int matchValue;
    Variable matchVariable;
    ComRef<IDirect3DVertexShader9> shader;
    ComRef<IDirect3DVertexDeclaration9> declaration;
  };
  struct ShaderConstantEntry {
    int reg;
    ShaderConstantType type;
    Variable variable;
  };

  void AddTextureStageState(int stage, int type, DWORD value, Variable variable);
  void AddSamplerState(int sampler, int type, DWORD value, Variable variable);
  void AddRenderState(int type, DWORD value, Variable variable);
  void AddTexture(int stage, Variable variable);
  void AddTransform(int type, Variable variable);
  void AddPixelShader(IDirect3DPixelShader9 *shader, Variable matchVariable, int matchValue);
  void AddVertexShader(IDirect3DVertexShader9 *shader, IDirect3DVertexDeclaration9 *declaration,
                       Variable matchVariable, int matchValue);
  void AddPixelShaderConstant(int reg, ShaderConstantType type, Variable variable);
  void AddVertexShaderConstant(int reg, ShaderConstantType type, Variable variable);
  void AddPixelShaderConstantValue(int reg, ShaderConstantType type, const EffectVariable &value);
  void AddVertexShaderConstantValue(int reg, ShaderConstantType type, const EffectVariable &value);
  void SetVertexInputs(const std::vector<std::string> &semantics);
  void Clear();
  void RebindVariables(const VariableTable &table);
  void Apply() const;

  unsigned VertexInputs() const { return m_VertexInputs; }

  std::vector<TextureStageStateEntry> textureStageStates;
  std::vector<SamplerStateEntry> samplerStates;
  std::vector<RenderStateEntry> renderStates;
  std::vector<TextureEntry> textures;
  std::vector<TransformEntry> transforms;
  std::vector<PixelShaderEntry> pixelShaders;
  std::vector<VertexShaderEntry> vertexShaders;
  std::vector<ShaderConstantEntry> pixelShaderConstants;
  std::vector<ShaderConstantEntry> vertexShaderConstants;

private:
  unsigned m_VertexInputs = 0;
};
