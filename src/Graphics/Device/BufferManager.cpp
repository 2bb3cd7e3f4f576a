/*
 * Keeps vertex and index data in system memory and gathers buffers of equal format, usage and pool
 * into blocks that share one Direct3D buffer. CreateBuffer only registers the data; the device
 * buffer is created, grown and filled when UpdateManagedBuffers runs on the block. Members are
 * held weakly, so a buffer dropped by its owner is noticed and removed during an upload.
 * OnLostDevice frees the device buffers but keeps the data, from which the next update rebuilds
 * them. The memory totals of the render device follow each allocation and release.
 */
#include "Engine/Graphics/BufferManager.h"

#include <d3dx9.h>
#include <dxerr.h>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

// The traits hold what differs between the two kinds of buffer, so the manager's code is written
// once. Bytes go into the kind's own counter and the total together.
template <>
struct BufferKindTraits<IDirect3DVertexBuffer9 *> {
  static constexpr const char *kUpdateName =
      "CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned long,4294967295,5000>::TBufferInfo::UpdateManagedBuffers";
  static UINT ElementSize(DWORD fvf) { return D3DXGetFVFVertexSize(fvf); }
  static D3DPOOL Pool(D3DPOOL requested) { return requested; }
  static HRESULT Create(IDirect3DDevice9 *device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                        IDirect3DVertexBuffer9 **out) {
    return device->CreateVertexBuffer(length, usage, fvf, pool, out, nullptr);
  }
  static void Add(CRenderDevice *rd, UINT bytes) {
    rd->m_VertexBufferMemory += static_cast<int32_t>(bytes);
    rd->m_TotalMemory += static_cast<int32_t>(bytes);
  }
  static void Subtract(CRenderDevice *rd, UINT bytes) { rd->SubtractVertexBufferMemory(bytes); }
};

template <>
struct BufferKindTraits<IDirect3DIndexBuffer9 *> {
  static constexpr const char *kUpdateName =
      "CBufferManager<struct IDirect3DIndexBuffer9 *,enum _D3DFORMAT,1000000,40000>::TBufferInfo::UpdateManagedBuffers";
  // Any format other than INDEX16 counts as 32-bit indices.
  static UINT ElementSize(D3DFORMAT format) { return format == D3DFMT_INDEX16 ? 2 : 4; }
  // Index buffers always live in the default pool.
  static D3DPOOL Pool(D3DPOOL) { return D3DPOOL_DEFAULT; }
  static HRESULT Create(IDirect3DDevice9 *device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DIndexBuffer9 **out) {
    return device->CreateIndexBuffer(length, usage, format, pool, out, nullptr);
  }
  static void Add(CRenderDevice *rd, UINT bytes) {
    rd->m_IndexBufferMemory += static_cast<int32_t>(bytes);
    rd->m_TotalMemory += static_cast<int32_t>(bytes);
  }
  static void Subtract(CRenderDevice *rd, UINT bytes) { rd->SubtractIndexBufferMemory(bytes); }
};

template <class TBuffer, class TFormat, DWORD TTag, UINT TBlockElements>
typename CBufferManager<TBuffer, TFormat, TTag, TBlockElements>::ManagedBufferPtr
CBufferManager<TBuffer, TFormat, TTag, TBlockElements>::CreateBuffer(UINT size, TFormat format, DWORD usage,
                                                                     D3DPOOL pool, bool separate, const char *name) {
  using Traits = BufferKindTraits<TBuffer>;
  bool streamOffset = false;
  // Without a device, or when the caps cannot be read, stream offsets count as unsupported.
  if (IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device) {
    D3DCAPS9 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) streamOffset = (caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) != 0;
  }
  auto buffer = std::make_shared<CManagedBuffer>();
  // The system memory copy starts zeroed at full size, so an upload before the first write sends
  // zeros and not stray memory.
  buffer->m_Data.assign(size, 0);
  buffer->m_Manager = this;
  // A member of a shared block usually starts at a nonzero offset, which needs stream offset
  // support. Without it, the caller's wish is overruled and the buffer does not join an existing
  // block.
  buffer->m_Separate = streamOffset ? separate : true;
  buffer->m_Format = format;
  buffer->m_Usage = usage;
  buffer->m_Pool = Traits::Pool(pool);
  buffer->m_ElementSize = Traits::ElementSize(format);
  // An element size of 0 gives a count of 0 instead of a division by zero.
  buffer->m_ElementCount = buffer->m_ElementSize ? size / buffer->m_ElementSize : 0;
  buffer->m_Name = name ? name : "";
  AddBuffer(buffer);
  return buffer;
}

template <class TBuffer, class TFormat, DWORD TTag, UINT TBlockElements>
void CBufferManager<TBuffer, TFormat, TTag, TBlockElements>::AddBuffer(const ManagedBufferPtr &buffer) {
  if (!buffer->m_Separate) {
    for (const auto &block : m_Blocks) {
      if (block->format != buffer->m_Format || block->usage != buffer->m_Usage || block->pool != buffer->m_Pool)
        continue;
      // Only the totals grow here. The next update compares the size with the allocation, and
      // reallocates if the spare room is used up.
      block->size += buffer->GetSize();
      block->elementCount += buffer->m_ElementCount;
      block->members.push_back(buffer);
      buffer->m_Block = block;
      return;
    }
  }
  auto block = std::make_shared<TBufferInfo>();
  block->separate = buffer->m_Separate;
  block->format = buffer->m_Format;
  block->usage = buffer->m_Usage;
  block->pool = buffer->m_Pool;
  block->elementSize = buffer->m_ElementSize;
  block->size = buffer->GetSize();
  block->elementCount = buffer->m_ElementCount;
  block->members.push_back(buffer);
  m_Blocks.push_back(block);
  buffer->m_Block = block;
}

// Brings the device buffer up to date in three steps: make it large enough, find the smallest span
// that covers the changed members, then copy that span. Member offsets are assigned during the
// copy, so they are valid only after a successful update.
template <class TBuffer, class TFormat, DWORD TTag, UINT TBlockElements>
void CBufferManager<TBuffer, TFormat, TTag, TBlockElements>::TBufferInfo::UpdateManagedBuffers() {
  using Traits = BufferKindTraits<TBuffer>;
  CRenderDevice *rd = CRenderDevice::Instance();
  auto releaseBuffer = [&] {
    // The subtraction needs the old allocation, so it comes before the reset to 0.
    Traits::Subtract(rd, allocated);
    allocated = 0;
    if (buffer) buffer->Release();
    buffer = nullptr;
  };

  if (members.empty()) {
    releaseBuffer();
    size = 0;
    elementCount = 0;
    return;
  }

  // A dynamic buffer is locked with DISCARD, which gives up the old contents, so its members must
  // all be written again.
  bool full = (usage & D3DUSAGE_DYNAMIC) != 0;
  if (size > allocated) {
    releaseBuffer();
    const UINT step = elementSize * TBlockElements;
    // Rounds up to whole steps and always leaves room to spare. With 32-byte vertices a step is
    // 160000 bytes: 200000 bytes get 320000, and so do exactly 160000. Small additions then need
    // no new buffer.
    const UINT length = step ? (size / step + 1) * step : size;
    HRESULT hr = E_FAIL;
    if (IDirect3DDevice9 *device = rd->m_Device) hr = Traits::Create(device, length, usage, format, pool, &buffer);
    if (SUCCEEDED(hr) && buffer) {
      Traits::Add(rd, length);
      allocated = length;
    } else {
      buffer = nullptr;
      CLog::Print("FAILED to create buffer: %s (%s)\n", Traits::kUpdateName, DXGetErrorStringA(hr));
    }
    // A new buffer holds none of the members' data. If creation failed, the allocation stays 0, so
    // the next update tries again.
    full = true;
  }
  if (!buffer) return;

  // The span to upload and the member it starts at.
  auto first = members.end();
  UINT start = 0;
  UINT end = 0;
  if (!full) {
    UINT running = 0;
    bool found = false;
    for (auto it = members.begin(); it != members.end(); ++it) {
      // A dead member leaves a gap that shifts those after it, so the entire block is laid out
      // again.
      auto member = it->lock();
      if (!member) {
        full = true;
        break;
      }
      const UINT slot = member->GetSize();
      // This member has no place in the buffer yet. The span therefore runs to the end of the
      // block, starting at an earlier changed member if there was one.
      if (!member->m_Buffer) {
        if (!found) {
          first = it;
          start = running;
          found = true;
        }
        end = size;
        break;
      }
      if (!member->m_Uploaded) {
        if (!found) {
          first = it;
          start = running;
          found = true;
        }
        // The span ends with the used part of the last changed member. With slots of 100, 200 and
        // 300 bytes and only the second changed, with 50 bytes used, it is 100 to 150. A used size
        // of 0 stands for the full slot.
        end = running + (member->m_UsedSize ? member->m_UsedSize : slot);
      }
      running += slot;
    }
    if (!full && !found) return;
  }
  if (full) {
    first = members.begin();
    start = 0;
    end = size;
  }
  // In Direct3D 9 a lock with offset and size both 0 means the entire buffer, so an empty span
  // must not get that far.
  if (end <= start) return;

  void *locked = nullptr;
  // Without DISCARD the bytes outside the locked span survive, which partial uploads rely on.
  const DWORD flags = (usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0;
  if (FAILED(buffer->Lock(start, end - start, &locked, flags)) || !locked) return;

  bool droppedDead = false;
  UINT running = start;
  for (auto it = first; it != members.end() && running < end;) {
    auto member = it->lock();
    if (!member) {
      // The position does not advance, so the next live member moves into the gap: with 100, a
      // dead 200 and 300, the third moves from offset 300 to 100.
      it = members.erase(it);
      droppedDead = true;
      continue;
    }
    const UINT slot = member->GetSize();
    member->m_Buffer = buffer;
    member->m_Offset = running;
    const UINT copy = member->m_UsedSize ? member->m_UsedSize : slot;
    // The locked pointer stands for the span's start, not the buffer's, hence the subtraction. The
    // source is the member's own copy, from its first byte.
    if (copy) std::memcpy(static_cast<BYTE *>(locked) + (running - start), member->m_Data.data(), copy);
    member->m_Uploaded = true;
    running += slot;
    ++it;
  }
  buffer->Unlock();

  // The copy loop erased members without lowering the totals. Counting the survivors keeps later
  // size checks and spans right; the allocation itself does not shrink.
  if (droppedDead) {
    // Dead members past the uploaded span still count until an upload reaches them.
    size = 0;
    elementCount = 0;
    for (auto it = members.begin(); it != members.end();) {
      auto member = it->lock();
      if (!member) {
        it = members.erase(it);
        continue;
      }
      size += member->GetSize();
      elementCount += member->m_ElementCount;
      ++it;
    }
  }
}

// Direct3D 9 refuses to reset a device while default pool resources exist, so the block buffers
// are released first. The blocks and their sizes stay, and with the allocation at 0 the next
// update creates the buffers again.
template <class TBuffer, class TFormat, DWORD TTag, UINT TBlockElements>
void CBufferManager<TBuffer, TFormat, TTag, TBlockElements>::OnLostDevice() {
  using Traits = BufferKindTraits<TBuffer>;
  CRenderDevice *rd = CRenderDevice::Instance();
  for (const auto &block : m_Blocks) {
    Traits::Subtract(rd, block->allocated);
    block->allocated = 0;
    if (block->buffer) block->buffer->Release();
    block->buffer = nullptr;
    for (const auto &weak : block->members) {
      if (auto member = weak.lock()) {
        // The member held a plain copy of the pointer just released. Clearing it also makes the
        // next scan treat the member as not yet placed.
        member->m_Buffer = nullptr;
        member->m_Uploaded = false;
      }
    }
  }
}

// The member templates are defined in this source file, so other code can link only against the
// kinds instantiated here.
template class CBufferManager<IDirect3DVertexBuffer9 *, DWORD, 4294967295u, 5000>;
// Growth goes by 40000 elements here, which is 80000 bytes for 16-bit indices.
template class CBufferManager<IDirect3DIndexBuffer9 *, D3DFORMAT, 1000000u, 40000>;
