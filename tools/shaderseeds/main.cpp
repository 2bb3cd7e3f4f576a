// Writes shader bytecode seeds for the translator's fuzz target: every .vsh/.psh of a directory assembled,
// and an HLSL program of each stage compiled, each as one stage byte (0 vertex, 1 pixel) and the tokens.
// Usage: shaderseeds <assembly directory> <output directory>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "d3dx9shader.h"

#include "ToolSupport.h"

namespace {

// Shared by all calls of Write and committed once, at the end of main, if no seed failed.
tool::OutputSet g_Outputs;

// The stage byte, then the program's tokens.
bool Write(const std::string &path, bool pixel, LPD3DXBUFFER code) {
  std::string bytes(1, static_cast<char>(pixel ? 1 : 0));
  bytes.append(static_cast<const char *>(code->GetBufferPointer()), code->GetBufferSize());
  std::string error;
  if (g_Outputs.Write(path, bytes, &error)) return true;
  tool::Fail("shaderseeds", error);
  return false;
}

// On failure this releases `errors`, so the caller must not do so again. On success the buffer may
// still hold warnings and stays with the caller, which releases it.
bool Report(const char *what, HRESULT hr, LPD3DXBUFFER errors) {
  if (SUCCEEDED(hr)) return true;
  std::fprintf(stderr, "shaderseeds: %s: %s\n", what, errors ? static_cast<const char *>(errors->GetBufferPointer()) : "");
  if (errors) errors->Release();
  return false;
}

// The assembly seeds are written for the assembler's fuzz target, which defines FUZZ and serves every include.
class CEmptyInclude : public ID3DXInclude {
 public:
  // Every include resolves to zero bytes of a string literal. Nothing is allocated, so Close has
  // nothing to free.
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
  tool::CommandLine command("shaderseeds", "shaderseeds ASSEMBLY_DIR OUTPUT_DIR", {}, 2, 2);
  if (!command.Parse(argc, argv)) return command.ExitCode();
  const std::filesystem::path in = command.Positional()[0], out = command.Positional()[1];
  std::error_code missing;
  if (!std::filesystem::is_directory(in, missing)) return tool::Fail("shaderseeds", in.string() + ": is not a directory");
  bool ok = true;
  for (const auto &entry : std::filesystem::directory_iterator(in)) {
    const std::string extension = entry.path().extension().string();
    // The comparison is case-sensitive: a file ending in .VSH is skipped.
    if (extension != ".vsh" && extension != ".psh") continue;
    // This `in` hides the directory path of the same name until the end of the loop body.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    CEmptyInclude include;
    // The list has no count; the pair of null pointers ends it.
    const D3DXMACRO defines[] = {{"FUZZ", "1"}, {nullptr, nullptr}};
    const HRESULT hr =
        D3DXAssembleShader(source.data(), static_cast<UINT>(source.size()), defines, &include, 0, &code, &errors);
    if (!Report(entry.path().c_str(), hr, errors)) {
      // Carries on with the next file, so one run reports every shader that fails, while `ok`
      // keeps the whole set from being committed.
      ok = false;
      continue;
    }
    if (errors) errors->Release();
    // The stem drops the extension, so blur.psh becomes blur.bin and the stage survives only in
    // the first byte. Write stands on the right of `&=`, so it runs even after an earlier failure.
    ok &= Write((out / entry.path().stem()).string() + ".bin", extension == ".psh", code);
    code->Release();
  }
  const struct {
    const char *name, *profile, *source;
  } programs[] = {{"hlsl_vs.bin", "vs_2_0", kVertex}, {"hlsl_ps.bin", "ps_2_0", kPixel}};
  for (const auto &p : programs) {
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    // The length leaves out the terminating zero. Both null pointers before "main" mean no macros
    // and no include handler, which these self-contained programs do not need.
    const HRESULT hr = D3DXCompileShader(p.source, static_cast<UINT>(std::char_traits<char>::length(p.source)),
                                         nullptr, nullptr, "main", p.profile, 0, &code, &errors, nullptr);
    if (!Report(p.name, hr, errors)) {
      ok = false;
      continue;
    }
    if (errors) errors->Release();
    // The first letter of the profile gives the stage: ps_2_0 yields 1, vs_2_0 yields 0.
    ok &= Write((out / p.name).string(), p.profile[0] == 'p', code);
    code->Release();
  }
  std::string error;
  // Returns before Commit, so a single bad shader withholds all seeds.
  if (!ok) return tool::BadInput;
  if (!g_Outputs.Commit(&error)) return tool::Fail("shaderseeds", error);
  return tool::Done;
}
