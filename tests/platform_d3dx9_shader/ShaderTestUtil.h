// Helpers of the shader tests: assemble a text and get its tokens or its error text.
#pragma once

#include "d3dx9shader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct AssembleResult {
  HRESULT hr = E_FAIL;
  std::vector<DWORD> tokens;  // version and end token included
  std::string errors;
};

// Runs the assembler on a text held in memory and copies what it returns into plain containers, so
// the tests have no buffers to release. Both pointers start null because either output may be
// absent.
inline AssembleResult AssembleText(const std::string &text, const D3DXMACRO *defines = nullptr,
                                   LPD3DXINCLUDE include = nullptr) {
  AssembleResult result;
  LPD3DXBUFFER shader = nullptr;
  LPD3DXBUFFER errors = nullptr;
  result.hr = D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), defines, include, 0, &shader, &errors);
  if (shader) {
    const DWORD *words = static_cast<const DWORD *>(shader->GetBufferPointer());
    // The buffer size is in bytes, so it is divided down to a count of tokens.
    result.tokens.assign(words, words + shader->GetBufferSize() / sizeof(DWORD));
    shader->Release();
  }
  if (errors) {
    result.errors = static_cast<const char *>(errors->GetBufferPointer());
    errors->Release();
  }
  return result;
}

// Serves one text for every include name.
class CTextInclude : public ID3DXInclude {
 public:
  explicit CTextInclude(std::string text) : m_text(std::move(text)) {}
  // Hands out a pointer into m_text without copying. The object must therefore outlive the
  // assembly, and Close has nothing to free.
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID *data, UINT *bytes) override {
    *data = m_text.data();
    *bytes = static_cast<UINT>(m_text.size());
    return S_OK;
  }
  HRESULT Close(LPCVOID) override { return S_OK; }

 private:
  std::string m_text;
};

// Writes eight digits and a space per token, trailing space included, so 0x1F gives "0000001F ".
// No tokens give an empty string.
inline std::string Hex(const std::vector<DWORD> &tokens) {
  std::string out;
  char word[16];
  for (DWORD t : tokens) {
    std::snprintf(word, sizeof word, "%08X ", static_cast<unsigned>(t));
    out += word;
  }
  return out;
}
