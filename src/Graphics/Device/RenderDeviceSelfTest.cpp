// A check of the state cache against the device: random states set through the cache and read back.
#include <cstdlib>
#include <cstring>
#include <map>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

namespace {

struct NamedState {
  int state;
  const char *name;
};

// The numbers are D3DTSS_ values with gaps, such as 12 to 21, so SelfTest draws a position in the
// table rather than a state number.
constexpr NamedState kStageStates[] = {
    {1, "ColorOp"}, {2, "ColorArg1"}, {3, "ColorArg2"}, {4, "AlphaOp"}, {5, "AlphaArg1"}, {6, "AlphaArg2"},
    {7, "BumpEnvMat00"}, {8, "BumpEnvMat01"}, {9, "BumpEnvMat10"}, {10, "BumpEnvMat11"}, {11, "TexCoordIndex"},
    {22, "BumpEnvLScale"}, {23, "BumpEnvLOffset"}, {24, "TextureTransformFlags"}, {26, "ColorArg0"},
    {27, "AlphaArg0"}, {28, "ResultArg"},
};

// Each state listed must be below RENDER_STATE_COUNT, since SelfTest indexes m_RenderStates with
// it unchecked. The order is free, as the names go into a map.
constexpr NamedState kRenderStates[] = {
    {7, "ZEnable"}, {8, "FillMode"}, {9, "ShadeMode"}, {14, "ZWriteEnable"}, {15, "AlphaTestEnable"},
    {16, "LastPixel"}, {19, "SrcBlend"}, {20, "DestBlend"}, {22, "CullMode"}, {23, "ZFunc"}, {24, "AlphaRef"},
    {25, "AlphaFunc"}, {26, "DitherEnable"}, {27, "AlphaBlendEnable"}, {28, "FogEnable"}, {29, "SpecularEnable"},
    {34, "FogColor"}, {35, "FogTableMode"}, {36, "FogStart"}, {37, "FogEnd"}, {38, "FogDensity"},
    {195, "DepthBias"}, {48, "RangeFogEnable"}, {52, "StencilEnable"}, {53, "StencilFail"}, {54, "StencilZFail"},
    {55, "StencilPass"}, {56, "StencilFunc"}, {57, "StencilRef"}, {58, "StencilMask"}, {59, "StencilWriteMask"},
    {60, "TextureFactor"}, {128, "Wrap0"}, {129, "Wrap1"}, {130, "Wrap2"}, {131, "Wrap3"}, {132, "Wrap4"},
    {133, "Wrap5"}, {134, "Wrap6"}, {135, "Wrap7"}, {136, "Clipping"}, {137, "Lighting"}, {139, "Ambient"},
    {140, "FogVertexMode"}, {141, "ColorVertex"}, {142, "LocalViewer"}, {143, "NormalizeNormals"},
    {145, "DiffuseMaterialSource"}, {146, "SpecularMaterialSource"}, {147, "AmbientMaterialSource"},
    {148, "EmissiveMaterialSource"}, {151, "VertexBlend"}, {152, "ClipPlaneEnable"}, {154, "PointSize"},
    {155, "PointSizeMin"}, {156, "PointSpriteEnable"}, {157, "PointScaleEnable"}, {158, "PointScaleA"},
    {159, "PointScaleB"}, {160, "PointScaleC"}, {161, "MultiSampleAntialias"}, {162, "MultiSampleMask"},
    {163, "PatchEdgeStyle"}, {165, "DebugMonitorToken"}, {166, "PointSizeMax"}, {167, "IndexedVertexBlendEnable"},
    {168, "ColorWriteEnable"}, {170, "TweenFactor"}, {171, "BlendOp"},
};

std::map<int, std::string> &StageNames() {
  static std::map<int, std::string> names = [] {
    std::map<int, std::string> m;
    for (const auto &s : kStageStates) m[s.state] = s.name;
    return m;
  }();
  return names;
}

std::map<int, std::string> &RenderNames() {
  static std::map<int, std::string> names = [] {
    std::map<int, std::string> m;
    for (const auto &s : kRenderStates) m[s.state] = s.name;
    return m;
  }();
  return names;
}

// Copies the bits rather than converting the number: 0.5f gives 0x3F000000. memcpy avoids reading
// a float through a DWORD pointer, which the language does not allow.
DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Draws from a range chosen per state, as a device may refuse or alter a value outside it and the
// read-back would then differ. The caller's floatValue is used only for the bump-mapping states.
DWORD StageValue(int state, DWORD floatValue) {
  switch (state) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
      // rand() % 24 is 0 to 23, so the result runs from 1 to 24; D3DTOP_ values begin at 1.
      return static_cast<DWORD>(std::rand() % 24 + 1);
    case D3DTSS_BUMPENVMAT00:
    case D3DTSS_BUMPENVMAT01:
    case D3DTSS_BUMPENVMAT10:
    case D3DTSS_BUMPENVMAT11:
    case D3DTSS_BUMPENVLSCALE:
    case D3DTSS_BUMPENVLOFFSET:
      return floatValue;
    case D3DTSS_TEXCOORDINDEX:
      return static_cast<DWORD>(std::rand() % 8);
    default:  // the argument states, ResultArg, TextureTransformFlags
      return static_cast<DWORD>(std::rand() % 5);
  }
}

DWORD RenderValue(int state, DWORD floatValue) {
  switch (state) {
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
    case D3DRS_CULLMODE:
      return static_cast<DWORD>(std::rand() % 3 + 1);
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
      return static_cast<DWORD>(std::rand() % 13 + 1);
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
      return static_cast<DWORD>(std::rand() % 8 + 1);
    case D3DRS_ALPHAREF:
    case D3DRS_FOGCOLOR:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_AMBIENT:
    case D3DRS_CLIPPLANEENABLE:
    case D3DRS_MULTISAMPLEMASK: {
      // Two draws fill the two halves: 1 and then 2 give 0x00010002. With a RAND_MAX of 32767,
      // bits 15 and 31 stay clear. Separate statements fix which draw lands in which half.
      const DWORD high = static_cast<DWORD>(std::rand()) << 16;
      return high | static_cast<DWORD>(std::rand());
    }
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_TWEENFACTOR:
      return floatValue;
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      return static_cast<DWORD>(std::rand() % 3);
    case D3DRS_VERTEXBLEND:
      // Half of the draws give 255 or 256, D3DVBF_TWEENING and D3DVBF_0WEIGHTS; the other half
      // give 0 to 3, the plain weight counts.
      if (std::rand() % 2 == 0) return static_cast<DWORD>(255 + std::rand() % 2);
      return static_cast<DWORD>(std::rand() % 4);
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
      return static_cast<DWORD>(std::rand() % 4);
    case D3DRS_BLENDOP:
      return static_cast<DWORD>(std::rand() % 5 + 1);
    case D3DRS_DEPTHBIAS:
      return static_cast<DWORD>(std::rand() % 17);
    case D3DRS_WRAP0:
    case D3DRS_WRAP1:
    case D3DRS_WRAP2:
    case D3DRS_WRAP3:
    case D3DRS_WRAP4:
    case D3DRS_WRAP5:
    case D3DRS_WRAP6:
    case D3DRS_WRAP7:
      // This is also the default value, so unless other code has set a wrap state, the step sends
      // nothing and only compares cache and device.
      return 0;
    default:  // the on/off states
      return static_cast<DWORD>(std::rand() % 2);
  }
}

}  // namespace

// operator[] adds an empty name for a state not in the table, so an unknown number is no error,
// and the reference stays valid because map entries do not move.
const std::string &GetTextureStageStateName(int state) { return StageNames()[state]; }
const std::string &GetRenderStateName(int state) { return RenderNames()[state]; }

std::string IntToString(int value) {
  // The longest result, -2147483648, takes 12 characters with its terminator. A DWORD such as
  // 0xFFFFFFFF, cast to int by the caller, prints as -1.
  char text[16];
  std::snprintf(text, sizeof text, "%i", value);
  return text;
}

// Makes five million random sets through the cached setters and compares cache and device after
// each one, opening and closing save levels between passes. Mismatches are logged and the run goes
// on. A device created as pure does not answer these queries, so it cannot be tested this way. The
// states of the running device are changed.
void CRenderDevice::SelfTest() {
  if (!m_Device) return;
  constexpr int kPasses = 1000;
  constexpr int kSteps = 5000;
  // Together with levels already open at the start, this must stay within LEVEL_COUNT - 1, or a
  // refused PushStates would still be counted in open.
  constexpr int kMaxOpenLevels = 9;
  constexpr int kStageStateCount = sizeof(kStageStates) / sizeof(kStageStates[0]);
  constexpr int kRenderStateCount = sizeof(kRenderStates) / sizeof(kRenderStates[0]);
  int open = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int step = 0; step < kSteps; ++step) {
      const bool stageStep = (std::rand() & 1) != 0;
      if (stageStep) {
        const DWORD stage = static_cast<DWORD>(std::rand() % 4);
        const int state = kStageStates[std::rand() % kStageStateCount].state;
        // With a RAND_MAX of 32767 this is a float from 0 to 1. It is drawn even when the state
        // does not use it.
        const DWORD floatValue = FloatBits(static_cast<float>(std::rand()) * (1.0f / 32767.0f));
        const DWORD value = StageValue(state, floatValue);
        const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(state);
        SetTextureStageState(stage, type, value);
        DWORD deviceValue = 0;
        m_Device->GetTextureStageState(stage, type, &deviceValue);
        const DWORD cached = m_TextureStageStates[stage * STAGE_STATE_COUNT + static_cast<DWORD>(state)];
        // When the new value differs from the cache, the setter has just written the device; when
        // they are equal it skipped the call, and that is where an older disagreement shows.
        if (deviceValue != cached)
          CLog::Print("Error: TextureStageState values not equal(Stage: %u; State: %s; ManagerValue: %s; DeviceValue: %s)\n",
                      stage, GetTextureStageStateName(state).c_str(), IntToString(static_cast<int>(cached)).c_str(),
                      IntToString(static_cast<int>(deviceValue)).c_str());
      } else {
        const int state = kRenderStates[std::rand() % kRenderStateCount].state;
        const DWORD floatValue = FloatBits(static_cast<float>(std::rand()) * (1.0f / 32767.0f));
        const DWORD value = RenderValue(state, floatValue);
        const auto type = static_cast<D3DRENDERSTATETYPE>(state);
        SetRenderState(type, value);
        DWORD deviceValue = 0;
        m_Device->GetRenderState(type, &deviceValue);
        const DWORD cached = m_RenderStates[state];
        if (deviceValue != cached)
          CLog::Print("Error: RenderState values not equal(State: %s; ManagerValue: %s; DeviceValue: %s)\n",
                      GetRenderStateName(state).c_str(), IntToString(static_cast<int>(cached)).c_str(),
                      IntToString(static_cast<int>(deviceValue)).c_str());
      }
    }
    // About one pass in ten touches the levels, choosing evenly between push and pop, so a level
    // usually covers many thousands of steps.
    if (std::rand() % 10 == 0) {
      if ((std::rand() & 1) != 0) {
        if (open < kMaxOpenLevels) {
          PushStates();
          ++open;
        }
      } else if (open > 0) {
        // There is no check right here; restored values are compared when later steps happen to
        // pick those states.
        PopStates();
        --open;
      }
    }
  }
}
