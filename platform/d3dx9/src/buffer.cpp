/*
 * Hands out zero-filled, reference-counted memory blocks through the ID3DXBuffer interface.
 * D3DXCreateBuffer allocates the block and passes it to a CD3DXBuffer, which owns it from then on
 * and frees it in its destructor. The object starts with one reference, the caller's, and deletes
 * itself when Release drops the count to zero.
 */
#include "d3dx9core.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

const IID IID_ID3DXBuffer = {0x8ba5fb08, 0x5195, 0x40e2, {0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02}};

namespace {

class CD3DXBuffer final : public ID3DXBuffer {
 public:
  CD3DXBuffer(void *data, DWORD size) : m_data(data), m_size(size) {}
  ~CD3DXBuffer() override { std::free(m_data); }

  HRESULT QueryInterface(REFIID riid, void **object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3DXBuffer) {
      *object = static_cast<ID3DXBuffer *>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The new count is kept in a local because the object may be deleted before the return, and
    // m_refs is then gone.
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  LPVOID GetBufferPointer() override { return m_data; }
  DWORD GetBufferSize() override { return m_size; }

 private:
  std::atomic<ULONG> m_refs{1};
  void *m_data;
  DWORD m_size;
};

}  // namespace

HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER *ppBuffer) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = nullptr;
  // 16-byte alignment so bytecode and pixel data can be read as any type; at least one byte so the
  // pointer of an empty buffer is still valid.
  size_t rounded = (static_cast<size_t>(NumBytes) + 15) & ~static_cast<size_t>(15);
  void *data = std::aligned_alloc(16, rounded ? rounded : 16);
  if (!data) return E_OUTOFMEMORY;
  std::memset(data, 0, rounded ? rounded : 16);
  auto *buffer = new (std::nothrow) CD3DXBuffer(data, NumBytes);
  if (!buffer) {
    // No object took ownership of the block, so it is freed here.
    std::free(data);
    return E_OUTOFMEMORY;
  }
  *ppBuffer = buffer;
  return S_OK;
}
