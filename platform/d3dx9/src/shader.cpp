// D3DX shader entry points: source from memory, file or module resource, through the preprocessor
// and the assembler into an ID3DXBuffer.
#include "d3dx9shader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ShaderAssembler.h"
#include "ShaderBytecode.h"
#include "ShaderPreprocessor.h"

using namespace fernmoor::shader;

namespace {

HRESULT MakeBuffer(const void *data, size_t bytes, LPD3DXBUFFER *out) {
  LPD3DXBUFFER buffer = nullptr;
  HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes), &buffer);
  if (FAILED(hr)) return hr;
  if (bytes) std::memcpy(buffer->GetBufferPointer(), data, bytes);
  *out = buffer;
  return D3D_OK;
}

// Error text as D3DX hands it out: the lines followed by a terminating zero.
void SetErrors(const std::string &text, LPD3DXBUFFER *ppErrorMsgs) {
  if (!ppErrorMsgs || text.empty()) return;
  MakeBuffer(text.c_str(), text.size() + 1, ppErrorMsgs);
}

std::string NativePath(std::string path) {
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string DirectoryOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadFile(const std::string &path, std::string &contents) {
  std::ifstream file(NativePath(path), std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return false;
  contents = text.str();
  return true;
}

bool ReadResource(HMODULE module, LPCSTR name, std::string &contents) {
  HRSRC found = FindResourceA(module, name, RT_RCDATA);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const void *data = loaded ? LockResource(loaded) : nullptr;
  DWORD size = SizeofResource(module, found);
  if (!data && size) return false;
  contents.assign(static_cast<const char *>(data), size);
  return true;
}

// Text ends at a zero byte: many handlers hand out a file with one after it.
void EndAtZero(std::string &text) {
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
}

// One file through the caller's handler (opened, copied and closed); false when it fails.
bool OpenThroughHandler(LPD3DXINCLUDE handler, bool system, const std::string &name, LPCVOID parentData,
                        std::string &contents, LPCVOID *opened) {
  LPCVOID data = nullptr;
  UINT bytes = 0;
  if (FAILED(handler->Open(system ? D3DXINCLUDE_SYSTEM : D3DXINCLUDE_LOCAL, name.c_str(), parentData, &data, &bytes)))
    return false;
  contents.assign(static_cast<const char *>(data), data ? bytes : 0);
  EndAtZero(contents);
  *opened = data;
  handler->Close(data);
  return true;
}

// Include reading through the caller's handler; the parent's data pointer is the one the handler
// gave for that file (null for a top-level source from memory).
IncludeReader HandlerReader(LPD3DXINCLUDE handler, const std::string &topName = {}, LPCVOID topData = nullptr) {
  auto parents = std::make_shared<std::map<std::string, LPCVOID>>();
  if (topData) (*parents)[topName] = topData;
  return [handler, parents](bool system, const std::string &name, const std::string &parent, std::string &contents,
                            std::string &error) {
    LPCVOID parentData = nullptr;
    auto it = parents->find(parent);
    if (it != parents->end()) parentData = it->second;
    LPCVOID data = nullptr;
    if (!OpenThroughHandler(handler, system, name, parentData, contents, &data)) {
      error = "the include handler failed";
      return false;
    }
    (*parents)[name] = data;
    return true;
  };
}

// Preprocesses and assembles one source text; name is what error lines start with.
HRESULT Assemble(const std::string &name, const char *text, size_t length, const D3DXMACRO *pDefines,
                 const IncludeReader &includes, LPD3DXBUFFER *ppShader, LPD3DXBUFFER *ppErrorMsgs) {
  // The text ends at the length or at a zero byte, whichever comes first.
  const void *zero = std::memchr(text, 0, length);
  if (zero) length = static_cast<size_t>(static_cast<const char *>(zero) - text);
  CShaderDiagnostics diagnostics;
  CShaderPreprocessor preprocessor(diagnostics, includes);
  for (const D3DXMACRO *macro = pDefines; macro && macro->Name; ++macro)
    preprocessor.Define(macro->Name, macro->Definition ? macro->Definition : "1");
  std::vector<SourceToken> tokens;
  std::vector<Token> code;
  bool ok = preprocessor.Run(name, text, length, tokens);
  if (ok) {
    CShaderAssembler assembler(diagnostics);
    ok = assembler.Assemble(tokens, code);
  }
  if (!ok) {
    SetErrors(diagnostics.Text(), ppErrorMsgs);
    return D3DXERR_INVALIDDATA;
  }
  return MakeBuffer(code.data(), code.size() * sizeof(Token), ppShader);
}

bool CheckOutputs(LPD3DXBUFFER *ppShader, LPD3DXBUFFER *ppErrorMsgs) {
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  return ppShader != nullptr;
}

}  // namespace

HRESULT WINAPI D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO *pDefines,
                                  LPD3DXINCLUDE pInclude, DWORD /*Flags*/, LPD3DXBUFFER *ppShader,
                                  LPD3DXBUFFER *ppErrorMsgs) {
  if (!CheckOutputs(ppShader, ppErrorMsgs) || !pSrcData) return D3DERR_INVALIDCALL;
  IncludeReader includes = pInclude ? HandlerReader(pInclude) : IncludeReader();
  return Assemble("memory", pSrcData, SrcDataLen, pDefines, includes, ppShader, ppErrorMsgs);
}

HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude,
                                           DWORD /*Flags*/, LPD3DXBUFFER *ppShader, LPD3DXBUFFER *ppErrorMsgs) {
  if (!CheckOutputs(ppShader, ppErrorMsgs) || !pSrcFile) return D3DERR_INVALIDCALL;
  // With a handler the main file comes through it too, as includes do.
  std::string source;
  LPCVOID opened = nullptr;
  if (pInclude ? !OpenThroughHandler(pInclude, false, pSrcFile, nullptr, source, &opened) : !ReadFile(pSrcFile, source)) {
    SetErrors(std::string(pSrcFile) + ": error X1000: cannot open the file\n", ppErrorMsgs);
    return D3DERR_NOTFOUND;
  }
  IncludeReader includes;
  if (pInclude) {
    includes = HandlerReader(pInclude, pSrcFile, opened);
  } else {
    // Local includes are found next to the file that includes them, system ones next to the source.
    auto paths = std::make_shared<std::map<std::string, std::string>>();
    std::string top = NativePath(pSrcFile);
    (*paths)[pSrcFile] = top;
    includes = [paths, top](bool system, const std::string &name, const std::string &parent, std::string &contents,
                            std::string &error) {
      std::string native = NativePath(name);
      std::string base = system ? top : (paths->count(parent) ? (*paths)[parent] : top);
      std::string path = !native.empty() && native[0] == '/' ? native : DirectoryOf(base) + native;
      if (!ReadFile(path, contents)) {
        error = "not found at '" + path + "'";
        return false;
      }
      EndAtZero(contents);
      (*paths)[name] = path;
      return true;
    };
  }
  return Assemble(pSrcFile, source.data(), source.size(), pDefines, includes, ppShader, ppErrorMsgs);
}

HRESULT WINAPI D3DXAssembleShaderFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, const D3DXMACRO *pDefines,
                                               LPD3DXINCLUDE pInclude, DWORD /*Flags*/, LPD3DXBUFFER *ppShader,
                                               LPD3DXBUFFER *ppErrorMsgs) {
  if (!CheckOutputs(ppShader, ppErrorMsgs) || !pSrcResource) return D3DERR_INVALIDCALL;
  // A resource named by number (MAKEINTRESOURCE) is shown as "#n".
  bool numbered = reinterpret_cast<ULONG_PTR>(pSrcResource) <= 0xFFFF;
  std::string name;
  if (numbered) {
    name = "#";
    name += std::to_string(reinterpret_cast<ULONG_PTR>(pSrcResource));
  } else {
    name = pSrcResource;
  }
  std::string source;
  if (!ReadResource(hSrcModule, pSrcResource, source)) {
    SetErrors(name + ": error X1000: cannot find the resource\n", ppErrorMsgs);
    return D3DXERR_INVALIDDATA;
  }
  IncludeReader includes;
  if (pInclude) {
    includes = HandlerReader(pInclude);
  } else {
    // Without a handler, included files are further resources of the same module.
    includes = [hSrcModule](bool, const std::string &included, const std::string &, std::string &contents,
                            std::string &error) {
      if (ReadResource(hSrcModule, included.c_str(), contents)) {
        EndAtZero(contents);
        return true;
      }
      error = "no resource of that name";
      return false;
    };
  }
  return Assemble(name, source.data(), source.size(), pDefines, includes, ppShader, ppErrorMsgs);
}

DWORD WINAPI D3DXGetShaderVersion(const DWORD *pFunction) { return pFunction ? pFunction[0] : 0; }

UINT WINAPI D3DXGetShaderSize(const DWORD *pFunction) {
  if (!pFunction) return 0;
  return static_cast<UINT>(CShaderTokenReader(pFunction).CountTokens() * sizeof(Token));
}

HRESULT WINAPI D3DXFindShaderComment(const DWORD *pFunction, DWORD FourCC, LPCVOID *ppData, UINT *pSizeInBytes) {
  if (ppData) *ppData = nullptr;
  if (pSizeInBytes) *pSizeInBytes = 0;
  if (!pFunction) return D3DERR_INVALIDCALL;
  CShaderTokenReader reader(pFunction);
  if (reader.CountTokens() == 0) return D3DXERR_INVALIDDATA;
  const void *data = nullptr;
  size_t bytes = 0;
  if (!reader.FindComment(FourCC, &data, &bytes)) return S_FALSE;
  if (ppData) *ppData = data;
  if (pSizeInBytes) *pSizeInBytes = static_cast<UINT>(bytes);
  return D3D_OK;
}
