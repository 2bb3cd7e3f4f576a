// Reference counts as COM keeps them: what each call adds, what bindings keep alive, and which
// objects keep the device alive.
#include "DeviceFixture.h"

namespace fernmoor::d3d9::testing {
namespace {

// Reads reference counts around creating, fetching, binding and releasing objects. Counts on the
// device are compared with a baseline taken in the same test, because the fixture and live
// resources may hold references too. Two kinds of hold are kept apart: a reference the program
// owns shows in the count, while a binding keeps an object alive without showing. Some results are
// not asserted here but left to the leak checker when the device goes away.
class RefCountTest : public DeviceTest {
 protected:
  // Release returns the count that is left, so a matched AddRef and Release reads the count
  // without changing it. The object must still be alive, and adding first keeps the release from
  // destroying it.
  static ULONG Count(IUnknown *object) {
    object->AddRef();
    return object->Release();
  }
};

TEST_F(RefCountTest, CreatedObjectsStartAtOneAndGettersAddOne) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  EXPECT_EQ(Count(t), 1u);
  EXPECT_EQ(t->AddRef(), 2u);
  EXPECT_EQ(t->Release(), 1u);

  // A level's references are its texture's.
  IDirect3DSurface9 *level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(1, &level), D3D_OK);
  // The texture goes from 1 to 2 with the level surface and to 3 with the container pointer, then
  // back to 1 once both are released.
  EXPECT_EQ(Count(t), 2u);
  IDirect3DTexture9 *container = nullptr;
  ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void **>(&container)), D3D_OK);
  EXPECT_EQ(container, t);
  EXPECT_EQ(Count(t), 3u);
  container->Release();
  level->Release();
  EXPECT_EQ(Count(t), 1u);

  IDirect3DBaseTexture9 *base = nullptr;
  ASSERT_EQ(t->QueryInterface(IID_IDirect3DBaseTexture9, reinterpret_cast<void **>(&base)), D3D_OK);
  EXPECT_EQ(base, static_cast<IDirect3DBaseTexture9 *>(t));
  base->Release();
  // The non-null start value shows that a failed query clears the output pointer.
  IDirect3DSurface9 *notASurface = reinterpret_cast<IDirect3DSurface9 *>(1);
  EXPECT_EQ(t->QueryInterface(IID_IDirect3DSurface9, reinterpret_cast<void **>(&notASurface)), E_NOINTERFACE);
  EXPECT_EQ(notASurface, nullptr);

  IDirect3DDevice9 *owner = nullptr;
  // The texture is still alive and may hold the device itself, so the check is for a rise of one
  // and not for a fixed number.
  const ULONG before = Count(device);
  ASSERT_EQ(t->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device);
  EXPECT_EQ(Count(device), before + 1);
  owner->Release();
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(RefCountTest, ResourcesKeepTheDeviceAliveBindingsDoNot) {
  const ULONG alone = Count(device);
  IDirect3DVertexBuffer9 *vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  EXPECT_EQ(Count(device), alone + 1);
  ASSERT_EQ(device->SetStreamSource(0, vb, 0, 16), D3D_OK);
  EXPECT_EQ(Count(vb), 1u) << "binding does not show in the count";
  // The count reaches 0 but the stream binding still holds the buffer. From here vb serves only as
  // an address to compare with, until GetStreamSource hands out a new reference.
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(Count(device), alone) << "a buffer held only by a binding does not hold the device";
  // The binding kept the buffer: it can still be fetched and used.
  IDirect3DVertexBuffer9 *got = nullptr;
  UINT offset = 0, stride = 0;
  ASSERT_EQ(device->GetStreamSource(0, &got, &offset, &stride), D3D_OK);
  ASSERT_EQ(got, vb);
  // Fetching takes the buffer from 0 references back to 1, and with that it holds the device
  // again.
  EXPECT_EQ(Count(device), alone + 1);
  D3DVERTEXBUFFER_DESC desc{};
  EXPECT_EQ(got->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Size, 64u);
  got->Release();
  // Unbinding lets it go (ASan reports a leak otherwise).
  device->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(RefCountTest, ReleasingTheDeviceWithBoundObjectsFreesThem) {
  IDirect3DTexture9 *t = nullptr;
  IDirect3DSurface9 *rt = nullptr;
  IDirect3DVertexShader9 *vs = nullptr;
  // A version token and an end token are the shortest stream that makes a shader.
  const DWORD tokens[] = {D3DVS_VERSION(2, 0), D3DVS_END()};
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateVertexShader(tokens, &vs), D3D_OK);
  device->SetTexture(0, t);
  // The same texture sits on a pixel sampler and on a vertex sampler, so both bindings must let go
  // before it can be freed.
  device->SetTexture(D3DVERTEXTEXTURESAMPLER0, t);
  device->SetRenderTarget(1, rt);
  device->SetVertexShader(vs);
  // The releases come after the binding calls. The other way round, the objects would be destroyed
  // before anything else held them.
  t->Release();
  rt->Release();
  vs->Release();
  // TearDown releases the device, which must reach 0 and free all three (checked by LeakSanitizer).
}

TEST_F(RefCountTest, SwapChainsAndBackBuffersCountOnTheDevice) {
  const ULONG alone = Count(device);
  IDirect3DSwapChain9 *chain = nullptr;
  ASSERT_EQ(device->GetSwapChain(0, &chain), D3D_OK);
  EXPECT_EQ(Count(device), alone + 1);
  IDirect3DSurface9 *back = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // The chain adds one to the device and its back buffer adds another, which makes two above the
  // baseline.
  EXPECT_EQ(Count(device), alone + 2);
  IDirect3DSwapChain9 *container = nullptr;
  ASSERT_EQ(back->GetContainer(IID_IDirect3DSwapChain9, reinterpret_cast<void **>(&container)), D3D_OK);
  EXPECT_EQ(container, chain);
  container->Release();
  back->Release();
  chain->Release();
  EXPECT_EQ(Count(device), alone);

  // The automatic depth surface's container is the device.
  IDirect3DSurface9 *depth = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
  IDirect3DDevice9 *owner = nullptr;
  ASSERT_EQ(depth->GetContainer(IID_IDirect3DDevice9, reinterpret_cast<void **>(&owner)), D3D_OK);
  EXPECT_EQ(owner, device);
  owner->Release();
  depth->Release();

  IDirect3D9 *parent = nullptr;
  ASSERT_EQ(device->GetDirect3D(&parent), D3D_OK);
  EXPECT_EQ(parent, d3d);
  parent->Release();
}

TEST_F(RefCountTest, ReplacingTheAutomaticDepthSurfaceWithoutHoldingItFreesIt) {
  IDirect3DSurface9 *other = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(320, 240, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &other, nullptr),
            D3D_OK);
  // The test never fetched the automatic surface, so this call drops the hold that kept it alive.
  ASSERT_EQ(device->SetDepthStencilSurface(other), D3D_OK);
  other->Release();
  IDirect3DSurface9 *got = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&got), D3D_OK);
  D3DSURFACE_DESC desc{};
  got->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  got->Release();
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  // The pointer still has the address of the released surface, so the null check below shows that
  // the failed getter overwrote it.
  EXPECT_EQ(device->GetDepthStencilSurface(&got), D3DERR_NOTFOUND);
  EXPECT_EQ(got, nullptr);
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
