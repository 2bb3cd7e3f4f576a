// D3DXCompileShader with a per-run cache of compiled programs.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HlslCompiler.h"
#include "d3dx9shader.h"

namespace {

HRESULT ToBuffer(const void *data, size_t bytes, LPD3DXBUFFER *out) {
  LPD3DXBUFFER buffer = nullptr;
  const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes), &buffer);
  if (FAILED(hr)) return hr;
  std::memcpy(buffer->GetBufferPointer(), data, bytes);
  *out = buffer;
  return D3D_OK;
}

// Key parts are length-prefixed so that no two different requests can spell the same key.
void AddKeyPart(std::string *key, const char *text, std::size_t length) {
  *key += std::to_string(length);
  *key += ':';
  key->append(text ? text : "", text ? length : 0);
}

std::mutex g_cacheMutex;
std::map<std::string, std::vector<DWORD>> g_cache;
// A program per distinct request; a run compiles a few dozen, so this only guards against runaway callers.
constexpr std::size_t kCacheLimit = 512;
std::atomic<std::uint64_t> g_compilations{0};

}  // namespace

std::uint64_t fernmoor::hlsl::CompilationCount() { return g_compilations.load(); }

HRESULT WINAPI D3DXCompileShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude,
                                 LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER *ppShader,
                                 LPD3DXBUFFER *ppErrorMsgs, LPD3DXCONSTANTTABLE *ppConstantTable) {
  (void)Flags;
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  if (ppConstantTable) *ppConstantTable = nullptr;
  if (!pSrcData || !ppShader) return D3DERR_INVALIDCALL;
  // A zero byte ends the text, as it does for the assembler.
  const std::size_t length = strnlen(pSrcData, SrcDataLen);
  const std::string_view source(pSrcData, length);

  std::string key;
  AddKeyPart(&key, pSrcData, length);
  for (const D3DXMACRO *d = pDefines; d && d->Name; ++d) {
    AddKeyPart(&key, d->Name, std::strlen(d->Name));
    AddKeyPart(&key, d->Definition, d->Definition ? std::strlen(d->Definition) : 0);
  }
  key += '|';
  AddKeyPart(&key, pFunctionName, pFunctionName ? std::strlen(pFunctionName) : 0);
  AddKeyPart(&key, pProfile, pProfile ? std::strlen(pProfile) : 0);
  // Included text may change between calls, so only programs without a handler are kept.
  const bool cacheable = pInclude == nullptr;
  if (cacheable) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto found = g_cache.find(key);
    if (found != g_cache.end())
      return ToBuffer(found->second.data(), found->second.size() * sizeof(DWORD), ppShader);
  }

  fernmoor::hlsl::CompiledProgram program;
  std::string errors;
  std::vector<DWORD> tokens;
  ++g_compilations;
  if (!fernmoor::hlsl::CompileHlsl(source, pDefines, pInclude, pFunctionName, pProfile, "memory", &program, &errors)) {
    if (ppErrorMsgs) ToBuffer(errors.c_str(), errors.size() + 1, ppErrorMsgs);
    return E_FAIL;
  }
  if (!fernmoor::hlsl::EncodeProgram(program, &tokens)) {
    errors = "memory: error X3000: the translated program is too large\n";
    if (ppErrorMsgs) ToBuffer(errors.c_str(), errors.size() + 1, ppErrorMsgs);
    return E_FAIL;
  }
  if (cacheable) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (g_cache.size() < kCacheLimit) g_cache.emplace(key, tokens);
  }
  return ToBuffer(tokens.data(), tokens.size() * sizeof(DWORD), ppShader);
}
