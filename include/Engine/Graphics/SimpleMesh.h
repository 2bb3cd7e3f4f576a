// Immediate coloured geometry: vertices and 32-bit indices collected in system memory during a frame and
// drawn with one indexed call from a pair of dynamic buffers that only grow. The owner sets the states.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <d3d9.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/RenderDevice.h"

struct ColoredVertex {
  float x, y, z;
  D3DCOLOR colour;
};

struct ColoredScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

template <class TVertex, DWORD TFvf, D3DPRIMITIVETYPE TPrimitive, UINT TIndicesPerPrimitive>
class SimpleMesh {
public:
  using Vertex = TVertex;
  static constexpr DWORD FVF = TFvf;
  static constexpr D3DPRIMITIVETYPE PRIMITIVE = TPrimitive;
  static constexpr UINT INDICES_PER_PRIMITIVE = TIndicesPerPrimitive;
  static constexpr DWORD USAGE = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

  int AddVertex(const TVertex &vertex) {
    m_Vertices.push_back(vertex);
    return static_cast<int>(m_Vertices.size()) - 1;
  }
  void PushVertex(const TVertex &vertex) { m_Vertices.push_back(vertex); }
  void AddIndex(std::uint32_t index) { m_Indices.push_back(index); }
  void Clear() {
    m_Vertices.clear();
    m_Indices.clear();
  }
  std::size_t GetVertexCount() const { return m_Vertices.size(); }
  std::size_t GetIndexCount() const { return m_Indices.size(); }

  // Grows a buffer to 1.2 times the count when it holds fewer. A capacity is only taken together with
  // the buffer that has it: a request that cannot be met leaves the old buffer and capacity.
  void EnsureCapacity(std::size_t vertexCount, std::size_t indexCount) {
    if (!m_RenderDevice) m_RenderDevice = CRenderDevice::Instance();
    if (static_cast<std::size_t>(m_VertexCapacity) < vertexCount) {
      Grow(m_VertexBuffer, m_VertexCapacity, vertexCount, sizeof(TVertex), [](UINT bytes) {
        return CVertexBufferManager::Instance()->CreateBuffer(bytes, TFvf, USAGE, D3DPOOL_DEFAULT, true, "SimpleMesh");
      });
    }
    if (static_cast<std::size_t>(m_IndexCapacity) < indexCount) {
      // Index buffers may share a block with others of their kind.
      Grow(m_IndexBuffer, m_IndexCapacity, indexCount, sizeof(std::uint32_t), [](UINT bytes) {
        return CIndexBufferManager::Instance()->CreateBuffer(bytes, D3DFMT_INDEX32, USAGE, D3DPOOL_DEFAULT, false,
                                                             "SimpleMesh");
      });
    }
  }

  // Copies both arrays into the buffers' system-memory copies (uploaded before the next use).
  void Upload() {
    if (m_Vertices.empty() || m_Indices.empty()) return;
    EnsureCapacity(m_Vertices.size(), m_Indices.size());
    Copy(m_VertexBuffer, m_VertexCapacity, m_Vertices);
    Copy(m_IndexBuffer, m_IndexCapacity, m_Indices);
  }

  void Draw() {
    if (m_Vertices.empty() || m_Indices.empty()) return;
    // Taken at every draw: a device made again after a loss must not be drawn through the old pointer.
    m_Device = CRenderDevice::Instance()->m_Device;
    Upload();
    // Without buffers big enough (none could be made) there is nothing safe to draw from.
    if (!m_Device || !Holds(m_VertexCapacity, m_Vertices.size()) || !Holds(m_IndexCapacity, m_Indices.size())) {
      return;
    }
    m_VertexBuffer->Update();
    if (!m_VertexBuffer->GetBuffer()) return;
    m_Device->SetStreamSource(0, m_VertexBuffer->GetBuffer(), m_VertexBuffer->GetOffset(), sizeof(TVertex));
    m_IndexBuffer->Update();
    if (!m_IndexBuffer->GetBuffer()) return;
    m_Device->SetIndices(m_IndexBuffer->GetBuffer());
    m_Device->SetVertexShader(nullptr);
    m_Device->SetFVF(TFvf);
    m_Device->DrawIndexedPrimitive(TPrimitive, 0, 0, static_cast<UINT>(m_Vertices.size()),
                                   m_IndexBuffer->GetOffset() / m_IndexBuffer->GetElementSize(),
                                   static_cast<UINT>(m_Indices.size() / TIndicesPerPrimitive));
  }

  std::vector<TVertex> m_Vertices;
  std::vector<std::uint32_t> m_Indices;
  IDirect3DDevice9 *m_Device = nullptr;
  ManagedVertexBufferPtr m_VertexBuffer;
  ManagedIndexBufferPtr m_IndexBuffer;
  CRenderDevice *m_RenderDevice = nullptr;
  std::int32_t m_VertexCapacity = 0;
  std::int32_t m_IndexCapacity = 0;

private:
  static bool Holds(std::int32_t capacity, std::size_t count) { return static_cast<std::size_t>(capacity) >= count; }

  template <class TPtr, class TCreate>
  static void Grow(TPtr &buffer, std::int32_t &capacity, std::size_t count, std::size_t elementSize,
                   TCreate create) {
    const double wanted = static_cast<double>(static_cast<float>(count) * 1.2f);
    if (wanted > std::numeric_limits<std::int32_t>::max() ||
        wanted * static_cast<double>(elementSize) > std::numeric_limits<UINT>::max()) {
      return;
    }
    const auto grown = static_cast<std::int32_t>(wanted);
    TPtr created;
    try {
      created = create(static_cast<UINT>(grown * elementSize));
    } catch (const std::bad_alloc &) {
      return;
    }
    if (!created) return;
    buffer = std::move(created);
    capacity = grown;
  }

  template <class TPtr, class TElement>
  static void Copy(const TPtr &buffer, std::int32_t capacity, const std::vector<TElement> &elements) {
    if (!buffer || !Holds(capacity, elements.size())) return;
    if (BYTE *data = buffer->Lock(true)) {
      const auto bytes = static_cast<UINT>(elements.size() * sizeof(TElement));
      std::memcpy(data, elements.data(), bytes);
      buffer->SetUsedSize(bytes);
    }
  }
};

using WorldLineMesh = SimpleMesh<ColoredVertex, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_LINELIST, 2>;
using ScreenLineMesh = SimpleMesh<ColoredScreenVertex, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_LINELIST, 2>;
using TriangleMesh = SimpleMesh<ColoredVertex, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, 3>;
