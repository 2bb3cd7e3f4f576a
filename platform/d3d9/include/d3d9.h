// Direct3D 9 interfaces: the Direct3D object, the device and its resources.
#pragma once

#include "windows.h"
#include "d3d9types.h"
#include "d3d9caps.h"

// Passed to Direct3DCreate9, so the runtime can tell which header version the caller was built
// with.
#define D3D_SDK_VERSION 32
// Adapters are numbered from 0 up to GetAdapterCount() - 1, and 0 is the primary one.
#define D3DADAPTER_DEFAULT 0
#define D3DENUM_WHQL_LEVEL 0x00000002u
#define D3DCURRENT_DISPLAY_MODE 0x00EFFFFFu

// Without this flag Direct3D 9 may switch the calling thread's x87 unit to single precision, which
// quietly changes the results of double arithmetic done there.
#define D3DCREATE_FPU_PRESERVE 0x00000002u
// Makes the device serialise its calls with a lock. Without it, the caller has to keep the device
// to one thread at a time.
#define D3DCREATE_MULTITHREADED 0x00000004u
// A pure device may refuse the Get calls for state it does not keep, so code using it has to
// remember what it set. It goes with hardware vertex processing.
#define D3DCREATE_PUREDEVICE 0x00000010u
// CreateDevice expects exactly one of the software, hardware and mixed vertex processing flags;
// the other flags are combined with it by OR.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040u
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080u
#define D3DCREATE_DISABLE_DRIVER_MANAGEMENT 0x00000100u
#define D3DCREATE_ADAPTERGROUP_DEVICE 0x00000200u
#define D3DCREATE_DISABLE_DRIVER_MANAGEMENT_EX 0x00000400u
// Asks the runtime to leave the focus window alone, so the program itself handles size, style and
// activation for full screen.
#define D3DCREATE_NOWINDOWCHANGES 0x00000800u

#define D3DSPD_IUNKNOWN 0x00000001u

// Only pointers to it appear below, so the incomplete type is enough for this header.
struct _RGNDATA;
typedef struct _RGNDATA RGNDATA;

// These are declarations; each identifier needs one definition in the program. QueryInterface and
// IDirect3DSurface9::GetContainer take them to select an interface.
extern const IID IID_IDirect3D9;
extern const IID IID_IDirect3DDevice9;
extern const IID IID_IDirect3DResource9;
extern const IID IID_IDirect3DBaseTexture9;
extern const IID IID_IDirect3DTexture9;
extern const IID IID_IDirect3DCubeTexture9;
extern const IID IID_IDirect3DSurface9;
extern const IID IID_IDirect3DVertexBuffer9;
extern const IID IID_IDirect3DIndexBuffer9;
extern const IID IID_IDirect3DVertexDeclaration9;
extern const IID IID_IDirect3DVertexShader9;
extern const IID IID_IDirect3DPixelShader9;
extern const IID IID_IDirect3DSwapChain9;

// The interfaces name each other, for example CreateDevice returns a device and GetDirect3D leads
// back, so the names must exist before the first definition.
struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DResource9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DSurface9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;
struct IDirect3DSwapChain9;

typedef IDirect3D9 *LPDIRECT3D9, *PDIRECT3D9;
typedef IDirect3DDevice9 *LPDIRECT3DDEVICE9, *PDIRECT3DDEVICE9;
typedef IDirect3DResource9 *LPDIRECT3DRESOURCE9, *PDIRECT3DRESOURCE9;
typedef IDirect3DBaseTexture9 *LPDIRECT3DBASETEXTURE9, *PDIRECT3DBASETEXTURE9;
typedef IDirect3DTexture9 *LPDIRECT3DTEXTURE9, *PDIRECT3DTEXTURE9;
typedef IDirect3DCubeTexture9 *LPDIRECT3DCUBETEXTURE9, *PDIRECT3DCUBETEXTURE9;
typedef IDirect3DSurface9 *LPDIRECT3DSURFACE9, *PDIRECT3DSURFACE9;
typedef IDirect3DVertexBuffer9 *LPDIRECT3DVERTEXBUFFER9, *PDIRECT3DVERTEXBUFFER9;
typedef IDirect3DIndexBuffer9 *LPDIRECT3DINDEXBUFFER9, *PDIRECT3DINDEXBUFFER9;
typedef IDirect3DVertexDeclaration9 *LPDIRECT3DVERTEXDECLARATION9, *PDIRECT3DVERTEXDECLARATION9;
typedef IDirect3DVertexShader9 *LPDIRECT3DVERTEXSHADER9, *PDIRECT3DVERTEXSHADER9;
typedef IDirect3DPixelShader9 *LPDIRECT3DPIXELSHADER9, *PDIRECT3DPIXELSHADER9;
typedef IDirect3DSwapChain9 *LPDIRECT3DSWAPCHAIN9, *PDIRECT3DSWAPCHAIN9;

// The starting point: it describes adapters and formats without a device, and CreateDevice leads
// on to the rest. In this and the other interfaces the order of declaration sets the order of the
// virtual table, so inserting or moving a method breaks callers and implementations that are not
// rebuilt with it.
struct IDirect3D9 : public IUnknown {
  STDMETHOD_(UINT, GetAdapterCount)() PURE;
  STDMETHOD(GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9 *pIdentifier) PURE;
  STDMETHOD_(UINT, GetAdapterModeCount)(UINT Adapter, D3DFORMAT Format) PURE;
  // Mode runs from 0 to GetAdapterModeCount() - 1 for the same adapter and format; a count taken
  // for another format does not apply.
  STDMETHOD(EnumAdapterModes)(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE *pMode) PURE;
  STDMETHOD(GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE *pMode) PURE;
  STDMETHOD(CheckDeviceType)(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                             BOOL bWindowed) PURE;
  // The answer holds for the combination of usage, resource type and format. A format that works
  // as a plain texture may still fail as a render target, so each use needs its own question.
  STDMETHOD(CheckDeviceFormat)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                               D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) PURE;
  // The quality passed on creation must be below the number returned here: with 4 levels, 0 to 3
  // are valid. The render target and its depth buffer must agree in sample type and quality.
  STDMETHOD(CheckDeviceMultiSampleType)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                        D3DMULTISAMPLE_TYPE MultiSampleType, DWORD *pQualityLevels) PURE;
  // Covers just the pairing of the two formats; whether each is usable by itself is a matter for
  // CheckDeviceFormat.
  STDMETHOD(CheckDepthStencilMatch)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) PURE;
  STDMETHOD(GetDeviceCaps)(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9 *pCaps) PURE;
  STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT Adapter) PURE;
  // The presentation parameters are read and written: a back buffer size, count or format left at
  // zero may come back filled in. The returned device carries a reference that the caller must
  // release.
  STDMETHOD(CreateDevice)(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                          D3DPRESENT_PARAMETERS *pPresentationParameters,
                          IDirect3DDevice9 **ppReturnedDeviceInterface) PURE;
};

// Returns null on failure, not an error code. On success the caller owns one reference.
IDirect3D9 *WINAPI Direct3DCreate9(UINT SDKVersion);

// Markers for graphics debuggers around a stretch of work. Begin returns the nesting level the event starts
// in, End the level it ends in (negative when no event is open).
int WINAPI D3DPERF_BeginEvent(D3DCOLOR col, LPCWSTR wszName);
int WINAPI D3DPERF_EndEvent();

// The device holds the current state and bindings, and a draw call uses whatever is set at that
// moment. It also creates the resources, and those in the default pool tie its users to the cycle
// of loss, release and Reset.
struct IDirect3DDevice9 : public IUnknown {
  // Tells the stages of a lost device apart: D3DERR_DEVICELOST means wait, D3DERR_DEVICENOTRESET
  // means that Reset can now be tried, and D3D_OK means drawing can go on.
  STDMETHOD(TestCooperativeLevel)() PURE;
  // An estimate for choosing texture sizes, not an exact count to allocate against.
  STDMETHOD_(UINT, GetAvailableTextureMem)() PURE;
  STDMETHOD(EvictManagedResources)() PURE;
  // Adds a reference to the returned object, as the other getters that return an interface do;
  // each needs a matching Release.
  STDMETHOD(GetDirect3D)(IDirect3D9 **ppD3D9) PURE;
  STDMETHOD(GetDeviceCaps)(D3DCAPS9 *pCaps) PURE;
  STDMETHOD(GetDisplayMode)(UINT iSwapChain, D3DDISPLAYMODE *pMode) PURE;
  STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS *pParameters) PURE;
  STDMETHOD(SetCursorProperties)(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9 *pCursorBitmap) PURE;
  STDMETHOD_(void, SetCursorPosition)(int X, int Y, DWORD Flags) PURE;
  STDMETHOD_(BOOL, ShowCursor)(BOOL bShow) PURE;
  STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS *pPresentationParameters,
                                       IDirect3DSwapChain9 **pSwapChain) PURE;
  // Index 0 is the swap chain made with the device; additional ones follow.
  STDMETHOD(GetSwapChain)(UINT iSwapChain, IDirect3DSwapChain9 **pSwapChain) PURE;
  STDMETHOD_(UINT, GetNumberOfSwapChains)() PURE;
  // Resources in D3DPOOL_DEFAULT, additional swap chains and references to the back buffer must be
  // released first, or the call fails. Managed resources survive, but render states and bindings
  // return to defaults and have to be set again.
  STDMETHOD(Reset)(D3DPRESENT_PARAMETERS *pPresentationParameters) PURE;
  // Belongs after EndScene, not inside a scene. Null arguments stand for the whole source, the
  // whole client area and the window of the presentation parameters. A lost device is commonly
  // noticed here, through D3DERR_DEVICELOST.
  STDMETHOD(Present)(const RECT *pSourceRect, const RECT *pDestRect, HWND hDestWindowOverride,
                     const RGNDATA *pDirtyRegion) PURE;
  STDMETHOD(GetBackBuffer)(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                           IDirect3DSurface9 **ppBackBuffer) PURE;
  STDMETHOD(GetRasterStatus)(UINT iSwapChain, D3DRASTER_STATUS *pRasterStatus) PURE;
  STDMETHOD_(void, SetGammaRamp)(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP *pRamp) PURE;
  STDMETHOD_(void, GetGammaRamp)(UINT iSwapChain, D3DGAMMARAMP *pRamp) PURE;
  // Levels of 0 asks for the full chain down to 1x1: a 256x64 texture gets 9 levels, since the
  // larger side decides. pSharedHandle is normally null.
  STDMETHOD(CreateTexture)(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                           IDirect3DTexture9 **ppTexture, HANDLE *pSharedHandle) PURE;
  // One edge length serves all six faces, which are square.
  STDMETHOD(CreateCubeTexture)(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                               IDirect3DCubeTexture9 **ppCubeTexture, HANDLE *pSharedHandle) PURE;
  // Length is in bytes, not vertices. An FVF of 0 makes a buffer whose layout comes from a vertex
  // declaration.
  STDMETHOD(CreateVertexBuffer)(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                IDirect3DVertexBuffer9 **ppVertexBuffer, HANDLE *pSharedHandle) PURE;
  // Format is D3DFMT_INDEX16 or D3DFMT_INDEX32, while Length stays in bytes: 300 16-bit indices
  // need 600.
  STDMETHOD(CreateIndexBuffer)(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                               IDirect3DIndexBuffer9 **ppIndexBuffer, HANDLE *pSharedHandle) PURE;
  STDMETHOD(CreateRenderTarget)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9 **ppSurface,
                                HANDLE *pSharedHandle) PURE;
  // With Discard set, the depth content may be lost once another depth surface is bound, so it
  // cannot be relied on after switching back.
  STDMETHOD(CreateDepthStencilSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9 **ppSurface,
                                       HANDLE *pSharedHandle) PURE;
  // Uploads from a system memory surface to one in the default pool. The formats must match and
  // nothing is scaled; StretchRect does that between default pool surfaces.
  STDMETHOD(UpdateSurface)(IDirect3DSurface9 *pSourceSurface, const RECT *pSourceRect,
                           IDirect3DSurface9 *pDestinationSurface, const POINT *pDestPoint) PURE;
  STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9 *pSourceTexture, IDirect3DBaseTexture9 *pDestinationTexture) PURE;
  // The way back from video memory: the destination must be a system memory surface of the same
  // size and format. It waits for the GPU to finish drawing, so calling it each frame is costly.
  STDMETHOD(GetRenderTargetData)(IDirect3DSurface9 *pRenderTarget, IDirect3DSurface9 *pDestSurface) PURE;
  STDMETHOD(GetFrontBufferData)(UINT iSwapChain, IDirect3DSurface9 *pDestSurface) PURE;
  STDMETHOD(StretchRect)(IDirect3DSurface9 *pSourceSurface, const RECT *pSourceRect, IDirect3DSurface9 *pDestSurface,
                         const RECT *pDestRect, D3DTEXTUREFILTERTYPE Filter) PURE;
  STDMETHOD(ColorFill)(IDirect3DSurface9 *pSurface, const RECT *pRect, D3DCOLOR color) PURE;
  STDMETHOD(CreateOffscreenPlainSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                         IDirect3DSurface9 **ppSurface, HANDLE *pSharedHandle) PURE;
  // Target 0 cannot be null, while higher indices accept null to unbind. Setting target 0 resets
  // the viewport to the whole surface, so SetViewport has to come afterwards.
  STDMETHOD(SetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9 *pRenderTarget) PURE;
  // The surface returned has an extra reference. If it is in the default pool and not released, a
  // later Reset fails.
  STDMETHOD(GetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9 **ppRenderTarget) PURE;
  // Null turns depth buffering off by leaving no surface bound.
  STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9 *pNewZStencil) PURE;
  STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9 **ppZStencilSurface) PURE;
  // Draw calls go between BeginScene and EndScene. The pairs do not nest, so a second BeginScene
  // before EndScene fails.
  STDMETHOD(BeginScene)() PURE;
  STDMETHOD(EndScene)() PURE;
  // A Count of 0 with null pRects clears the whole viewport, not the whole target. Asking for
  // depth or stencil with no matching surface bound makes the call fail.
  STDMETHOD(Clear)(DWORD Count, const D3DRECT *pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) PURE;
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX *pMatrix) PURE;
  STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX *pMatrix) PURE;
  // Puts the given matrix in front of the current one, so with row vectors it applies first.
  STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX *pMatrix) PURE;
  STDMETHOD(SetViewport)(const D3DVIEWPORT9 *pViewport) PURE;
  STDMETHOD(GetViewport)(D3DVIEWPORT9 *pViewport) PURE;
  STDMETHOD(SetMaterial)(const D3DMATERIAL9 *pMaterial) PURE;
  STDMETHOD(GetMaterial)(D3DMATERIAL9 *pMaterial) PURE;
  STDMETHOD(SetLight)(DWORD Index, const D3DLIGHT9 *pLight) PURE;
  STDMETHOD(GetLight)(DWORD Index, D3DLIGHT9 *pLight) PURE;
  STDMETHOD(LightEnable)(DWORD Index, BOOL Enable) PURE;
  STDMETHOD(GetLightEnable)(DWORD Index, BOOL *pEnable) PURE;
  // pPlane points to four floats a, b, c, d, and points with ax + by + cz + dw >= 0 are kept. The
  // plane takes effect once its bit is set in D3DRS_CLIPPLANEENABLE.
  STDMETHOD(SetClipPlane)(DWORD Index, const float *pPlane) PURE;
  STDMETHOD(GetClipPlane)(DWORD Index, float *pPlane) PURE;
  // States that are floats are passed as their bit pattern, not converted: 1.0f goes in as
  // 0x3F800000.
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) PURE;
  STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE State, DWORD *pValue) PURE;
  STDMETHOD(GetTexture)(DWORD Stage, IDirect3DBaseTexture9 **ppTexture) PURE;
  // The device keeps a reference while the texture is bound, so the caller's Release does not free
  // it until null or another texture is set.
  STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9 *pTexture) PURE;
  STDMETHOD(GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD *pValue) PURE;
  STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) PURE;
  STDMETHOD(GetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD *pValue) PURE;
  STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) PURE;
  STDMETHOD(ValidateDevice)(DWORD *pNumPasses) PURE;
  STDMETHOD(SetScissorRect)(const RECT *pRect) PURE;
  STDMETHOD(GetScissorRect)(RECT *pRect) PURE;
  // The count is in primitives, not vertices: 10 triangles read 30 vertices as a list and 12 as a
  // strip.
  STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) PURE;
  // BaseVertexIndex is added to each index, so index 5 with a base of 100 reads vertex 105.
  // MinVertexIndex and NumVertices describe the range before that addition.
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                  UINT NumVertices, UINT startIndex, UINT primCount) PURE;
  // Reads vertices straight from the caller's memory, which may be reused once the call returns.
  // Stream 0 is left unbound, so a later DrawPrimitive has to set its source again.
  STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void *pVertexStreamZeroData,
                             UINT VertexStreamZeroStride) PURE;
  // Besides stream 0, the index buffer binding is cleared as well.
  STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                    UINT PrimitiveCount, const void *pIndexData, D3DFORMAT IndexDataFormat,
                                    const void *pVertexStreamZeroData, UINT VertexStreamZeroStride) PURE;
  // The array carries no length; it must end with D3DDECL_END().
  STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9 *pVertexElements,
                                     IDirect3DVertexDeclaration9 **ppDecl) PURE;
  STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9 *pDecl) PURE;
  STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9 **ppDecl) PURE;
  // SetFVF and SetVertexDeclaration set the same thing, so the later call wins.
  STDMETHOD(SetFVF)(DWORD FVF) PURE;
  STDMETHOD(GetFVF)(DWORD *pFVF) PURE;
  // No size is passed: the shader's length is found from its end token, so a truncated buffer
  // would be read past its end.
  STDMETHOD(CreateVertexShader)(const DWORD *pFunction, IDirect3DVertexShader9 **ppShader) PURE;
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9 *pShader) PURE;
  STDMETHOD(GetVertexShader)(IDirect3DVertexShader9 **ppShader) PURE;
  // Counts are in registers of four floats: a start of 4 and a count of 4 read 16 floats and fill
  // c4 to c7.
  STDMETHOD(SetVertexShaderConstantF)(UINT StartRegister, const float *pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(GetVertexShaderConstantF)(UINT StartRegister, float *pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(SetVertexShaderConstantI)(UINT StartRegister, const int *pConstantData, UINT Vector4iCount) PURE;
  STDMETHOD(GetVertexShaderConstantI)(UINT StartRegister, int *pConstantData, UINT Vector4iCount) PURE;
  // Boolean registers hold one BOOL each, so here the count is the number of array elements,
  // without a factor of four.
  STDMETHOD(SetVertexShaderConstantB)(UINT StartRegister, const BOOL *pConstantData, UINT BoolCount) PURE;
  STDMETHOD(GetVertexShaderConstantB)(UINT StartRegister, BOOL *pConstantData, UINT BoolCount) PURE;
  // The stride should agree with the vertex layout in use, and null unbinds the stream. The device
  // holds a reference to a bound buffer.
  STDMETHOD(SetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9 *pStreamData, UINT OffsetInBytes,
                             UINT Stride) PURE;
  STDMETHOD(GetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9 **ppStreamData, UINT *pOffsetInBytes,
                             UINT *pStride) PURE;
  // Used for instancing: the geometry stream carries the instance count and the others the step.
  // The setting persists, so it has to go back to 1 before ordinary drawing.
  STDMETHOD(SetStreamSourceFreq)(UINT StreamNumber, UINT Setting) PURE;
  STDMETHOD(GetStreamSourceFreq)(UINT StreamNumber, UINT *pSetting) PURE;
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9 *pIndexData) PURE;
  STDMETHOD(GetIndices)(IDirect3DIndexBuffer9 **ppIndexData) PURE;
  STDMETHOD(CreatePixelShader)(const DWORD *pFunction, IDirect3DPixelShader9 **ppShader) PURE;
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9 *pShader) PURE;
  STDMETHOD(GetPixelShader)(IDirect3DPixelShader9 **ppShader) PURE;
  // Pixel shader constants are a separate set from the vertex shader's; a value both need must be
  // set twice.
  STDMETHOD(SetPixelShaderConstantF)(UINT StartRegister, const float *pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(GetPixelShaderConstantF)(UINT StartRegister, float *pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(SetPixelShaderConstantI)(UINT StartRegister, const int *pConstantData, UINT Vector4iCount) PURE;
  STDMETHOD(GetPixelShaderConstantI)(UINT StartRegister, int *pConstantData, UINT Vector4iCount) PURE;
  STDMETHOD(SetPixelShaderConstantB)(UINT StartRegister, const BOOL *pConstantData, UINT BoolCount) PURE;
  STDMETHOD(GetPixelShaderConstantB)(UINT StartRegister, BOOL *pConstantData, UINT BoolCount) PURE;
};

// Common base of textures, surfaces and buffers. Priority and PreLoad matter for managed
// resources, which the runtime moves in and out of video memory.
struct IDirect3DResource9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9 **ppDevice) PURE;
  STDMETHOD_(DWORD, SetPriority)(DWORD PriorityNew) PURE;
  STDMETHOD_(DWORD, GetPriority)() PURE;
  STDMETHOD_(void, PreLoad)() PURE;
  STDMETHOD_(D3DRESOURCETYPE, GetType)() PURE;
};

struct IDirect3DBaseTexture9 : public IDirect3DResource9 {
  // Limits the most detailed level used and returns the previous setting; it works on managed
  // textures.
  STDMETHOD_(DWORD, SetLOD)(DWORD LODNew) PURE;
  STDMETHOD_(DWORD, GetLOD)() PURE;
  STDMETHOD_(DWORD, GetLevelCount)() PURE;
  STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE FilterType) PURE;
  STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() PURE;
  STDMETHOD_(void, GenerateMipSubLevels)() PURE;
};

struct IDirect3DTexture9 : public IDirect3DBaseTexture9 {
  STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC *pDesc) PURE;
  // The surface is part of the texture, not a copy, so changes through either show in both. It
  // still needs its own Release.
  STDMETHOD(GetSurfaceLevel)(UINT Level, IDirect3DSurface9 **ppSurfaceLevel) PURE;
  // Rows are Pitch bytes apart, which may be more than the width times the pixel size, so step by
  // Pitch. A null pRect locks the whole level.
  STDMETHOD(LockRect)(UINT Level, D3DLOCKED_RECT *pLockedRect, const RECT *pRect, DWORD Flags) PURE;
  STDMETHOD(UnlockRect)(UINT Level) PURE;
  STDMETHOD(AddDirtyRect)(const RECT *pDirtyRect) PURE;
};

// Each face has its own chain of levels, so access takes a face as well as a level.
struct IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
  STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC *pDesc) PURE;
  STDMETHOD(GetCubeMapSurface)(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9 **ppCubeMapSurface) PURE;
  STDMETHOD(LockRect)(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT *pLockedRect, const RECT *pRect,
                      DWORD Flags) PURE;
  STDMETHOD(UnlockRect)(D3DCUBEMAP_FACES FaceType, UINT Level) PURE;
  STDMETHOD(AddDirtyRect)(D3DCUBEMAP_FACES FaceType, const RECT *pDirtyRect) PURE;
};

struct IDirect3DSurface9 : public IDirect3DResource9 {
  // Leads back to the owner: the texture for one of its levels, or the device for a surface made
  // alone.
  STDMETHOD(GetContainer)(REFIID riid, void **ppContainer) PURE;
  STDMETHOD(GetDesc)(D3DSURFACE_DESC *pDesc) PURE;
  STDMETHOD(LockRect)(D3DLOCKED_RECT *pLockedRect, const RECT *pRect, DWORD Flags) PURE;
  STDMETHOD(UnlockRect)() PURE;
};

struct IDirect3DVertexBuffer9 : public IDirect3DResource9 {
  // Offset 0 with size 0 locks the whole buffer. D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE are for
  // dynamic buffers; with the latter the caller promises not to touch data already used for
  // drawing.
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void **ppbData, DWORD Flags) PURE;
  STDMETHOD(Unlock)() PURE;
  STDMETHOD(GetDesc)(D3DVERTEXBUFFER_DESC *pDesc) PURE;
};

struct IDirect3DIndexBuffer9 : public IDirect3DResource9 {
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void **ppbData, DWORD Flags) PURE;
  STDMETHOD(Unlock)() PURE;
  STDMETHOD(GetDesc)(D3DINDEXBUFFER_DESC *pDesc) PURE;
};

struct IDirect3DVertexDeclaration9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9 **ppDevice) PURE;
  // A null pElement gives just the count, which includes the end marker, so a caller can size its
  // array before asking again.
  STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9 *pElement, UINT *pNumElements) PURE;
};

struct IDirect3DVertexShader9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9 **ppDevice) PURE;
  // Works in two calls: with null pData it reports the size in bytes, then it copies the code into
  // a buffer of that size.
  STDMETHOD(GetFunction)(void *pData, UINT *pSizeOfData) PURE;
};

struct IDirect3DPixelShader9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9 **ppDevice) PURE;
  STDMETHOD(GetFunction)(void *pData, UINT *pSizeOfData) PURE;
};

struct IDirect3DSwapChain9 : public IUnknown {
  // Shows this chain alone, which is how a program with several windows updates one at a time.
  STDMETHOD(Present)(const RECT *pSourceRect, const RECT *pDestRect, HWND hDestWindowOverride,
                     const RGNDATA *pDirtyRegion, DWORD dwFlags) PURE;
  STDMETHOD(GetFrontBufferData)(IDirect3DSurface9 *pDestSurface) PURE;
  STDMETHOD(GetBackBuffer)(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9 **ppBackBuffer) PURE;
  STDMETHOD(GetRasterStatus)(D3DRASTER_STATUS *pRasterStatus) PURE;
  STDMETHOD(GetDisplayMode)(D3DDISPLAYMODE *pMode) PURE;
  STDMETHOD(GetDevice)(IDirect3DDevice9 **ppDevice) PURE;
  STDMETHOD(GetPresentParameters)(D3DPRESENT_PARAMETERS *pPresentationParameters) PURE;
};
