/*
 * Dumps the current Direct3D 9 device state as readable text and BMP files, and turns state
 * numbers and values into names. WriteAll drives the dump: it creates the folder, then fills it
 * with the states, matrices, textures, material and shader pointers. Two static lists describe the
 * render and texture stage states; they decide both which states are written and how a raw DWORD
 * is shown. The writers query the device row by row, except for the matrices, which come from the
 * render device's own fields. Sampler and transform names use separate lookups at the end.
 */
#include "Engine/Graphics/DeviceStateDump.h"

#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/LogFile.h"

namespace {
using Words = std::map<std::uint32_t, const char *>;

// One row of a state list. A row with form 'w' must have a word table, because ValueText follows
// the pointer without a check; the other forms leave it null.
struct StateInfo {
  std::uint32_t state;
  const char *name;
  const Words *words;  // null: by form
  char form;           // 'b' boolean, 'h' hexadecimal, 'f' float, 'w' words
};

// The format must consume exactly one unsigned 32-bit value. Output beyond 63 characters would be
// cut.
std::string Printf(const char *format, std::uint32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Direct3D hands float states back as raw bits, so they are copied, not converted: 0x3F800000
// prints as "1.000000". Even the largest float needs only 46 characters in this format, so the
// buffer is big enough.
std::string FloatText(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  char text[64];
  std::snprintf(text, sizeof text, "%f", double(f));
  return text;
}

// The keys in these tables are the numeric values of the Direct3D 9 enumerations. They must match
// exactly, since the lookup uses the whole value and a missing key yields empty text.
const Words kFill{{1, "Point"}, {2, "WireFrame"}, {3, "Solid"}};
const Words kShade{{1, "Flat"}, {2, "Gouraud"}, {3, "Phong"}};
const Words kBlend{{1, "Zero"},         {2, "One"},           {3, "SrcColor"},     {4, "InvSrcColor"},
                   {5, "SrcAlpha"},     {6, "InvSrcAlpha"},   {7, "DestAlpha"},    {8, "InvDestAlpha"},
                   {9, "DestColor"},    {10, "InvDestColor"}, {11, "SrcAlphaSat"}, {12, "BothSrcAlpha"},
                   {13, "BothInvSrcAlpha"}};
const Words kCull{{1, "None"}, {2, "Front"}, {3, "Back"}};
const Words kCompare{{1, "Never"},   {2, "Less"},     {3, "Equal"},        {4, "LessEqual"},
                     {5, "Greater"}, {6, "NotEqual"}, {7, "GreaterEqual"}, {8, "Always"}};
const Words kFog{{0, "None"}, {1, "Exp"}, {2, "Exp2"}, {3, "Linear"}};
const Words kStencil{{1, "Keep"},    {2, "Zero"},   {3, "Replace"}, {4, "IncrSat"},
                     {5, "DecrSat"}, {6, "Invert"}, {7, "Incr"},    {8, "Decr"}};
const Words kMaterialSource{{0, "Material"}, {1, "Diffuse"}, {2, "Specular"}};
// The jump from 3 to 255 and 256 follows the Direct3D values, which is where a map serves better
// than an array indexed by value.
const Words kVertexBlend{{0, "Disable"}, {1, "1Weights"}, {2, "2Weights"}, {3, "3Weights"}, {255, "Tweening"}, {256, "0Weights"}};
const Words kPatchEdge{{0, "Discrete"}, {1, "Continuous"}};
const Words kBlendOp{{1, "Add"}, {2, "Subtract"}, {3, "RevSubtract"}, {4, "Min"}, {5, "Max"}};
const Words kOperation{{1, "Disable"}, {2, "SelectArg1"}, {3, "SelectArg2"}, {4, "Modulate"}, {5, "Modulate2x"},
                       {6, "Modulate4x"}, {7, "Add"}, {8, "AddSigned"}, {9, "AddSigned2x"}, {10, "Subtract"},
                       {11, "AddSmooth"}, {12, "BlendDiffuseAlpha"}, {13, "BlendTextureAlpha"},
                       {14, "BlendFactorAlpha"}, {15, "BlendTextureAlphaPM"}, {16, "BlendCurrentAlpha"},
                       {17, "Premodulate"}, {18, "ModulateAlpha_AddColor"}, {19, "ModulateColor_AddAlpha"},
                       {20, "ModulateInvAlpha_AddColor"}, {21, "ModulateInvColor_AddAlpha"}, {22, "BumpenvMap"},
                       {23, "BumpenvMapLuminance"}, {24, "DotProduct3"}, {25, "MultiplyAdd"}, {26, "Lerp"}};
const Words kArgument{{0, "Diffuse"}, {1, "Current"}, {2, "Texture"}, {3, "TFactor"}, {4, "Specular"},
                      {5, "Temp"}, {15, "SelectMask"}, {16, "Complement"}, {32, "AlphaReplicate"}};
const Words kTransformFlags{{0, "Disable"}, {1, "Count1"}, {2, "Count2"}, {3, "Count3"}, {4, "Count4"}, {256, "Projected"}};

// The row order is the line order of RenderStates.txt, so DepthBias (195) is written between
// FogDensity and RangeFogEnable. To add a state to the dump, add a row here with its Direct3D
// number and a form that suits its value. The list is built on first use and never changes
// afterwards, which keeps the row pointers from Find valid.
const std::vector<StateInfo> &RenderStates() {
  static const std::vector<StateInfo> list{
      {7, "ZEnable", nullptr, 'b'}, {8, "FillMode", &kFill, 'w'}, {9, "ShadeMode", &kShade, 'w'},
      {14, "ZWriteEnable", nullptr, 'b'}, {15, "AlphaTestEnable", nullptr, 'b'}, {16, "LastPixel", nullptr, 'b'},
      {19, "SrcBlend", &kBlend, 'w'}, {20, "DestBlend", &kBlend, 'w'}, {22, "CullMode", &kCull, 'w'},
      {23, "ZFunc", &kCompare, 'w'}, {24, "AlphaRef", nullptr, 'h'}, {25, "AlphaFunc", &kCompare, 'w'},
      {26, "DitherEnable", nullptr, 'b'}, {27, "AlphaBlendEnable", nullptr, 'b'}, {28, "FogEnable", nullptr, 'b'},
      {29, "SpecularEnable", nullptr, 'b'}, {34, "FogColor", nullptr, 'h'}, {35, "FogTableMode", &kFog, 'w'},
      {36, "FogStart", nullptr, 'f'}, {37, "FogEnd", nullptr, 'f'}, {38, "FogDensity", nullptr, 'f'},
      {195, "DepthBias", nullptr, 'h'}, {48, "RangeFogEnable", nullptr, 'b'}, {52, "StencilEnable", nullptr, 'b'},
      {53, "StencilFail", &kStencil, 'w'}, {54, "StencilZFail", &kStencil, 'w'}, {55, "StencilPass", &kStencil, 'w'},
      {56, "StencilFunc", &kCompare, 'w'}, {57, "StencilRef", nullptr, 'h'}, {58, "StencilMask", nullptr, 'h'},
      {59, "StencilWriteMask", nullptr, 'h'}, {60, "TextureFactor", nullptr, 'h'}, {128, "Wrap0", nullptr, 'h'},
      {129, "Wrap1", nullptr, 'h'}, {130, "Wrap2", nullptr, 'h'}, {131, "Wrap3", nullptr, 'h'},
      {132, "Wrap4", nullptr, 'h'}, {133, "Wrap5", nullptr, 'h'}, {134, "Wrap6", nullptr, 'h'},
      {135, "Wrap7", nullptr, 'h'}, {136, "Clipping", nullptr, 'b'}, {137, "Lighting", nullptr, 'b'},
      {139, "Ambient", nullptr, 'h'}, {140, "FogVertexMode", &kFog, 'w'}, {141, "ColorVertex", nullptr, 'b'},
      {142, "LocalViewer", nullptr, 'b'}, {143, "NormalizeNormals", nullptr, 'b'},
      {145, "DiffuseMaterialSource", &kMaterialSource, 'w'}, {146, "SpecularMaterialSource", &kMaterialSource, 'w'},
      {147, "AmbientMaterialSource", &kMaterialSource, 'w'}, {148, "EmissiveMaterialSource", &kMaterialSource, 'w'},
      {151, "VertexBlend", &kVertexBlend, 'w'}, {152, "ClipPlaneEnable", nullptr, 'b'},
      {154, "PointSize", nullptr, 'f'}, {155, "PointSizeMin", nullptr, 'f'}, {156, "PointSpriteEnable", nullptr, 'b'},
      {157, "PointScaleEnable", nullptr, 'b'}, {158, "PointScaleA", nullptr, 'f'}, {159, "PointScaleB", nullptr, 'f'},
      {160, "PointScaleC", nullptr, 'f'}, {161, "MultisampleAntialias", nullptr, 'b'},
      {162, "MustisampleMask", nullptr, 'h'}, {163, "PatchEdgeStyle", &kPatchEdge, 'w'},
      {165, "DebugMonitorToken", nullptr, 'b'}, {166, "PointSizeMax", nullptr, 'f'},
      {167, "IndexedVertexBlendEnable", nullptr, 'b'}, {168, "ColorWriteEnable", nullptr, 'b'},
      {170, "TweenFactor", nullptr, 'f'}, {171, "BlendOp", &kBlendOp, 'w'}};
  return list;
}

// Same scheme as RenderStates, for the states kept per texture stage. The numbers overlap with
// render state numbers (7 is BumpenvMat00 here and ZEnable there), so a number means something
// only together with its list.
const std::vector<StateInfo> &StageStates() {
  static const std::vector<StateInfo> list{
      {1, "ColorOp", &kOperation, 'w'},      {2, "ColorArg1", &kArgument, 'w'},     {3, "ColorArg2", &kArgument, 'w'},
      {4, "AlphaOp", &kOperation, 'w'},      {5, "AlphaArg1", &kArgument, 'w'},     {6, "AlphaArg2", &kArgument, 'w'},
      {7, "BumpenvMat00", nullptr, 'f'},     {8, "BumpenvMat01", nullptr, 'f'},     {9, "BumpenvMat10", nullptr, 'f'},
      {10, "BumpenvMat11", nullptr, 'f'},    {11, "TexcoordIndex", nullptr, 'h'},   {22, "BumpenvScale", nullptr, 'f'},
      {23, "BumpenvLoffSet", nullptr, 'f'},  {24, "TextureTransformFlags", &kTransformFlags, 'w'},
      {26, "ColorArg0", &kArgument, 'w'},    {27, "AlphaArg0", &kArgument, 'w'},    {28, "ResultArg", &kArgument, 'w'}};
  return list;
}

// Returns a pointer into the list, not a copy, so the list must outlive it; both callers' lists
// are static. Null means the state has no row.
const StateInfo *Find(const std::vector<StateInfo> &list, std::uint32_t state) {
  for (const StateInfo &info : list)
    if (info.state == state) return &info;
  return nullptr;
}

// Shows a raw value in the form its row asks for. As a SrcBlend, 5 gives "SrcAlpha", while 14 has
// no word and gives an empty string. For a state without a row, the text carries the state number
// and not the value.
std::string ValueText(const std::vector<StateInfo> &list, std::uint32_t state, std::uint32_t value) {
  const StateInfo *info = Find(list, state);
  if (!info) return Printf("Undefined: %u", state);
  switch (info->form) {
  case 'b':
    // Any non-zero value counts as true, not just 1.
    return value ? "True" : "False";
  case 'h':
    return Printf("0x%08x", value);
  case 'f':
    return FloatText(value);
  default: {
    auto found = info->words->find(value);
    return found == info->words->end() ? std::string() : std::string(found->second);
  }
  }
}

// May return null; the callers here check for that before they use it.
IDirect3DDevice9 *Device() { return CRenderDevice::Instance()->m_Device; }

// Closes the file when the scope ends, early returns included. Don't copy one: both copies would
// close the same file.
struct FileCloser {
  std::FILE *file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

// Saves the surface as a BMP and releases it.
void SaveSurface(IDirect3DSurface9 *surface, const std::string &path) {
  if (!surface) return;
  // A path over 1023 characters is skipped, but the surface is still released below, because the
  // caller has handed over its reference.
  if (path.size() <= 1023) D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr);
  surface->Release();
}
}  // namespace

namespace DeviceStateDump {

std::string FolderName(const std::string &objectName, unsigned mesh, unsigned pass) {
  std::string safe = objectName;
  // Makes the object name usable as a single folder name. Slashes would add path levels, a null
  // character would end the path early, and a leading dot could form "." or "..". For example,
  // "a/b" with mesh 3 and pass 0 gives "a_b_Mesh03_Pass00", and "..\x" starts as "_._x".
  for (std::size_t i = 0; i < safe.size(); ++i)
    if (safe[i] == '/' || safe[i] == '\\' || safe[i] == '\0' || (i == 0 && safe[i] == '.')) safe[i] = '_';
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "_Mesh%02u_Pass%02u", mesh, pass);
  return safe + suffix;
}

// Gives "ZEnable" for 7; a number without a row comes back as "Undefined: " and the number.
std::string RenderStateName(std::uint32_t state) {
  const StateInfo *info = Find(RenderStates(), state);
  return info ? info->name : Printf("Undefined: %u", state);
}
std::string RenderStateValueText(std::uint32_t state, std::uint32_t value) {
  return ValueText(RenderStates(), state, value);
}
std::string TextureStageStateName(std::uint32_t state) {
  const StateInfo *info = Find(StageStates(), state);
  return info ? info->name : Printf("Undefined: %u", state);
}
std::string TextureStageStateValueText(std::uint32_t state, std::uint32_t value) {
  return ValueText(StageStates(), state, value);
}

// Replaces an existing file. If the file can't be opened, nothing is written and the caller isn't
// told.
void WriteRenderStates(const std::string &path) {
  FileCloser f{std::fopen(path.c_str(), "w")};
  if (!f.file) return;
  for (const StateInfo &info : RenderStates()) {
    // Reset for each row, so that without a device the line shows the text for 0 and not a value
    // left from the row before.
    DWORD value = 0;
    if (Device()) Device()->GetRenderState(D3DRENDERSTATETYPE(info.state), &value);
    std::fprintf(f.file, "%s = %s\n", info.name, RenderStateValueText(info.state, value).c_str());
  }
}

// Writes a "Stage: n" heading for stages 0 to 7, each followed by its states indented with a tab,
// in the order of the StageStates list.
void WriteTextureStageStates(const std::string &path) {
  FileCloser f{std::fopen(path.c_str(), "w")};
  if (!f.file) return;
  for (unsigned stage = 0; stage < 8; ++stage) {
    std::fprintf(f.file, "Stage: %u\n", stage);
    for (const StateInfo &info : StageStates()) {
      DWORD value = 0;
      if (Device()) Device()->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(info.state), &value);
      std::fprintf(f.file, "\t%s = %s\n", info.name, TextureStageStateValueText(info.state, value).c_str());
    }
  }
}

// Needs an open file and leaves it open, so several matrices can go into one file. The sixteen
// floats lie row by row from _11, so row 3, column 0 is m[12], which is _41, the x translation of
// a row-vector matrix.
void WriteMatrix(std::FILE *file, const D3DXMATRIX &matrix) {
  const float *m = &matrix._11;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) std::fprintf(file, "%f ", double(m[row * 4 + column]));
    std::fprintf(file, "\n");
  }
}

void WriteMatrices(const std::string &path) {
  FileCloser f{std::fopen(path.c_str(), "w")};
  if (!f.file) return;
  // These are the matrices the render device object holds, not values queried from Direct3D, so
  // this works without a device pointer.
  CRenderDevice *rd = CRenderDevice::Instance();
  std::fprintf(f.file, "World:\n");
  WriteMatrix(f.file, rd->m_World);
  std::fprintf(f.file, "View:\n");
  WriteMatrix(f.file, rd->m_View);
  std::fprintf(f.file, "Projections:\n");
  WriteMatrix(f.file, rd->m_Projection);
  for (unsigned i = 0; i < 8; ++i) {
    std::fprintf(f.file, "Texture%02u:\n", i);
    WriteMatrix(f.file, rd->m_TextureTransforms[i]);
  }
}

// The folder must already exist; file names are appended to it. 2D and cube textures are saved
// with one BMP per mip level, and cube textures with one per face as well. Other texture types are
// only released.
void WriteTextures(const std::string &folder) {
  IDirect3DDevice9 *device = Device();
  if (!device) return;
  // The order must follow D3DCUBEMAP_FACES, where 0 is positive x and 5 is negative z, because the
  // face number serves as both index and enumeration value.
  static const char *const faces[] = {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"};
  for (DWORD stage = 0; stage < 8; ++stage) {
    IDirect3DBaseTexture9 *texture = nullptr;
    device->GetTexture(stage, &texture);
    // The walk ends at the first stage with no texture. Nothing is held at this point, so there is
    // nothing to release.
    if (!texture) return;
    D3DRESOURCETYPE type = texture->GetType();
    DWORD levels = texture->GetLevelCount();
    char name[96];
    if (type == D3DRTYPE_TEXTURE) {
      auto *t = static_cast<IDirect3DTexture9 *>(texture);
      for (DWORD level = 0; level < levels; ++level) {
        // Starts as null so that a failed GetSurfaceLevel passes null on, which SaveSurface
        // ignores.
        IDirect3DSurface9 *surface = nullptr;
        t->GetSurfaceLevel(level, &surface);
        std::snprintf(name, sizeof name, "/Texture_%u_%u.bmp", unsigned(stage), unsigned(level));
        SaveSurface(surface, folder + name);
      }
    } else if (type == D3DRTYPE_CUBETEXTURE) {
      auto *t = static_cast<IDirect3DCubeTexture9 *>(texture);
      for (DWORD level = 0; level < levels; ++level)
        for (int face = 0; face < 6; ++face) {
          IDirect3DSurface9 *surface = nullptr;
          t->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, &surface);
          // Stage 0, face 2, level 1 becomes "/Texture_0_PosY_1.bmp".
          std::snprintf(name, sizeof name, "/Texture_%u_%s_%u.bmp", unsigned(stage), faces[face], unsigned(level));
          SaveSurface(surface, folder + name);
        }
    }
    // GetTexture added a reference. Without this release, each dump would keep the texture alive
    // after its owner let go of it.
    texture->Release();
  }
}

// The folder comes first because the writers only create files. CreateDirectoryA makes just the
// last path level, so the parent must exist; a folder that is already there is reused and its
// files are overwritten. If the folder is missing after all, the opens fail and the text files are
// skipped.
void WriteAll(const std::string &folder) {
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteRenderStates(folder + "/RenderStates.txt");
  WriteTextureStageStates(folder + "/TextureStageStates.txt");
  WriteMatrices(folder + "/Matrices.txt");
  WriteTextures(folder);
  IDirect3DDevice9 *device = Device();
  // The file lives in the if statement, so it is closed before Shaders.txt is opened.
  if (FileCloser f{std::fopen((folder + "/Material.txt").c_str(), "w")}; f.file) {
    // Zeroed so that the file shows zeros when there is no device to ask.
    D3DMATERIAL9 m{};
    if (device) device->GetMaterial(&m);
    auto colour = [&f](const char *label, const D3DCOLORVALUE &c) {
      std::fprintf(f.file, "%s: R:%f G:%f B:%f A:%f\n", label, double(c.r), double(c.g), double(c.b), double(c.a));
    };
    colour("Ambient", m.Ambient);
    colour("Diffuse", m.Diffuse);
    colour("Emissive", m.Emissive);
    colour("Specular", m.Specular);
    std::fprintf(f.file, "Power: %f\n", double(m.Power));
  }
  if (FileCloser f{std::fopen((folder + "/Shaders.txt").c_str(), "w")}; f.file) {
    // Both stay null when there is no device or no shader is bound. The printed pointers tell
    // shaders apart within one run but say nothing of their code.
    IDirect3DVertexShader9 *vs = nullptr;
    IDirect3DPixelShader9 *ps = nullptr;
    if (device) device->GetVertexShader(&vs);
    if (device) device->GetPixelShader(&ps);
    std::fprintf(f.file, "VertexShader: 0x%p\n", static_cast<void *>(vs));
    std::fprintf(f.file, "PixelShader: 0x%p\n", static_cast<void *>(ps));
    // The getters added a reference to each shader, which must be given back once the pointer is
    // printed.
    if (vs) vs->Release();
    if (ps) ps->Release();
  }
}

}  // namespace DeviceStateDump

std::string GetSamplerStateName(std::uint32_t state) {
  static const char *const names[] = {"AddressU",  "AddressV",  "AddressW",      "BorderColor", "MagFilter",
                                      "MinFilter", "MipFilter", "MipMapLodBias", "MaxMipLevel", "MaxAnisotropy"};
  // Sampler states start at 1, so names are indexed by state - 1: state 5 gives names[4],
  // "MagFilter". The assertion stops the build if the table no longer covers the whole range.
  static_assert(std::size(names) == D3DSAMP_MAXANISOTROPY - D3DSAMP_ADDRESSU + 1);
  return state >= D3DSAMP_ADDRESSU && state <= D3DSAMP_MAXANISOTROPY ? names[state - D3DSAMP_ADDRESSU]
                                                                       : Printf("Undefined: %u", state);
}

std::string GetSamplerStateValueName(std::uint32_t state, std::uint32_t value) {
  static const Words addressing{{1, "Wrap"}, {2, "Mirror"}, {3, "Clamp"}, {4, "Border"}, {5, "MirrorOnce"}};
  static const Words filters{{0, "None"}, {1, "Point"}, {2, "Linear"}, {3, "Anisotropic"}};
  // States 1 to 3 are the addressing modes and 5 to 7 the filters, and these read as words. The
  // rest fall through to the number forms below.
  const Words *words = state >= 1 && state <= 3 ? &addressing : state >= 5 && state <= 7 ? &filters : nullptr;
  if (words) {
    auto found = words->find(value);
    return found == words->end() ? std::string() : std::string(found->second);
  }
  // The mip LOD bias is a float stored as bits: 0xBF800000 prints as "-1.000000". Border colour,
  // max mip level and max anisotropy print as hexadecimal, so an anisotropy of 16 reads
  // "0x00000010".
  if (state == 8) return FloatText(value);
  if (state == 4 || state == 9 || state == 10) return Printf("0x%08x", value);
  return Printf("Undefined: %u", state);
}

// Texture transforms start at 16 and world transforms at 256, so 19 gives "Texture3" and 257 gives
// "World1". The first world matrix is plain "World". Unlike the other name functions, this one
// leaves the number out of "Undefined".
std::string GetTransformStateName(std::uint32_t state) {
  if (state == 2) return "View";
  if (state == 3) return "Projection";
  if (state >= 16 && state <= 23) return Printf("Texture%u", state - 16);
  if (state == 256) return "World";
  if (state >= 257 && state <= 259) return Printf("World%u", state - 256);
  return "Undefined";
}

// Expects sixteen floats, row by row. Values are parted by ", " and each fourth one ends its line,
// so the text ends with a line break as well.
std::string MatrixToString(const float *matrix) {
  std::string text;
  char value[64];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(value, sizeof value, "%f", double(matrix[i]));
    text += value;
    text += i % 4 == 3 ? "\n" : ", ";
  }
  return text;
}

// Makes one Print call per row, so a matrix takes four calls. Unlike MatrixToString, it puts only
// spaces between the values.
void LogMatrix(CLogFile *log, const D3DXMATRIX &matrix) {
  const float *m = &matrix._11;
  for (int row = 0; row < 4; ++row)
    CLog::Print(log, "%f %f %f %f\n", double(m[row * 4]), double(m[row * 4 + 1]), double(m[row * 4 + 2]),
                double(m[row * 4 + 3]));
}
