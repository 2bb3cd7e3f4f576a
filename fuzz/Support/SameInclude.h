// An include handler that answers every #include with the fuzz input again, so that nesting and the
// include limits and errors are exercised too.
#pragma once

#include "d3dx9shader.h"

class CSameInclude : public ID3DXInclude {
 public:
  CSameInclude(const char *data, UINT size) : m_data(data), m_size(size) {}
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID *data, UINT *bytes) override {
    *data = m_data;
    *bytes = m_size;
    return S_OK;
  }
  HRESULT Close(LPCVOID) override { return S_OK; }

 private:
  const char *m_data;
  UINT m_size;
};
