/*
 * Checks how pooled device buffers are laid out, uploaded, repacked and rebuilt. A test asks the
 * shared pool for slots, fills their memory through Lock, then calls Update on one slot, which
 * creates or refreshes the device buffer of the whole block that slot belongs to. Offsets, flags
 * and device bytes are compared afterwards. Slot pointers decide membership: once a test resets
 * one, a later Update closes the gap it left.
 */
#include <cstring>

#include "DeviceFixture.h"
#include "Engine/Graphics/BufferManager.h"

namespace {

// Position takes 16 bytes, colour 4 and one texture coordinate pair 8; the vertex slot sizes below
// are multiples of this 28.
constexpr DWORD kFvf28 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 28 bytes
constexpr DWORD kStatic = D3DUSAGE_WRITEONLY;

// The bytes of a device vertex buffer at an offset.
std::vector<BYTE> ReadBack(IDirect3DVertexBuffer9 *buffer, UINT offset, UINT size) {
  // The vector starts zeroed, so a failed lock yields zeros. Expecting nonzero bytes is what lets
  // a test tell that apart from a real read.
  std::vector<BYTE> bytes(size);
  void *data = nullptr;
  if (SUCCEEDED(buffer->Lock(offset, size, &data, D3DLOCK_READONLY))) {
    std::memcpy(bytes.data(), data, size);
    buffer->Unlock();
  }
  return bytes;
}

void Fill(const ManagedVertexBufferPtr &buffer, BYTE value) {
  // Only the slot's own memory is written here; the device buffer changes at the next Update. The
  // slot must not be empty, because Lock gives null for one of size zero.
  BYTE *data = buffer->Lock(true);
  std::memset(data, value, buffer->GetSize());
}

}  // namespace

class BufferPool : public DeviceTest {
protected:
  CVertexBufferManager *m_Pool = CVertexBufferManager::Instance();
};

TEST_F(BufferPool, FirstBlockGetsOneStepMoreThanAnExactMultiple) {
  auto slot = m_Pool->CreateBuffer(28 * 5000, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "Test");
  EXPECT_EQ(slot->GetElementSize(), 28u);
  EXPECT_EQ(slot->GetElementCount(), 5000u);
  EXPECT_EQ(slot->GetBuffer(), nullptr);
  // The counter lives in the shared render device, so only its change is compared.
  const int32_t before = m_RD->m_VertexBufferMemory;
  slot->Update();
  ASSERT_NE(slot->GetBuffer(), nullptr);
  // 5000 vertices of 28 bytes are 140000, already a full step, yet the block grows to two steps: 2
  // * 140000 = 280000.
  EXPECT_EQ(slot->GetBlock()->allocated, 280000u);
  EXPECT_EQ(m_RD->m_VertexBufferMemory - before, 280000);
  EXPECT_TRUE(slot->IsUploaded());
}

TEST_F(BufferPool, EqualRequestsShareABlockAndUploadOnlyWhatChanged) {
  auto a = m_Pool->CreateBuffer(280, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "A");
  auto b = m_Pool->CreateBuffer(560, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "B");
  ASSERT_EQ(a->GetBlock(), b->GetBlock());
  Fill(a, 0x11);
  Fill(b, 0x22);
  b->Update();  // one upload places both
  EXPECT_EQ(a->GetOffset(), 0u);
  EXPECT_EQ(b->GetOffset(), 280u);
  EXPECT_TRUE(a->IsUploaded());

  // Only the second changed: the first keeps its offset and its bytes.
  Fill(b, 0x33);
  EXPECT_TRUE(a->IsUploaded());
  b->Update();
  EXPECT_EQ(a->GetOffset(), 0u);
  EXPECT_EQ(ReadBack(a->GetBuffer(), 0, 4), (std::vector<BYTE>{0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(ReadBack(b->GetBuffer(), 280, 2), (std::vector<BYTE>{0x33, 0x33}));

  // The fifth argument asks for a block of its own, although format, usage and pool all match
  // those of a.
  auto separate = m_Pool->CreateBuffer(28, kFvf28, kStatic, D3DPOOL_DEFAULT, true, "Own");
  EXPECT_NE(separate->GetBlock(), a->GetBlock());
  auto otherUsage = m_Pool->CreateBuffer(28, kFvf28, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "D");
  EXPECT_NE(otherUsage->GetBlock(), a->GetBlock());
}

TEST_F(BufferPool, UsedSizeCopiesOnlyTheUsedBytes) {
  auto a = m_Pool->CreateBuffer(56, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "A");
  Fill(a, 0x44);
  a->Update();
  BYTE *data = a->Lock(true);
  std::memset(data, 0x55, 56);
  // All 56 bytes were rewritten, but only the first 28 count as used: byte 27 arrives as 0x55,
  // while byte 28 keeps 0x44 from the first upload.
  a->SetUsedSize(28);
  a->Update();
  EXPECT_EQ(a->GetSize(), 56u);
  const auto bytes = ReadBack(a->GetBuffer(), a->GetOffset(), 56);
  EXPECT_EQ(bytes[27], 0x55);
  EXPECT_EQ(bytes[28], 0x44);
}

TEST_F(BufferPool, ADeadSlotIsDroppedAndTheRestRepacked) {
  auto a = m_Pool->CreateBuffer(28, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "A");
  auto b = m_Pool->CreateBuffer(56, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "B");
  auto c = m_Pool->CreateBuffer(84, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "C");
  auto block = a->GetBlock();
  Fill(a, 1);
  Fill(b, 2);
  Fill(c, 3);
  c->Update();
  EXPECT_EQ(c->GetOffset(), 84u);
  // The offsets were 0, 28 and 84. With b gone, c moves down to 28 and the block shrinks to 28 +
  // 84 = 112 bytes, which is 4 vertices.
  b.reset();
  Fill(c, 4);
  c->Update();
  EXPECT_EQ(a->GetOffset(), 0u);
  EXPECT_EQ(c->GetOffset(), 28u);
  EXPECT_EQ(block->size, 112u);
  EXPECT_EQ(block->elementCount, 4u);
  EXPECT_EQ(block->members.size(), 2u);
  // Offset 28 held b's value 2 before, so a 4 here shows that c's bytes moved along with its
  // offset.
  EXPECT_EQ(ReadBack(c->GetBuffer(), 28, 1)[0], 4);
}

TEST_F(BufferPool, DeviceLossDropsEveryBufferAndTheNextUpdateRebuildsTheBlock) {
  auto a = m_Pool->CreateBuffer(28, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "A");
  auto b = m_Pool->CreateBuffer(28, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "B");
  Fill(a, 7);
  Fill(b, 8);
  a->Update();
  // Direct3D 9 refuses a reset while default-pool resources exist, so the blocks must give up
  // their buffers first.
  ASSERT_TRUE(m_RD->ResetDevice(&m_Params));
  for (const auto &block : m_Pool->GetBlocks()) {
    EXPECT_EQ(block->allocated, 0u);
    EXPECT_EQ(block->buffer, nullptr);
  }
  EXPECT_EQ(a->GetBuffer(), nullptr);
  EXPECT_FALSE(b->IsUploaded());
  a->Update();
  ASSERT_NE(b->GetBuffer(), nullptr);
  EXPECT_TRUE(b->IsUploaded());
  // Nothing refilled b after the reset; the 8 comes back from the slot's own memory.
  EXPECT_EQ(ReadBack(b->GetBuffer(), b->GetOffset(), 1)[0], 8);
}

TEST_F(BufferPool, WithoutStreamOffsetsEveryRequestIsSeparate) {
  auto adapter = fernmoor::d3d9::StandardAdapter();
  // Without this capability a stream cannot start at a nonzero byte offset, so slots cannot share
  // one vertex buffer. The index pool is expected to separate its slots as well.
  adapter.caps.DevCaps2 &= ~static_cast<DWORD>(D3DDEVCAPS2_STREAMOFFSET);
  CreateDevice(adapter);
  auto a = m_Pool->CreateBuffer(28, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "A");
  auto b = m_Pool->CreateBuffer(28, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "B");
  EXPECT_TRUE(a->IsSeparate());
  EXPECT_NE(a->GetBlock(), b->GetBlock());
  auto i1 = CIndexBufferManager::Instance()->CreateBuffer(12, D3DFMT_INDEX16, kStatic, D3DPOOL_MANAGED, false, "I");
  auto i2 = CIndexBufferManager::Instance()->CreateBuffer(12, D3DFMT_INDEX16, kStatic, D3DPOOL_MANAGED, false, "I");
  EXPECT_NE(i1->GetBlock(), i2->GetBlock());
}

TEST_F(BufferPool, IndexPoolUsesTheDefaultPoolAndItsElementSize) {
  auto i16 = CIndexBufferManager::Instance()->CreateBuffer(12, D3DFMT_INDEX16, kStatic, D3DPOOL_MANAGED, true, "I");
  auto i32 = CIndexBufferManager::Instance()->CreateBuffer(24, D3DFMT_INDEX32, kStatic, D3DPOOL_MANAGED, true, "I");
  EXPECT_EQ(i16->GetElementSize(), 2u);
  EXPECT_EQ(i32->GetElementSize(), 4u);
  // The request named the managed pool, but the block is placed in the default one.
  EXPECT_EQ(i16->GetBlock()->pool, D3DPOOL_DEFAULT);
  i16->Update();
  EXPECT_EQ(i16->GetBlock()->allocated, 80000u);  // 40000 indices of 2 bytes
}

TEST_F(BufferPool, CreationFailureIsLoggedAndRetried) {
  // Only the render device loses its pointer; the fixture still owns the device and hands it back
  // below.
  m_RD->SetDevice(nullptr);
  auto a = m_Pool->CreateBuffer(28, kFvf28, kStatic, D3DPOOL_DEFAULT, false, "A");
  a->Update();
  EXPECT_EQ(a->GetBuffer(), nullptr);
  EXPECT_NE(LogText().find("FAILED to create buffer: CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned long,"
                           "4294967295,5000>::TBufferInfo::UpdateManagedBuffers (E_FAIL)"),
            std::string::npos);
  m_RD->SetDevice(m_Device);
  // The failed attempt must not mark the slot as done: this second Update, with no refill, has to
  // create the buffer.
  a->Update();
  EXPECT_NE(a->GetBuffer(), nullptr);
}

TEST_F(BufferPool, EmptySlotHasNoStorage) {
  auto a = m_Pool->CreateBuffer(0, kFvf28, kStatic, D3DPOOL_DEFAULT, true, "Empty");
  EXPECT_EQ(a->Lock(true), nullptr);
}
