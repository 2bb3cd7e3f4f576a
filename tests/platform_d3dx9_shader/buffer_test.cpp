/*
 * Checks the D3DX buffer object through its public interface: size, alignment, zeroed contents,
 * reference counting and interface queries, plus the numeric values of some D3DX error codes.
 */
#include "d3dx9core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(D3DXBuffer, CreateGivesZeroedAlignedMemoryOfTheAskedSize) {
  // Zero and the sizes on both sides of 16 are where rounding would go wrong; even an empty buffer
  // must return a non-null, aligned pointer.
  for (DWORD size : {0u, 1u, 15u, 16u, 17u, 4096u}) {
    LPD3DXBUFFER buffer = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(size, &buffer), S_OK) << size;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetBufferSize(), size);
    ASSERT_NE(buffer->GetBufferPointer(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->GetBufferPointer()) % 16, 0u);
    auto *bytes = static_cast<unsigned char *>(buffer->GetBufferPointer());
    for (DWORD i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << i;
    std::memset(bytes, 0xAB, size);  // the whole size is writable (ASan checks)
    EXPECT_EQ(buffer->Release(), 0u);
  }
}

TEST(D3DXBuffer, ReferenceCountingAndQueryInterface) {
  LPD3DXBUFFER buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(8, &buffer), S_OK);
  EXPECT_EQ(buffer->AddRef(), 2u);
  void *same = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_ID3DXBuffer, &same), S_OK);
  EXPECT_EQ(same, static_cast<void *>(buffer));
  void *unknown = nullptr;
  // A successful query adds a reference: creation, AddRef and two queries make 4, so the first
  // Release below returns 3.
  ASSERT_EQ(buffer->QueryInterface(IID_IUnknown, &unknown), S_OK);
  const IID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  void *none = reinterpret_cast<void *>(1);
  EXPECT_EQ(buffer->QueryInterface(other, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // Neither failed query may add a reference, or the countdown below would be off.
  EXPECT_EQ(buffer->QueryInterface(IID_ID3DXBuffer, nullptr), E_POINTER);
  EXPECT_EQ(buffer->Release(), 3u);
  EXPECT_EQ(buffer->Release(), 2u);
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST(D3DXBuffer, NullOutPointerIsRefused) { EXPECT_TRUE(FAILED(D3DXCreateBuffer(4, nullptr))); }

TEST(D3DXErrors, CodesHaveTheirDirect3DValues) {
  // HRESULT is signed, so the cast lets it compare with the unsigned literal.
  EXPECT_EQ(static_cast<DWORD>(D3DXERR_CANNOTMODIFYINDEXBUFFER), 0x88760B54u);
  EXPECT_EQ(static_cast<DWORD>(D3DXERR_INVALIDDATA), 0x88760B59u);
  EXPECT_EQ(static_cast<DWORD>(D3DXERR_CANNOTREMOVELASTITEM), 0x88760B5Cu);
}
