// Pooled vertex and index buffers: each requester gets a system-memory copy and a slot in a shared
// device buffer of its format, usage and pool; device buffers are rebuilt lazily after a device loss.
#pragma once

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <d3d9.h>

#include "Engine/Graphics/DeviceObject.h"

// What differs between the vertex and the index pool.
template <class TBuffer>
struct BufferKindTraits;

template <class TBuffer, class TFormat, DWORD TTag, UINT TBlockElements>
class CBufferManager : public CDeviceObject {
public:
  class CManagedBuffer;
  using ManagedBufferPtr = std::shared_ptr<CManagedBuffer>;

  struct TBufferInfo {
    UINT size = 0;
    UINT allocated = 0;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    TFormat format{};
    bool separate = false;
    TBuffer buffer = nullptr;
    UINT elementSize = 0;
    UINT elementCount = 0;
    std::list<std::weak_ptr<CManagedBuffer>> members;

    TBufferInfo() = default;
    TBufferInfo(const TBufferInfo &) = delete;
    TBufferInfo &operator=(const TBufferInfo &) = delete;
    ~TBufferInfo() {
      if (buffer) buffer->Release();
    }
    // (Re)creates the device buffer when needed and uploads the changed slots.
    void UpdateManagedBuffers();
  };

  class CManagedBuffer {
  public:
    // Start of the data; for writing the slot is marked to be uploaded again. Null without storage.
    BYTE *Lock(bool write) {
      if (write) {
        m_Uploaded = false;
        m_UsedSize = 0;
      }
      return m_Data.empty() ? nullptr : m_Data.data();
    }
    // Brings the device copy up to date; call right before reading the buffer and offset.
    void Update() {
      if (m_Uploaded) return;
      if (auto block = m_Block.lock()) block->UpdateManagedBuffers();
    }
    // Bytes to copy on the next upload; 0 copies the whole slot.
    void SetUsedSize(UINT bytes) { m_UsedSize = bytes; }

    TBuffer GetBuffer() const { return m_Buffer; }
    UINT GetOffset() const { return m_Offset; }
    UINT GetSize() const { return static_cast<UINT>(m_Data.size()); }
    UINT GetUsedSize() const { return m_UsedSize; }
    UINT GetElementSize() const { return m_ElementSize; }
    UINT GetElementCount() const { return m_ElementCount; }
    TFormat GetFormat() const { return m_Format; }
    DWORD GetUsage() const { return m_Usage; }
    D3DPOOL GetPool() const { return m_Pool; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsSeparate() const { return m_Separate; }
    const std::string &GetName() const { return m_Name; }
    std::shared_ptr<TBufferInfo> GetBlock() const { return m_Block.lock(); }

  private:
    friend class CBufferManager;
    friend struct TBufferInfo;

    std::vector<BYTE> m_Data;
    CBufferManager *m_Manager = nullptr;
    std::weak_ptr<TBufferInfo> m_Block;
    TBuffer m_Buffer = nullptr;
    UINT m_Offset = 0;
    bool m_Uploaded = false;
    UINT m_UsedSize = 0;
    bool m_Separate = false;
    TFormat m_Format{};
    DWORD m_Usage = 0;
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    UINT m_ElementSize = 0;
    UINT m_ElementCount = 0;
    std::string m_Name;
  };

  static CBufferManager *Instance() {
    // Lives to the end of the program; device objects outlive main.
    static CBufferManager *instance = new CBufferManager();
    return instance;
  }

  ManagedBufferPtr CreateBuffer(UINT size, TFormat format, DWORD usage, D3DPOOL pool, bool separate, const char *name);
  void AddBuffer(const ManagedBufferPtr &buffer);
  void OnLostDevice() override;

  const std::vector<std::shared_ptr<TBufferInfo>> &GetBlocks() const { return m_Blocks; }

private:
  CBufferManager() = default;
  std::vector<std::shared_ptr<TBufferInfo>> m_Blocks;
};

using CVertexBufferManager = CBufferManager<IDirect3DVertexBuffer9 *, DWORD, 4294967295u, 5000>;
using CIndexBufferManager = CBufferManager<IDirect3DIndexBuffer9 *, D3DFORMAT, 1000000u, 40000>;
using CManagedVertexBuffer = CVertexBufferManager::CManagedBuffer;
using CManagedIndexBuffer = CIndexBufferManager::CManagedBuffer;
using ManagedVertexBufferPtr = CVertexBufferManager::ManagedBufferPtr;
using ManagedIndexBufferPtr = CIndexBufferManager::ManagedBufferPtr;

extern template class CBufferManager<IDirect3DVertexBuffer9 *, DWORD, 4294967295u, 5000>;
extern template class CBufferManager<IDirect3DIndexBuffer9 *, D3DFORMAT, 1000000u, 40000>;
