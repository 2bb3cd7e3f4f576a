// The device front end: keeps every state and resource, checks each call as Direct3D 9 does and
// hands what reaches the hardware to the back end.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "DeviceStateAccess.h"
#include "Direct3D9.h"
#include "RenderBackend.h"

namespace fernmoor::d3d9 {

// Keeps the full state of one Direct3D 9 device and implements the device interface over a back
// end reached through IRenderBackend. Draws and clears check their arguments against m_state and
// m_caps, then hand m_state whole to the back end, so it works from the state as it stands at that
// call. Two flags steer this path: draws need an open scene, and on a lost device a valid draw or
// clear succeeds without reaching the back end. Resources and swap chains are tracked by raw
// pointer, so their lifetime and the device's must be kept in step.
class CDevice9 final : public IDirect3DDevice9, public CObject {
 public:
  // Takes the presentation parameters by const reference, so unlike Reset, which gets a writable
  // pointer, nothing can be written back to the caller through this argument.
  CDevice9(CDirect3D9 *d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
           const std::vector<D3DPRESENT_PARAMETERS> &params);
  // Members are destroyed only after this body has run, in reverse order of declaration. The
  // tracking sets therefore go before m_implicitChains, m_state and m_backend, and whatever still
  // calls Unregister or UnregisterSwapChain has to be let go inside the body.
  ~CDevice9() override;
  FERNMOOR_D3D9_IUNKNOWN

  HRESULT TestCooperativeLevel() override;
  // The interface answers in 32 bits while m_videoBytes counts in 64, so an amount of 4 GiB or
  // more cannot be returned as it is.
  UINT GetAvailableTextureMem() override;
  HRESULT EvictManagedResources() override;
  HRESULT GetDirect3D(IDirect3D9 **d3d) override;
  HRESULT GetDeviceCaps(D3DCAPS9 *caps) override;
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE *mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *params) override;
  HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9 *cursorBitmap) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *params, IDirect3DSwapChain9 **swapChain) override;
  HRESULT GetSwapChain(UINT swapChain, IDirect3DSwapChain9 **result) override;
  UINT GetNumberOfSwapChains() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS *params) override;
  HRESULT Present(const RECT *sourceRect, const RECT *destRect, HWND destWindowOverride,
                  const RGNDATA *dirtyRegion) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9 **surface) override;
  HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS *status) override;
  void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP *ramp) override;
  void GetGammaRamp(UINT swapChain, D3DGAMMARAMP *ramp) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9 **texture, HANDLE *sharedHandle) override;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture9 **texture, HANDLE *sharedHandle) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **buffer,
                             HANDLE *sharedHandle) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9 **buffer, HANDLE *sharedHandle) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                             DWORD quality, BOOL lockable, IDirect3DSurface9 **surface,
                             HANDLE *sharedHandle) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9 **surface,
                                    HANDLE *sharedHandle) override;
  HRESULT UpdateSurface(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest,
                        const POINT *destPoint) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest) override;
  HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9 *dest) override;
  HRESULT StretchRect(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest,
                      const RECT *destRect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9 **surface, HANDLE *sharedHandle) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9 **surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9 *surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9 **surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9 *viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9 *viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9 *material) override;
  HRESULT GetMaterial(D3DMATERIAL9 *material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9 *light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9 *light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL *enable) override;
  HRESULT SetClipPlane(DWORD index, const float *plane) override;
  HRESULT GetClipPlane(DWORD index, float *plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9 **texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT ValidateDevice(DWORD *passes) override;
  HRESULT SetScissorRect(const RECT *rect) override;
  HRESULT GetScissorRect(RECT *rect) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                 const void *indices, D3DFORMAT indexFormat, const void *vertices,
                                 UINT stride) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **decl) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9 **decl) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD *fvf) override;
  HRESULT CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **shader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9 *shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9 **shader) override;
  HRESULT SetVertexShaderConstantF(UINT start, const float *data, UINT count) override;
  HRESULT GetVertexShaderConstantF(UINT start, float *data, UINT count) override;
  HRESULT SetVertexShaderConstantI(UINT start, const int *data, UINT count) override;
  HRESULT GetVertexShaderConstantI(UINT start, int *data, UINT count) override;
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count) override;
  HRESULT GetVertexShaderConstantB(UINT start, BOOL *data, UINT count) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9 **buffer, UINT *offset, UINT *stride) override;
  HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
  HRESULT GetStreamSourceFreq(UINT stream, UINT *setting) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9 *indices) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9 **indices) override;
  HRESULT CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9 *shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9 **shader) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float *data, UINT count) override;
  HRESULT GetPixelShaderConstantF(UINT start, float *data, UINT count) override;
  HRESULT SetPixelShaderConstantI(UINT start, const int *data, UINT count) override;
  HRESULT GetPixelShaderConstantI(UINT start, int *data, UINT count) override;
  HRESULT SetPixelShaderConstantB(UINT start, const BOOL *data, UINT count) override;
  HRESULT GetPixelShaderConstantB(UINT start, BOOL *data, UINT count) override;

  // Used by resources, swap chains and the test hooks.
  IRenderBackend &Backend() { return *m_backend; }
  // Returns a reference into the device, as do Caps and State, so it must not be kept beyond the
  // device's life.
  const AdapterDesc &Adapter() const { return m_adapter; }
  // These are the same caps that the draw checks use, so a limit read here is the one a draw is
  // measured against.
  const D3DCAPS9 &Caps() const { return m_caps; }
  // A live, read-only view and not a snapshot: later state calls show through a reference that was
  // taken earlier. Code that needs the old values must copy them.
  const DeviceState &State() const { return m_state; }
  // The device tracks the resource by address and does not own it. A resource must be unregistered
  // before its memory goes, or m_resources would be left with a dangling pointer.
  void Register(CResourceBase *resource);
  void Unregister(CResourceBase *resource);
  // The same rule holds for chains in m_additionalChains, which are raw pointers. The chains in
  // m_implicitChains differ: the device owns those through unique_ptr.
  void RegisterSwapChain(CSwapChain9 *chain);
  void UnregisterSwapChain(CSwapChain9 *chain);
  // True for Lost and for NotReset alike, so draws and clears stay away from the back end until
  // the state is Ok again, not merely until the first phase of the loss is over.
  bool IsLost() const { return m_lost != LossState::Ok; }
  // The chain comes by reference, so the caller must have resolved and checked it already. There
  // is no parameter for the window override or dirty region that Present receives.
  HRESULT PresentChain(CSwapChain9 &chain, const RECT *sourceRect, const RECT *destRect, DWORD flags);
  HRESULT FrontBufferData(CSwapChain9 &chain, IDirect3DSurface9 *dest);
  void Lose(UINT lostAnswers);
  // Replaces the count and does not add to it: 3 followed by 1 leaves 1, and 0 clears it.
  void SetPresentBusy(UINT answers) { m_presentBusy = answers; }
  // Each call uses up a number: the first returns 0 and leaves 1 for the next. Call it once per
  // chain and store the result, since asking again gives a different id.
  UINT NextSwapChainId() { return m_nextChainId++; }
  HWND FocusWindow() const { return m_focusWindow; }
  // Returned by value, so the caller's copy does not follow later cursor changes.
  DeviceCursor Cursor() const;

 private:
  // IsLost compares against Ok alone, so a further value added here would count as lost without
  // any other change.
  enum class LossState { Ok, Lost, NotReset };

  void SetDefaultStates();
  void BuildSwapChains(const std::vector<D3DPRESENT_PARAMETERS> &params);
  void ReleaseSwapChains();
  void UnbindAll();
  // Passes on which state changed but not its new value. A back end that looks the value up during
  // the call sees the right one only if m_state was updated first. The index defaults to 0 for
  // kinds that have just one slot.
  void Send(StateKind kind, DWORD index = 0) { m_backend->StateSent(kind, index); }
  HRESULT CheckTexturePool(D3DPOOL pool, DWORD usage, DWORD allowedUsage) const;
  // The size is 64 bits wide because a surface can exceed 32: 32768 x 32768 pixels of 4 bytes are
  // exactly 2^32 bytes, which a UINT would hold as 0. Callers must widen before they multiply, not
  // after.
  HRESULT ReserveVideoMemory(UINT64 bytes);
  bool SupportsTextureFormat(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) const;
  // Must come first in a draw, as it also supplies the count that later checks use. On failure
  // *vertexCount is left untouched, so callers start it at 0 and return at once.
  HRESULT CheckDrawState(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT *vertexCount) const;
  // firstVertex is signed and 64 bits wide because an indexed draw may have a negative base
  // vertex, and the sum with its lowest index must neither wrap nor lose its sign.
  HRESULT CheckStreams(INT64 firstVertex, UINT vertexCount) const;
  void ReleaseUserDrawBindings(bool indices);
  // levels and usage are passed by pointer and can be rewritten, so the caller should read them
  // after the call. success is a second HRESULT beside the returned one, which leaves room for a
  // success code other than D3D_OK.
  HRESULT ResolveLevels(UINT width, UINT height, D3DPOOL pool, const FormatInfo &info, DWORD mipCap, UINT *levels,
                        DWORD *usage, HRESULT *success) const;
  // T appears in no parameter and must be named at the call, while Shader is deduced from the out
  // pointer. The body is not in this header, so these templates can be used only where their
  // definition is visible.
  template <class T, class Shader>
  HRESULT CreateShader(const DWORD *function, Shader **shader, bool pixel);
  // T is deduced from both table and data, so the two must have the same element type. A float
  // table with int data does not compile.
  template <class T>
  HRESULT SetConstants(T *table, UINT registers, UINT width, UINT start, const T *data, UINT count, StateKind kind);
  template <class T>
  HRESULT GetConstants(const T *table, UINT registers, UINT width, UINT start, T *data, UINT count) const;
  // Takes a reference, so a caller that holds a target which may be null must test it first.
  void ResetViewportTo(const CSurface9 &target);
  // Makes the display's cursor the device's picture while it is shown, the system's otherwise.
  void ApplyCursor();

  // This pointer, the adapter index, type, window and behavior flags have no initialiser here, so
  // the constructor must set them before anything reads them.
  CDirect3D9 *m_d3d;
  UINT m_adapterIndex;
  AdapterDesc m_adapter;
  // Draws and ValidateDevice take their limits from this copy, so changing a field changes which
  // calls are accepted.
  D3DCAPS9 m_caps;
  D3DDEVTYPE m_type;
  HWND m_focusWindow;
  DWORD m_behavior;
  // Declared ahead of the state and the chains so that it outlives them: whatever they release
  // during member destruction can still reach a back end.
  std::unique_ptr<IRenderBackend> m_backend;
  DeviceState m_state;
  std::vector<D3DPRESENT_PARAMETERS> m_params;
  std::vector<std::unique_ptr<CSwapChain9>> m_implicitChains;
  std::unordered_set<CSwapChain9 *> m_additionalChains;
  std::unordered_set<CResourceBase *> m_resources;
  // A plain pointer, unlike the smart pointers of m_implicitChains: its destruction releases
  // nothing, so any reference held through it has to be given up explicitly.
  CSurface9 *m_autoDepthStencil = nullptr;
  UINT64 m_videoBytes = 0;
  UINT m_nextChainId = 0;
  // Starts false, so a draw before the first BeginScene fails. Clear does not look at this flag
  // and works outside a scene.
  bool m_inScene = false;
  LossState m_lost = LossState::Ok;
  UINT m_lostAnswers = 0;
  UINT m_presentBusy = 0;
  BOOL m_cursorShown = FALSE;
  DeviceCursor m_cursor;
  // Kept as void*, so this header needs no SDL types. Destroying the member frees nothing; the
  // cursor must be freed through SDL, and before a new one overwrites the pointer.
  void *m_sdlCursor = nullptr;  // SDL_Cursor made from m_cursor
  bool m_destroying = false;
};

// The device behind an interface made by this stand-in.
CDevice9 *DeviceOf(IDirect3DDevice9 *device);
// The counterpart of DeviceOf for surfaces. The concrete type behind the interface must be
// CSurface9 for the result to be usable.
CSurface9 *SurfaceOf(IDirect3DSurface9 *surface);

}  // namespace fernmoor::d3d9
