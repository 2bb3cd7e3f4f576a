// Writes shader bytecode seeds for the translator's fuzz target: every .vsh/.psh of a directory assembled,
// and an HLSL program of each stage compiled, each as one stage byte (0 vertex, 1 pixel) and the tokens.
// Usage: shaderseeds <assembly directory> <output directory>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "d3dx9shader.h"

namespace {

bool Write(const std::string &path, bool pixel, LPD3DXBUFFER code) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  const unsigned char stage = pixel ? 1 : 0;
  const bool ok = f && std::fwrite(&stage, 1, 1, f) == 1 &&
                  std::fwrite(code->GetBufferPointer(), 1, code->GetBufferSize(), f) == code->GetBufferSize();
  if (f && std::fclose(f) != 0) return false;
  if (!ok) std::fprintf(stderr, "shaderseeds: cannot write %s\n", path.c_str());
  return ok;
}

bool Report(const char *what, HRESULT hr, LPD3DXBUFFER errors) {
  if (SUCCEEDED(hr)) return true;
  std::fprintf(stderr, "shaderseeds: %s: %s\n", what, errors ? static_cast<const char *>(errors->GetBufferPointer()) : "");
  if (errors) errors->Release();
  return false;
}

// The assembly seeds are written for the assembler's fuzz target, which defines FUZZ and serves every include.
class CEmptyInclude : public ID3DXInclude {
 public:
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID *data, UINT *bytes) override {
    *data = "";
    *bytes = 0;
    return S_OK;
  }
  HRESULT Close(LPCVOID) override { return S_OK; }
};

const char kVertex[] =
    "float4x4 WorldViewProj : register(c0);\n"
    "struct VsOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };\n"
    "VsOut main(float3 pos : POSITION, float2 uv : TEXCOORD0) {\n"
    "  VsOut o;\n  o.pos = mul(float4(pos, 1), WorldViewProj);\n  o.uv = uv;\n  return o;\n}\n";
const char kPixel[] =
    "sampler Diffuse : register(s0);\nfloat4 Tint : register(c0);\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(Diffuse, uv) * Tint; }\n";

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shaderseeds <assembly directory> <output directory>\n");
    return 2;
  }
  const std::filesystem::path out = argv[2];
  bool ok = true;
  for (const auto &entry : std::filesystem::directory_iterator(argv[1])) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".vsh" && extension != ".psh") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    CEmptyInclude include;
    const D3DXMACRO defines[] = {{"FUZZ", "1"}, {nullptr, nullptr}};
    const HRESULT hr =
        D3DXAssembleShader(source.data(), static_cast<UINT>(source.size()), defines, &include, 0, &code, &errors);
    if (!Report(entry.path().c_str(), hr, errors)) {
      ok = false;
      continue;
    }
    if (errors) errors->Release();
    ok &= Write((out / entry.path().stem()).string() + ".bin", extension == ".psh", code);
    code->Release();
  }
  const struct {
    const char *name, *profile, *source;
  } programs[] = {{"hlsl_vs.bin", "vs_2_0", kVertex}, {"hlsl_ps.bin", "ps_2_0", kPixel}};
  for (const auto &p : programs) {
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    const HRESULT hr = D3DXCompileShader(p.source, static_cast<UINT>(std::char_traits<char>::length(p.source)),
                                         nullptr, nullptr, "main", p.profile, 0, &code, &errors, nullptr);
    if (!Report(p.name, hr, errors)) {
      ok = false;
      continue;
    }
    if (errors) errors->Release();
    ok &= Write((out / p.name).string(), p.profile[0] == 'p', code);
    code->Release();
  }
  return ok ? 0 : 1;
}
