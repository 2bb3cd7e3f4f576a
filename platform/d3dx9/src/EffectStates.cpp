/*
 * Holds the table of states an effect can assign, with the Direct3D 9 number, value kind and
 * symbolic values of each, and looks names up in it without regard to case. A caller first gets an
 * entry from FindState and then passes it to FindStateValue to turn a word such as LESSEQUAL into
 * its number. The value lists must be searched through their state, because the same word can
 * stand for different numbers in different lists. The tables are constant, so lookups share no
 * changing state.
 */
#include "EffectStates.h"

#include <cctype>

namespace fernmoor::effect {
namespace {

using G = StateGroup;
using K = ValueKind;

// Each value list ends with a null name, which is where FindStateValue stops; a list without that
// entry would be read past its end. This one serves the states of kind Bool.
const NamedValue kBool[] = {{"TRUE", 1}, {"FALSE", 0}, {nullptr, 0}};
// Depth buffering has a third setting besides on and off, so ZEnable is a Dword state with its own
// list instead of using kBool.
const NamedValue kZBuffer[] = {{"TRUE", 1}, {"FALSE", 0}, {"USEW", 2}, {nullptr, 0}};
// The numbers in these lists are those of the Direct3D 9 enumerations, here D3DFILLMODE, and go to
// the device as they are. They must not be renumbered or derived from the position in the list.
const NamedValue kFill[] = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}, {nullptr, 0}};
// Follows D3DSHADEMODE, which starts at 1, so 0 is not a named mode.
const NamedValue kShade[] = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}, {nullptr, 0}};
// Shared by the colour and the separate alpha blend factors, four states in all. ZERO is 1 and ONE
// is 2 here: the words name blend factors, not the numbers they spell. BLENDFACTOR and
// INVBLENDFACTOR refer to the colour set by the BlendFactor state.
const NamedValue kBlend[] = {{"ZERO", 1},          {"ONE", 2},          {"SRCCOLOR", 3},     {"INVSRCCOLOR", 4},
                             {"SRCALPHA", 5},      {"INVSRCALPHA", 6},  {"DESTALPHA", 7},    {"INVDESTALPHA", 8},
                             {"DESTCOLOR", 9},     {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12},
                             {"BOTHINVSRCALPHA", 13}, {"BLENDFACTOR", 14}, {"INVBLENDFACTOR", 15}, {nullptr, 0}};
// NONE is 1 in this list but 0 in kFog and kFilter, which is one reason a word can't be resolved
// without its state.
const NamedValue kCull[] = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}, {nullptr, 0}};
// Shared by the depth, alpha and both stencil tests, so a change here reaches ZFunc, AlphaFunc,
// StencilFunc and CCW_StencilFunc together.
const NamedValue kCmp[] = {{"NEVER", 1},    {"LESS", 2},     {"EQUAL", 3},        {"LESSEQUAL", 4}, {"GREATER", 5},
                           {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}, {nullptr, 0}};
// INCRSAT and DECRSAT clamp at the ends of the stencil range, while INCR and DECR wrap around.
// ZERO is 2 here but 1 in kBlend. The list serves the clockwise states and their CCW_
// counterparts.
const NamedValue kStencilOp[] = {{"KEEP", 1},    {"ZERO", 2},   {"REPLACE", 3}, {"INCRSAT", 4}, {"DECRSAT", 5},
                                 {"INVERT", 6}, {"INCR", 7}, {"DECR", 8}, {nullptr, 0}};
// Used by both FogTableMode and FogVertexMode. LINEAR is 3 here, 2 in kFilter and 1 in kDegree.
const NamedValue kFog[] = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}, {nullptr, 0}};
// Chooses whether a lighting colour comes from the material or from one of the two vertex colours;
// four material source states share it.
const NamedValue kMaterialSource[] = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}, {nullptr, 0}};
// The numbers are not consecutive: TWEENING and 0WEIGHTS are 255 and 256 in D3DVERTEXBLENDFLAGS.
// 0WEIGHTS means a single matrix with weight 1, which differs from DISABLE.
const NamedValue kVertexBlend[] = {{"DISABLE", 0},   {"1WEIGHTS", 1}, {"2WEIGHTS", 2}, {"3WEIGHTS", 3},
                                   {"TWEENING", 255}, {"0WEIGHTS", 256}, {nullptr, 0}};
// These are bits to be combined: RED, GREEN and BLUE give 1 + 2 + 4 = 7, and with ALPHA the mask
// is 15. FindStateValue resolves one word per call, so joining the bits is up to its caller.
const NamedValue kColorWrite[] = {{"RED", 1}, {"GREEN", 2}, {"BLUE", 4}, {"ALPHA", 8}, {nullptr, 0}};
// ADD and SUBTRACT also occur in kTextureOp, where they are 7 and 10 instead of 1 and 2.
const NamedValue kBlendOp[] = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}, {nullptr, 0}};
// Bits again, with two spellings for the first three: U and COORD0 are both 1, V and COORD1 both
// 2, W and COORD2 both 4. COORD3 has no letter. Wrapping in U and V together is 3.
const NamedValue kWrap[] = {{"U", 1},      {"V", 2},      {"W", 4},      {"COORD0", 1}, {"COORD1", 2},
                            {"COORD2", 4}, {"COORD3", 8}, {nullptr, 0}};
// Values of D3DPATCHEDGESTYLE, used by PatchEdgeStyle alone.
const NamedValue kPatchEdge[] = {{"DISCRETE", 0}, {"CONTINUOUS", 1}, {nullptr, 0}};
// The number is the degree of the curve itself, which is why QUINTIC is 5 and there is no entry
// for 4.
const NamedValue kDegree[] = {{"LINEAR", 1}, {"QUADRATIC", 2}, {"CUBIC", 3}, {"QUINTIC", 5}, {nullptr, 0}};
// Used by ColorOp and AlphaOp. The numbers run from 1 to 26 without a gap, and DISABLE is 1,
// unlike in kVertexBlend and kTextureTransform, where it is 0.
const NamedValue kTextureOp[] = {{"DISABLE", 1},
                                 {"SELECTARG1", 2},
                                 {"SELECTARG2", 3},
                                 {"MODULATE", 4},
                                 {"MODULATE2X", 5},
                                 {"MODULATE4X", 6},
                                 {"ADD", 7},
                                 {"ADDSIGNED", 8},
                                 {"ADDSIGNED2X", 9},
                                 {"SUBTRACT", 10},
                                 {"ADDSMOOTH", 11},
                                 {"BLENDDIFFUSEALPHA", 12},
                                 {"BLENDTEXTUREALPHA", 13},
                                 {"BLENDFACTORALPHA", 14},
                                 {"BLENDTEXTUREALPHAPM", 15},
                                 {"BLENDCURRENTALPHA", 16},
                                 {"PREMODULATE", 17},
                                 {"MODULATEALPHA_ADDCOLOR", 18},
                                 {"MODULATECOLOR_ADDALPHA", 19},
                                 {"MODULATEINVALPHA_ADDCOLOR", 20},
                                 {"MODULATEINVCOLOR_ADDALPHA", 21},
                                 {"BUMPENVMAP", 22},
                                 {"BUMPENVMAPLUMINANCE", 23},
                                 {"DOTPRODUCT3", 24},
                                 {"MULTIPLYADD", 25},
                                 {"LERP", 26},
                                 {nullptr, 0}};
// The entries up to CONSTANT select one source, and the last two are flags added to it. TEXTURE
// with COMPLEMENT is 2 | 0x10 = 0x12, the inverted texture colour. ResultArg uses the same list,
// though Direct3D accepts just CURRENT and TEMP as a destination.
const NamedValue kTextureArg[] = {{"DIFFUSE", 0},     {"CURRENT", 1},    {"TEXTURE", 2},   {"TFACTOR", 3},
                                  {"SPECULAR", 4},    {"TEMP", 5},       {"CONSTANT", 6},  {"COMPLEMENT", 0x10},
                                  {"ALPHAREPLICATE", 0x20}, {nullptr, 0}};
// The generation mode sits in the upper 16 bits, and the lower 16 bits hold the index of a texture
// coordinate set. CAMERASPACEPOSITION combined with set 1 is 0x20001. PASSTHRU is 0, so a bare set
// number means the same as PASSTHRU with that number.
const NamedValue kTexCoordIndex[] = {{"PASSTHRU", 0},
                                     {"CAMERASPACENORMAL", 0x10000},
                                     {"CAMERASPACEPOSITION", 0x20000},
                                     {"CAMERASPACEREFLECTIONVECTOR", 0x30000},
                                     {"SPHEREMAP", 0x40000},
                                     {nullptr, 0}};
// PROJECTED is a flag beside the count: COUNT3 with PROJECTED is 3 + 256 = 259, and the last of
// the three coordinates then divides the others.
const NamedValue kTextureTransform[] = {{"DISABLE", 0}, {"COUNT1", 1}, {"COUNT2", 2},     {"COUNT3", 3},
                                        {"COUNT4", 4},  {"PROJECTED", 256}, {nullptr, 0}};
// Shared by the three address states, one for each texture direction. BORDER takes its colour from
// the BorderColor state.
const NamedValue kAddress[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}, {nullptr, 0}};
// The numbering jumps from 3 to 6 as D3DTEXTUREFILTERTYPE does, so the position in the list is not
// the value. As a MipFilter, NONE turns mipmapping off.
const NamedValue kFilter[] = {{"NONE", 0},        {"POINT", 1},         {"LINEAR", 2}, {"ANISOTROPIC", 3},
                              {"PYRAMIDALQUAD", 6}, {"GAUSSIANQUAD", 7}, {nullptr, 0}};
// Values of D3DLIGHTTYPE for LightType. POINT also occurs in kFill and kFilter, with the same
// number but an unrelated meaning.
const NamedValue kLightTypeNames[] = {{"POINT", 1}, {"SPOT", 2}, {"DIRECTIONAL", 3}, {nullptr, 0}};

// Number of fixed-function texture stages in Direct3D 9. It bounds the stage states and
// TextureTransform, which has one matrix per stage.
constexpr DWORD kStages = 8;
// Number of pixel shader samplers in Direct3D 9, used for the sampler states and for Texture and
// Sampler.
constexpr DWORD kSamplers = 16;

// An entry gives the name, the group that decides which kind of device state is set, the number
// within that group, the value kind, the value list or null, whether the state takes an index, and
// how many indices there are. States without an index have false and 0. In the Render group the
// number is a D3DRS_ constant; groups that need no number hold 0. WorldTransform starts at 256
// because D3DTS_WORLDMATRIX(n) is 256 + n, so WorldTransform[2] is transform 258. Names must stay
// unique, since FindState returns the first match.
const StateInfo kStates[] = {
    {"ZEnable", G::Render, D3DRS_ZENABLE, K::Dword, kZBuffer, false, 0},
    {"FillMode", G::Render, D3DRS_FILLMODE, K::Dword, kFill, false, 0},
    {"ShadeMode", G::Render, D3DRS_SHADEMODE, K::Dword, kShade, false, 0},
    {"ZWriteEnable", G::Render, D3DRS_ZWRITEENABLE, K::Bool, kBool, false, 0},
    {"AlphaTestEnable", G::Render, D3DRS_ALPHATESTENABLE, K::Bool, kBool, false, 0},
    {"LastPixel", G::Render, D3DRS_LASTPIXEL, K::Bool, kBool, false, 0},
    {"SrcBlend", G::Render, D3DRS_SRCBLEND, K::Dword, kBlend, false, 0},
    {"DestBlend", G::Render, D3DRS_DESTBLEND, K::Dword, kBlend, false, 0},
    {"CullMode", G::Render, D3DRS_CULLMODE, K::Dword, kCull, false, 0},
    {"ZFunc", G::Render, D3DRS_ZFUNC, K::Dword, kCmp, false, 0},
    {"AlphaRef", G::Render, D3DRS_ALPHAREF, K::Dword, nullptr, false, 0},
    {"AlphaFunc", G::Render, D3DRS_ALPHAFUNC, K::Dword, kCmp, false, 0},
    {"DitherEnable", G::Render, D3DRS_DITHERENABLE, K::Bool, kBool, false, 0},
    {"AlphaBlendEnable", G::Render, D3DRS_ALPHABLENDENABLE, K::Bool, kBool, false, 0},
    {"FogEnable", G::Render, D3DRS_FOGENABLE, K::Bool, kBool, false, 0},
    {"SpecularEnable", G::Render, D3DRS_SPECULARENABLE, K::Bool, kBool, false, 0},
    {"FogColor", G::Render, D3DRS_FOGCOLOR, K::Color, nullptr, false, 0},
    {"FogTableMode", G::Render, D3DRS_FOGTABLEMODE, K::Dword, kFog, false, 0},
    {"FogStart", G::Render, D3DRS_FOGSTART, K::Float, nullptr, false, 0},
    {"FogEnd", G::Render, D3DRS_FOGEND, K::Float, nullptr, false, 0},
    {"FogDensity", G::Render, D3DRS_FOGDENSITY, K::Float, nullptr, false, 0},
    {"RangeFogEnable", G::Render, D3DRS_RANGEFOGENABLE, K::Bool, kBool, false, 0},
    {"StencilEnable", G::Render, D3DRS_STENCILENABLE, K::Bool, kBool, false, 0},
    {"StencilFail", G::Render, D3DRS_STENCILFAIL, K::Dword, kStencilOp, false, 0},
    {"StencilZFail", G::Render, D3DRS_STENCILZFAIL, K::Dword, kStencilOp, false, 0},
    {"StencilPass", G::Render, D3DRS_STENCILPASS, K::Dword, kStencilOp, false, 0},
    {"StencilFunc", G::Render, D3DRS_STENCILFUNC, K::Dword, kCmp, false, 0},
    {"StencilRef", G::Render, D3DRS_STENCILREF, K::Dword, nullptr, false, 0},
    {"StencilMask", G::Render, D3DRS_STENCILMASK, K::Dword, nullptr, false, 0},
    {"StencilWriteMask", G::Render, D3DRS_STENCILWRITEMASK, K::Dword, nullptr, false, 0},
    {"TextureFactor", G::Render, D3DRS_TEXTUREFACTOR, K::Color, nullptr, false, 0},
    {"Wrap0", G::Render, D3DRS_WRAP0, K::Dword, kWrap, false, 0},
    {"Wrap1", G::Render, D3DRS_WRAP1, K::Dword, kWrap, false, 0},
    {"Wrap2", G::Render, D3DRS_WRAP2, K::Dword, kWrap, false, 0},
    {"Wrap3", G::Render, D3DRS_WRAP3, K::Dword, kWrap, false, 0},
    {"Wrap4", G::Render, D3DRS_WRAP4, K::Dword, kWrap, false, 0},
    {"Wrap5", G::Render, D3DRS_WRAP5, K::Dword, kWrap, false, 0},
    {"Wrap6", G::Render, D3DRS_WRAP6, K::Dword, kWrap, false, 0},
    {"Wrap7", G::Render, D3DRS_WRAP7, K::Dword, kWrap, false, 0},
    {"Wrap8", G::Render, D3DRS_WRAP8, K::Dword, kWrap, false, 0},
    {"Wrap9", G::Render, D3DRS_WRAP9, K::Dword, kWrap, false, 0},
    {"Wrap10", G::Render, D3DRS_WRAP10, K::Dword, kWrap, false, 0},
    {"Wrap11", G::Render, D3DRS_WRAP11, K::Dword, kWrap, false, 0},
    {"Wrap12", G::Render, D3DRS_WRAP12, K::Dword, kWrap, false, 0},
    {"Wrap13", G::Render, D3DRS_WRAP13, K::Dword, kWrap, false, 0},
    {"Wrap14", G::Render, D3DRS_WRAP14, K::Dword, kWrap, false, 0},
    {"Wrap15", G::Render, D3DRS_WRAP15, K::Dword, kWrap, false, 0},
    {"Clipping", G::Render, D3DRS_CLIPPING, K::Bool, kBool, false, 0},
    {"Lighting", G::Render, D3DRS_LIGHTING, K::Bool, kBool, false, 0},
    {"Ambient", G::Render, D3DRS_AMBIENT, K::Color, nullptr, false, 0},
    {"FogVertexMode", G::Render, D3DRS_FOGVERTEXMODE, K::Dword, kFog, false, 0},
    {"ColorVertex", G::Render, D3DRS_COLORVERTEX, K::Bool, kBool, false, 0},
    {"LocalViewer", G::Render, D3DRS_LOCALVIEWER, K::Bool, kBool, false, 0},
    {"NormalizeNormals", G::Render, D3DRS_NORMALIZENORMALS, K::Bool, kBool, false, 0},
    {"DiffuseMaterialSource", G::Render, D3DRS_DIFFUSEMATERIALSOURCE, K::Dword, kMaterialSource, false, 0},
    {"SpecularMaterialSource", G::Render, D3DRS_SPECULARMATERIALSOURCE, K::Dword, kMaterialSource, false, 0},
    {"AmbientMaterialSource", G::Render, D3DRS_AMBIENTMATERIALSOURCE, K::Dword, kMaterialSource, false, 0},
    {"EmissiveMaterialSource", G::Render, D3DRS_EMISSIVEMATERIALSOURCE, K::Dword, kMaterialSource, false, 0},
    {"VertexBlend", G::Render, D3DRS_VERTEXBLEND, K::Dword, kVertexBlend, false, 0},
    {"ClipPlaneEnable", G::Render, D3DRS_CLIPPLANEENABLE, K::Dword, nullptr, false, 0},
    {"PointSize", G::Render, D3DRS_POINTSIZE, K::Float, nullptr, false, 0},
    {"PointSize_Min", G::Render, D3DRS_POINTSIZE_MIN, K::Float, nullptr, false, 0},
    {"PointSpriteEnable", G::Render, D3DRS_POINTSPRITEENABLE, K::Bool, kBool, false, 0},
    {"PointScaleEnable", G::Render, D3DRS_POINTSCALEENABLE, K::Bool, kBool, false, 0},
    {"PointScale_A", G::Render, D3DRS_POINTSCALE_A, K::Float, nullptr, false, 0},
    {"PointScale_B", G::Render, D3DRS_POINTSCALE_B, K::Float, nullptr, false, 0},
    {"PointScale_C", G::Render, D3DRS_POINTSCALE_C, K::Float, nullptr, false, 0},
    {"MultiSampleAntialias", G::Render, D3DRS_MULTISAMPLEANTIALIAS, K::Bool, kBool, false, 0},
    {"MultiSampleMask", G::Render, D3DRS_MULTISAMPLEMASK, K::Dword, nullptr, false, 0},
    {"PatchEdgeStyle", G::Render, D3DRS_PATCHEDGESTYLE, K::Dword, kPatchEdge, false, 0},
    {"PointSize_Max", G::Render, D3DRS_POINTSIZE_MAX, K::Float, nullptr, false, 0},
    {"IndexedVertexBlendEnable", G::Render, D3DRS_INDEXEDVERTEXBLENDENABLE, K::Bool, kBool, false, 0},
    {"ColorWriteEnable", G::Render, D3DRS_COLORWRITEENABLE, K::Dword, kColorWrite, false, 0},
    {"TweenFactor", G::Render, D3DRS_TWEENFACTOR, K::Float, nullptr, false, 0},
    {"BlendOp", G::Render, D3DRS_BLENDOP, K::Dword, kBlendOp, false, 0},
    {"PositionDegree", G::Render, D3DRS_POSITIONDEGREE, K::Dword, kDegree, false, 0},
    {"NormalDegree", G::Render, D3DRS_NORMALDEGREE, K::Dword, kDegree, false, 0},
    {"ScissorTestEnable", G::Render, D3DRS_SCISSORTESTENABLE, K::Bool, kBool, false, 0},
    {"SlopeScaleDepthBias", G::Render, D3DRS_SLOPESCALEDEPTHBIAS, K::Float, nullptr, false, 0},
    {"AntialiasedLineEnable", G::Render, D3DRS_ANTIALIASEDLINEENABLE, K::Bool, kBool, false, 0},
    {"MinTessellationLevel", G::Render, D3DRS_MINTESSELLATIONLEVEL, K::Float, nullptr, false, 0},
    {"MaxTessellationLevel", G::Render, D3DRS_MAXTESSELLATIONLEVEL, K::Float, nullptr, false, 0},
    {"AdaptiveTess_X", G::Render, D3DRS_ADAPTIVETESS_X, K::Float, nullptr, false, 0},
    {"AdaptiveTess_Y", G::Render, D3DRS_ADAPTIVETESS_Y, K::Float, nullptr, false, 0},
    {"AdaptiveTess_Z", G::Render, D3DRS_ADAPTIVETESS_Z, K::Float, nullptr, false, 0},
    {"AdaptiveTess_W", G::Render, D3DRS_ADAPTIVETESS_W, K::Float, nullptr, false, 0},
    {"EnableAdaptiveTessellation", G::Render, D3DRS_ENABLEADAPTIVETESSELLATION, K::Bool, kBool, false, 0},
    {"TwoSidedStencilMode", G::Render, D3DRS_TWOSIDEDSTENCILMODE, K::Bool, kBool, false, 0},
    {"CCW_StencilFail", G::Render, D3DRS_CCW_STENCILFAIL, K::Dword, kStencilOp, false, 0},
    {"CCW_StencilZFail", G::Render, D3DRS_CCW_STENCILZFAIL, K::Dword, kStencilOp, false, 0},
    {"CCW_StencilPass", G::Render, D3DRS_CCW_STENCILPASS, K::Dword, kStencilOp, false, 0},
    {"CCW_StencilFunc", G::Render, D3DRS_CCW_STENCILFUNC, K::Dword, kCmp, false, 0},
    {"ColorWriteEnable1", G::Render, D3DRS_COLORWRITEENABLE1, K::Dword, kColorWrite, false, 0},
    {"ColorWriteEnable2", G::Render, D3DRS_COLORWRITEENABLE2, K::Dword, kColorWrite, false, 0},
    {"ColorWriteEnable3", G::Render, D3DRS_COLORWRITEENABLE3, K::Dword, kColorWrite, false, 0},
    {"BlendFactor", G::Render, D3DRS_BLENDFACTOR, K::Color, nullptr, false, 0},
    {"SRGBWriteEnable", G::Render, D3DRS_SRGBWRITEENABLE, K::Bool, kBool, false, 0},
    {"DepthBias", G::Render, D3DRS_DEPTHBIAS, K::Float, nullptr, false, 0},
    {"SeparateAlphaBlendEnable", G::Render, D3DRS_SEPARATEALPHABLENDENABLE, K::Bool, kBool, false, 0},
    {"SrcBlendAlpha", G::Render, D3DRS_SRCBLENDALPHA, K::Dword, kBlend, false, 0},
    {"DestBlendAlpha", G::Render, D3DRS_DESTBLENDALPHA, K::Dword, kBlend, false, 0},
    {"BlendOpAlpha", G::Render, D3DRS_BLENDOPALPHA, K::Dword, kBlendOp, false, 0},

    {"ColorOp", G::TextureStage, D3DTSS_COLOROP, K::Dword, kTextureOp, true, kStages},
    {"ColorArg0", G::TextureStage, D3DTSS_COLORARG0, K::Dword, kTextureArg, true, kStages},
    {"ColorArg1", G::TextureStage, D3DTSS_COLORARG1, K::Dword, kTextureArg, true, kStages},
    {"ColorArg2", G::TextureStage, D3DTSS_COLORARG2, K::Dword, kTextureArg, true, kStages},
    {"AlphaOp", G::TextureStage, D3DTSS_ALPHAOP, K::Dword, kTextureOp, true, kStages},
    {"AlphaArg0", G::TextureStage, D3DTSS_ALPHAARG0, K::Dword, kTextureArg, true, kStages},
    {"AlphaArg1", G::TextureStage, D3DTSS_ALPHAARG1, K::Dword, kTextureArg, true, kStages},
    {"AlphaArg2", G::TextureStage, D3DTSS_ALPHAARG2, K::Dword, kTextureArg, true, kStages},
    {"ResultArg", G::TextureStage, D3DTSS_RESULTARG, K::Dword, kTextureArg, true, kStages},
    {"BumpEnvMat00", G::TextureStage, D3DTSS_BUMPENVMAT00, K::Float, nullptr, true, kStages},
    {"BumpEnvMat01", G::TextureStage, D3DTSS_BUMPENVMAT01, K::Float, nullptr, true, kStages},
    {"BumpEnvMat10", G::TextureStage, D3DTSS_BUMPENVMAT10, K::Float, nullptr, true, kStages},
    {"BumpEnvMat11", G::TextureStage, D3DTSS_BUMPENVMAT11, K::Float, nullptr, true, kStages},
    {"TexCoordIndex", G::TextureStage, D3DTSS_TEXCOORDINDEX, K::Dword, kTexCoordIndex, true, kStages},
    {"BumpEnvLScale", G::TextureStage, D3DTSS_BUMPENVLSCALE, K::Float, nullptr, true, kStages},
    {"BumpEnvLOffset", G::TextureStage, D3DTSS_BUMPENVLOFFSET, K::Float, nullptr, true, kStages},
    {"TextureTransformFlags", G::TextureStage, D3DTSS_TEXTURETRANSFORMFLAGS, K::Dword, kTextureTransform, true,
     kStages},
    {"Constant", G::TextureStage, D3DTSS_CONSTANT, K::Color, nullptr, true, kStages},

    {"AddressU", G::Sampler, D3DSAMP_ADDRESSU, K::Dword, kAddress, true, kSamplers},
    {"AddressV", G::Sampler, D3DSAMP_ADDRESSV, K::Dword, kAddress, true, kSamplers},
    {"AddressW", G::Sampler, D3DSAMP_ADDRESSW, K::Dword, kAddress, true, kSamplers},
    {"BorderColor", G::Sampler, D3DSAMP_BORDERCOLOR, K::Color, nullptr, true, kSamplers},
    {"MagFilter", G::Sampler, D3DSAMP_MAGFILTER, K::Dword, kFilter, true, kSamplers},
    {"MinFilter", G::Sampler, D3DSAMP_MINFILTER, K::Dword, kFilter, true, kSamplers},
    {"MipFilter", G::Sampler, D3DSAMP_MIPFILTER, K::Dword, kFilter, true, kSamplers},
    {"MipMapLodBias", G::Sampler, D3DSAMP_MIPMAPLODBIAS, K::Float, nullptr, true, kSamplers},
    {"MaxMipLevel", G::Sampler, D3DSAMP_MAXMIPLEVEL, K::Dword, nullptr, true, kSamplers},
    {"MaxAnisotropy", G::Sampler, D3DSAMP_MAXANISOTROPY, K::Dword, nullptr, true, kSamplers},
    {"SRGBTexture", G::Sampler, D3DSAMP_SRGBTEXTURE, K::Bool, kBool, true, kSamplers},
    {"ElementIndex", G::Sampler, D3DSAMP_ELEMENTINDEX, K::Dword, nullptr, true, kSamplers},
    {"DMapOffset", G::Sampler, D3DSAMP_DMAPOFFSET, K::Dword, nullptr, true, kSamplers},

    {"Texture", G::Texture, 0, K::Texture, nullptr, true, kSamplers},
    {"Sampler", G::SamplerRef, 0, K::Sampler, nullptr, true, kSamplers},
    {"VertexShader", G::VertexShader, 0, K::Shader, nullptr, false, 0},
    {"PixelShader", G::PixelShader, 0, K::Shader, nullptr, false, 0},

    {"WorldTransform", G::Transform, 256, K::Matrix, nullptr, true, 256},
    {"ViewTransform", G::Transform, D3DTS_VIEW, K::Matrix, nullptr, false, 0},
    {"ProjectionTransform", G::Transform, D3DTS_PROJECTION, K::Matrix, nullptr, false, 0},
    {"TextureTransform", G::Transform, D3DTS_TEXTURE0, K::Matrix, nullptr, true, kStages},

    {"LightEnable", G::LightEnable, 0, K::Bool, kBool, true, 8},
    {"LightType", G::Light, kLightType, K::Dword, kLightTypeNames, true, 8},
    {"LightDiffuse", G::Light, kLightDiffuse, K::Vector4, nullptr, true, 8},
    {"LightSpecular", G::Light, kLightSpecular, K::Vector4, nullptr, true, 8},
    {"LightAmbient", G::Light, kLightAmbient, K::Vector4, nullptr, true, 8},
    {"LightPosition", G::Light, kLightPosition, K::Vector3, nullptr, true, 8},
    {"LightDirection", G::Light, kLightDirection, K::Vector3, nullptr, true, 8},
    {"LightRange", G::Light, kLightRange, K::Float, nullptr, true, 8},
    {"LightFalloff", G::Light, kLightFalloff, K::Float, nullptr, true, 8},
    {"LightAttenuation0", G::Light, kLightAttenuation0, K::Float, nullptr, true, 8},
    {"LightAttenuation1", G::Light, kLightAttenuation1, K::Float, nullptr, true, 8},
    {"LightAttenuation2", G::Light, kLightAttenuation2, K::Float, nullptr, true, 8},
    {"LightTheta", G::Light, kLightTheta, K::Float, nullptr, true, 8},
    {"LightPhi", G::Light, kLightPhi, K::Float, nullptr, true, 8},
    {"MaterialDiffuse", G::Material, kMaterialDiffuse, K::Vector4, nullptr, false, 0},
    {"MaterialAmbient", G::Material, kMaterialAmbient, K::Vector4, nullptr, false, 0},
    {"MaterialSpecular", G::Material, kMaterialSpecular, K::Vector4, nullptr, false, 0},
    {"MaterialEmissive", G::Material, kMaterialEmissive, K::Vector4, nullptr, false, 0},
    {"MaterialPower", G::Material, kMaterialPower, K::Float, nullptr, false, 0},
    {"ClipPlane", G::ClipPlane, 0, K::Vector4, nullptr, true, 6},

    {"VertexShaderConstantF", G::VertexShaderConstant, 0, K::Vector4, nullptr, true, 256},
    {"VertexShaderConstant", G::VertexShaderConstant, 0, K::Vector4, nullptr, true, 256},
    {"PixelShaderConstantF", G::PixelShaderConstant, 0, K::Vector4, nullptr, true, 224},
    {"PixelShaderConstant", G::PixelShaderConstant, 0, K::Vector4, nullptr, true, 224},
};

}  // namespace

// Compares whole names, with letters folded by tolower in the current C locale. Two empty names
// are equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Rules out prefixes, so Wrap1 does not match Wrap10, and makes the loop's index valid for both
  // views.
  if (a.size() != b.size()) return false;
  // The casts are needed because tolower is undefined for negative char values, which bytes above
  // 127 can be where char is signed.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Finds a state by name, so "cullmode" and "CullMode" give the same entry. The pointer refers to
// the constant table: it stays valid for the whole run and must not be freed.
const StateInfo *FindState(std::string_view name) {
  // A linear search in table order; the order of the entries matters for nothing but speed as long
  // as their names differ.
  for (const StateInfo &state : kStates)
    if (EqualsNoCase(state.name, name)) return &state;
  // An unknown name gives null, which callers must test before they pass the entry to
  // FindStateValue by reference.
  return nullptr;
}

// Turns a symbolic value into its number for the given state: for ZFunc, "lessequal" gives 4. The
// result is written to value just when the function returns true; otherwise value keeps what it
// held.
bool FindStateValue(const StateInfo &state, std::string_view name, DWORD *value) {
  // A state such as AlphaRef has a null list, so the loop ends at once and the name goes on to the
  // test below. Otherwise it ends at the entry with the null name.
  for (const NamedValue *v = state.values; v && v->name; ++v) {
    if (EqualsNoCase(v->name, name)) {
      *value = v->value;
      return true;
    }
  }
  // TRUE and FALSE are accepted for states whose list lacks them, or that have no list, so
  // AlphaRef = TRUE gives 1. The state's own list comes first and would win if it gave these words
  // other numbers.
  if (EqualsNoCase(name, "TRUE") || EqualsNoCase(name, "FALSE")) {
    *value = EqualsNoCase(name, "TRUE") ? 1 : 0;
    return true;
  }
  // The word is neither in the list nor a boolean. Plain numbers end here as well, since this
  // function does not parse them.
  return false;
}

}  // namespace fernmoor::effect
