// The process-wide wrapper of the Direct3D 9 device: a cache of render, texture-stage and sampler
// states with save levels, the cached transforms and user clip plane, the light slots, the device
// objects to notify before a reset, and counters of the video memory in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>

#include "Engine/Graphics/CameraFrame.h"

class CDeviceObject;
class LightManager;
class Object;

class CRenderDevice {
public:
  static constexpr int STAGE_COUNT = 8;
  static constexpr int STAGE_STATE_COUNT = 33;
  static constexpr int SAMPLER_STATE_COUNT = 14;
  static constexpr int RENDER_STATE_COUNT = 210;
  // Level 0 plus ten levels that PushStates opens.
  static constexpr int LEVEL_COUNT = 11;

  struct StageSave {
    DWORD stage;
    DWORD type;
    DWORD value;
  };
  struct RenderSave {
    DWORD state;
    DWORD value;
  };
  struct LightSlot {
    DWORD enabled;
    D3DLIGHT9 light;
  };

  static CRenderDevice *Instance();

  void SetDevice(IDirect3DDevice9 *device);

  void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);

  void PushStates();
  void PopStates();

  void SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX *matrix);
  D3DXMATRIX *GetTransformSlot(D3DTRANSFORMSTATETYPE type);

  bool UpdateClipPlane();

  void AddDeviceObject(CDeviceObject *object);
  void RemoveDeviceObject(CDeviceObject *object);

  bool ResetDevice(D3DPRESENT_PARAMETERS *presentParameters);

  HRESULT CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9 **texture);
  HRESULT CreateLogoTexture(D3DXIMAGE_INFO *info);
  HRESULT CreateTextureFromResource(const char *name, D3DXIMAGE_INFO *info, IDirect3DTexture9 **texture);

  static UINT GetTextureMemorySize(IDirect3DTexture9 *texture);
  static UINT GetCubeTextureMemorySize(IDirect3DCubeTexture9 *texture);
  static UINT GetBytesPerPixel(D3DFORMAT format);
  void SubtractVertexBufferMemory(UINT bytes);
  void SubtractIndexBufferMemory(UINT bytes);
  // Releases a loaded texture counted in the memory totals, takes its bytes off them and clears the pointer.
  void ReleaseCountedTexture(IDirect3DTexture9 *&texture);

  // Sets random states through the cache, reads them back from the device and logs every disagreement.
  void SelfTest();

  int GetCurrentLevel() const { return m_CurrentLevel; }

  IDirect3DDevice9 *m_Device = nullptr;

  DWORD m_TextureStageStates[STAGE_COUNT * STAGE_STATE_COUNT] = {};
  bool m_TextureStageRecorded[LEVEL_COUNT][STAGE_COUNT * STAGE_STATE_COUNT] = {};
  std::vector<StageSave> m_TextureStageSaves[LEVEL_COUNT];

  DWORD m_SamplerStates[STAGE_COUNT * SAMPLER_STATE_COUNT] = {};
  bool m_SamplerRecorded[LEVEL_COUNT][STAGE_COUNT * SAMPLER_STATE_COUNT] = {};
  std::vector<StageSave> m_SamplerSaves[LEVEL_COUNT];

  DWORD m_RenderStates[RENDER_STATE_COUNT] = {};
  bool m_RenderRecorded[LEVEL_COUNT][RENDER_STATE_COUNT] = {};
  std::vector<RenderSave> m_RenderSaves[LEVEL_COUNT];

  // Transforms, one slot per kind; every type without a slot of its own shares "other".
  D3DXMATRIX m_OtherTransform;
  D3DXMATRIX m_View;
  D3DXMATRIX m_World;
  D3DXMATRIX m_Projection;
  D3DXMATRIX m_World1;
  D3DXMATRIX m_World2;
  D3DXMATRIX m_World3;
  D3DXMATRIX m_TextureTransforms[8];

  // Video memory in use by the program, in bytes.
  int32_t m_TotalMemory = 0;
  int32_t m_VertexBufferMemory = 0;
  int32_t m_IndexBufferMemory = 0;
  int32_t m_LoadedTextureMemory = 0;
  int32_t m_CreatedTextureMemory = 0;

  LightSlot m_Lights[8] = {};
  int m_EnabledLightCount = 0;
  LightManager *m_LightManager = nullptr;

  // The camera applied last, as drawing reads it.
  CameraFrame m_Camera;
  // The scene object whose part is being drawn: the geometry sets it before each draw, materials name it in
  // their failure lines.
  Object *m_CurrentRenderObject = nullptr;

  std::vector<CDeviceObject *> m_DeviceObjects;

  // User clip plane 0 in clip space (shader drawing) and in world space (fixed function).
  float m_ClipPlane[4] = {0, 0, 0, 0};
  float m_WorldClipPlane[4] = {0, 0, 0, 0};
  bool m_ClipPlaneStale = true;
  bool m_WorldClipPlaneLoaded = true;

  IDirect3DTexture9 *m_LogoTexture = nullptr;

private:
  CRenderDevice();
  void LoadDefaultStates();

  int m_CurrentLevel = 0;
};

// State names as the self-test prints them; an unknown number gets an empty name from then on.
const std::string &GetTextureStageStateName(int state);
const std::string &GetRenderStateName(int state);
std::string IntToString(int value);
