// Words of the state elements of effect descriptions: state names and value vocabularies.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Engine/Graphics/EffectDescriptionReader.h"
#include "EffectReaderText.h"

namespace {
// Maps words to numbers and keeps a ready list of its words for error messages. Words must be
// written in upper case, since Find raises the text it is given but not the keys.
class StateVocabulary {
public:
  // The list is built from the sorted map, so messages show the words alphabetically.
  StateVocabulary(std::initializer_list<std::pair<const std::string, std::uint32_t>> words) : m_Words(words) {
    for (const auto &[word, value] : m_Words) {
      if (!m_Expected.empty()) m_Expected += ", ";
      m_Expected += word;
    }
  }
  // The whole text must equal one word; surrounding blanks or joined words are not taken apart. On
  // failure the output value is left untouched.
  bool Find(const std::string &text, std::uint32_t *value) const {
    auto found = m_Words.find(EffectReaderText::Upper(text));
    if (found == m_Words.end()) return false;
    *value = found->second;
    return true;
  }
  const std::string &Expected() const { return m_Expected; }

private:
  std::map<std::string, std::uint32_t> m_Words;
  std::string m_Expected;
};

// Zero is both the failure result and a valid value, such as DISABLE for transform flags. Callers
// must therefore start with an empty expected text and test that, not the number; on success it is
// not written.
std::uint32_t ByWord(const StateVocabulary &vocabulary, const std::string &text, std::string *expected) {
  std::uint32_t value = 0;
  if (vocabulary.Find(text, &value)) return value;
  *expected = vocabulary.Expected();
  return 0;
}

// These numbers are the Direct3D 9 texture stage state codes, and ParseTextureStageStateValue
// switches on them. A word added here needs a case there too, or its value is read as 0 without a
// message.
const StateVocabulary &TextureStageStates() {
  static const StateVocabulary v{{"COLOROP", 1},       {"COLORARG1", 2},      {"COLORARG2", 3},
                                 {"ALPHAOP", 4},       {"ALPHAARG1", 5},      {"ALPHAARG2", 6},
                                 {"BUMPENVMAT00", 7},  {"BUMPENVMAT01", 8},   {"BUMPENVMAT10", 9},
                                 {"BUMPENVMAT11", 10}, {"TEXCOORDINDEX", 11}, {"BUMPENVLSCALE", 22},
                                 {"BUMPENVLOFFSET", 23}, {"TEXTURETRANSFORMFLAGS", 24}, {"COLORARG0", 26},
                                 {"ALPHAARG0", 27},    {"RESULTARG", 28}};
  return v;
}

// The numbers are used again as cases in ParseSamplerStateValue, so both have to change together.
const StateVocabulary &SamplerStates() {
  static const StateVocabulary v{{"ADDRESSU", 1},  {"ADDRESSV", 2},      {"ADDRESSW", 3},    {"BORDERCOLOR", 4},
                                 {"MAGFILTER", 5}, {"MINFILTER", 6},     {"MIPFILTER", 7},   {"MIPMAPLODBIAS", 8},
                                 {"MAXMIPLEVEL", 9}, {"MAXANISOTROPY", 10}};
  return v;
}

// Each number here has a case in ParseRenderStateValue that chooses how the value is written: as a
// word, TRUE or FALSE, an integer or a float. A new state needs an entry in both places.
const StateVocabulary &RenderStates() {
  static const StateVocabulary v{
      {"ZENABLE", 7}, {"FILLMODE", 8}, {"SHADEMODE", 9}, {"ZWRITEENABLE", 14}, {"ALPHATESTENABLE", 15},
      {"LASTPIXEL", 16}, {"SRCBLEND", 19}, {"DESTBLEND", 20}, {"CULLMODE", 22}, {"ZFUNC", 23},
      {"ALPHAREF", 24}, {"ALPHAFUNC", 25}, {"DITHERENABLE", 26}, {"ALPHABLENDENABLE", 27}, {"FOGENABLE", 28},
      {"SPECULARENABLE", 29}, {"FOGCOLOR", 34}, {"FOGTABLEMODE", 35}, {"FOGSTART", 36}, {"FOGEND", 37},
      {"FOGDENSITY", 38}, {"RANGEFOGENABLE", 48}, {"STENCILENABLE", 52}, {"STENCILFAIL", 53},
      {"STENCILZFAIL", 54}, {"STENCILPASS", 55}, {"STENCILFUNC", 56}, {"STENCILREF", 57}, {"STENCILMASK", 58},
      {"STENCILWRITEMASK", 59}, {"TEXTUREFACTOR", 60}, {"WRAP0", 128}, {"WRAP1", 129}, {"WRAP2", 130},
      {"WRAP3", 131}, {"WRAP4", 132}, {"WRAP5", 133}, {"WRAP6", 134}, {"WRAP7", 135}, {"CLIPPING", 136},
      {"LIGHTING", 137}, {"AMBIENT", 139}, {"FOGVERTEXMODE", 140}, {"COLORVERTEX", 141}, {"LOCALVIEWER", 142},
      {"NORMALIZENORMALS", 143}, {"DIFFUSEMATERIALSOURCE", 145}, {"SPECULARMATERIALSOURCE", 146},
      {"AMBIENTMATERIALSOURCE", 147}, {"EMISSIVEMATERIALSOURCE", 148}, {"VERTEXBLEND", 151},
      {"CLIPPLANEENABLE", 152}, {"POINTSIZE", 154}, {"POINTSIZEMIN", 155}, {"POINTSPRITEENABLE", 156},
      {"POINTSCALEENABLE", 157}, {"POINTSCALEA", 158}, {"POINTSCALEB", 159}, {"POINTSCALEC", 160},
      {"MULTISAMPLEANTIALIAS", 161}, {"MULTISAMPLEMASK", 162}, {"PATCHEDGESTYLE", 163},
      {"DEBUGMONITORTOKEN", 165}, {"POINTSIZEMAX", 166}, {"INDEXEDVERTEXBLENDENABLE", 167},
      {"COLORWRITEENABLE", 168}, {"TWEENFACTOR", 170}, {"BLENDOP", 171}, {"DEPTHBIAS", 195}};
  return v;
}

// Only view, projection and the eight texture matrices can be named; a word such as WORLD is
// reported as unknown.
const StateVocabulary &Transforms() {
  static const StateVocabulary v{{"VIEW", 2},      {"PROJECTION", 3}, {"TEXTURE0", 16}, {"TEXTURE1", 17},
                                 {"TEXTURE2", 18}, {"TEXTURE3", 19},  {"TEXTURE4", 20}, {"TEXTURE5", 21},
                                 {"TEXTURE6", 22}, {"TEXTURE7", 23}};
  return v;
}

// Shared by COLOROP and ALPHAOP, which take the same set of operations.
const StateVocabulary &Operations() {
  static const StateVocabulary v{
      {"DISABLE", 1}, {"SELECTARG1", 2}, {"SELECTARG2", 3}, {"MODULATE", 4}, {"MODULATE2X", 5},
      {"MODULATE4X", 6}, {"ADD", 7}, {"ADDSIGNED", 8}, {"ADDSIGNED2X", 9}, {"SUBTRACT", 10},
      {"ADDSMOOTH", 11}, {"BLENDDIFFUSEALPHA", 12}, {"BLENDTEXTUREALPHA", 13}, {"BLENDFACTORALPHA", 14},
      {"BLENDTEXTUREALPHAPM", 15}, {"BLENDCURRENTALPHA", 16}, {"PREMODULATE", 17},
      {"MODULATEALPHAADDCOLOR", 18}, {"MODULATECOLORADDALPHA", 19}, {"MODULATEINVALPHAADDCOLOR", 20},
      {"MODULATEINVCOLORADDALPHA", 21}, {"BUMPENVMAP", 22}, {"BUMPENVMAPLUMINANCE", 23}, {"DOTPRODUCT3", 24},
      {"MULTIPLYADD", 25}, {"LERP", 26}};
  return v;
}

// Shared by the colour and alpha arguments and RESULTARG. Modifiers cannot be joined to a word,
// because the lookup takes the text as a whole.
const StateVocabulary &Arguments() {
  static const StateVocabulary v{{"DIFFUSE", 0},  {"CURRENT", 1}, {"TEXTURE", 2},   {"TFACTOR", 3},
                                 {"SPECULAR", 4}, {"TEMP", 5},    {"SELECTMASK", 15}};
  return v;
}

// The combinations are listed as words of their own, since nothing splits at the bar.
// "COUNT3|PROJECTED" gives 3 + 256 = 259, while "PROJECTED|COUNT3" or a blank around the bar is
// not found.
const StateVocabulary &TransformFlags() {
  static const StateVocabulary v{{"DISABLE", 0},          {"COUNT1", 1},           {"COUNT2", 2},
                                 {"COUNT3", 3},           {"COUNT4", 4},           {"PROJECTED", 256},
                                 {"COUNT1|PROJECTED", 257}, {"COUNT2|PROJECTED", 258}, {"COUNT3|PROJECTED", 259},
                                 {"COUNT4|PROJECTED", 260}};
  return v;
}

// The generation mode sits above the low 16 bits, which are left for a coordinate set index. A
// word alone means set 0; a mode with set 1 has to be written as a number, such as 0x10001.
const StateVocabulary &CoordinateGeneration() {
  static const StateVocabulary v{{"CAMERASPACENORMAL", 0x10000}, {"CAMERASPACEPOSITION", 0x20000},
                                 {"CAMERASPACEREFLECTIONVECTOR", 0x30000}};
  return v;
}

const StateVocabulary &Addressing() {
  static const StateVocabulary v{{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}};
  return v;
}

// One list serves the magnify, minify and mip filters, so a word is accepted here whether or not
// the device supports it for that filter.
const StateVocabulary &Filters() {
  static const StateVocabulary v{{"NONE", 0}, {"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}};
  return v;
}

// ZENABLE has a third choice besides the two boolean words, which is why it does not go through
// ParseBoolean.
const StateVocabulary &ZBuffer() {
  static const StateVocabulary v{{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}};
  return v;
}
// The values start at 1, so the 0 returned for an unknown word is not one of the fill modes.
const StateVocabulary &Fill() {
  static const StateVocabulary v{{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}};
  return v;
}
const StateVocabulary &Shade() {
  static const StateVocabulary v{{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}};
  return v;
}
// Used for both the source and the destination factor; nothing here checks that a factor suits the
// side it is given for.
const StateVocabulary &Blend() {
  static const StateVocabulary v{{"ZERO", 1},         {"ONE", 2},           {"SRCCOLOR", 3},     {"INVSRCCOLOR", 4},
                                 {"SRCALPHA", 5},     {"INVSRCALPHA", 6},   {"DESTALPHA", 7},    {"INVDESTALPHA", 8},
                                 {"DESTCOLOR", 9},    {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12},
                                 {"BOTHINVSRCALPHA", 13}};
  return v;
}
// NONE is 1 here, not 0 as in the filter and fog lists, so these tables cannot share entries by
// word.
const StateVocabulary &Cull() {
  static const StateVocabulary v{{"NONE", 1}, {"CW", 2}, {"CCW", 3}};
  return v;
}
// Serves the depth, alpha and stencil tests alike.
const StateVocabulary &Comparison() {
  static const StateVocabulary v{{"NEVER", 1},   {"LESS", 2},     {"EQUAL", 3},        {"LESSEQUAL", 4},
                                 {"GREATER", 5}, {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}};
  return v;
}
const StateVocabulary &Fog() {
  static const StateVocabulary v{{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}};
  return v;
}
// Serves the three stencil outcomes: fail, depth fail and pass. INCRSAT and DECRSAT stop at the
// limits, while INCR and DECR wrap around.
const StateVocabulary &StencilOperation() {
  static const StateVocabulary v{{"KEEP", 1},    {"ZERO", 2},   {"REPLACE", 3}, {"INCRSAT", 4},
                                 {"DECRSAT", 5}, {"INVERT", 6}, {"INCR", 7},    {"DECR", 8}};
  return v;
}
const StateVocabulary &MaterialSource() {
  static const StateVocabulary v{{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}};
  return v;
}
// The numbers do not follow the weight count throughout: 0WEIGHTS is 256, because 0 already means
// that blending is disabled.
const StateVocabulary &VertexBlend() {
  static const StateVocabulary v{{"DISABLE", 0},  {"1WEIGHTS", 1},   {"2WEIGHTS", 2},
                                 {"3WEIGHTS", 3}, {"TWEENING", 255}, {"0WEIGHTS", 256}};
  return v;
}
const StateVocabulary &PatchEdge() {
  static const StateVocabulary v{{"DISCRETE", 0}, {"CONTINUOUS", 1}};
  return v;
}
// ENABLE is 0 and DISABLE is 1, the reverse of a boolean, so this state must not be read with
// ParseBoolean.
const StateVocabulary &DebugMonitor() {
  static const StateVocabulary v{{"ENABLE", 0}, {"DISABLE", 1}};
  return v;
}
const StateVocabulary &BlendOperation() {
  static const StateVocabulary v{{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}};
  return v;
}

// Case does not matter, but only the two words are accepted; "1" or "0" is reported as an error.
std::uint32_t ParseBoolean(const std::string &text, std::string *expected) {
  if (lstrcmpiA(text.c_str(), "FALSE") == 0) return 0;
  if (lstrcmpiA(text.c_str(), "TRUE") == 0) return 1;
  *expected = "TRUE or FALSE";
  return 0;
}

// Direct3D takes float states as a DWORD holding the bits of the float. Thus "1.0" returns
// 0x3F800000, not 1. Text after a leading number is ignored.
std::uint32_t ParseFloat(const std::string &text, std::string *expected) {
  float value = 0;
  if (std::sscanf(text.c_str(), "%f", &value) != 1) {
    *expected = "float number";
    return 0;
  }
  std::uint32_t bits;
  // Copying the bytes keeps the bit pattern; a cast would convert the value and turn 0.5 into 0.
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Writes the value only on success, which lets ParseCoordinateIndex try words afterwards with the
// same variable.
bool ReadInteger(const std::string &text, std::uint32_t *value) {
  long number = 0;
  // The %li format takes the base from the prefix: "16" and "0x10" both give 16, and "010" gives
  // 8. A negative number keeps its bit pattern, so "-1" becomes 0xFFFFFFFF.
  if (std::sscanf(text.c_str(), "%li", &number) == 1) {
    *value = std::uint32_t(static_cast<unsigned long>(number));
    return true;
  }
  unsigned long hex = 0;
  if (std::sscanf(text.c_str(), "0x%lx", &hex) == 1) {
    *value = std::uint32_t(hex);
    return true;
  }
  return false;
}

std::uint32_t ParseInteger(const std::string &text, std::string *expected) {
  std::uint32_t value = 0;
  if (ReadInteger(text, &value)) return value;
  *expected = "dec or hex number";
  return 0;
}

// Takes a plain coordinate set number or a generation word. Numbers are tried first, which hides
// no word, as none of them begins with a digit.
std::uint32_t ParseCoordinateIndex(const std::string &text, std::string *expected) {
  std::uint32_t value = 0;
  if (ReadInteger(text, &value)) return value;
  if (CoordinateGeneration().Find(text, &value)) return value;
  *expected = "Dec or Hex number or " + CoordinateGeneration().Expected();
  return 0;
}
}  // namespace

// The result selects the value parser: pass it on as the type of ParseTextureStageStateValue. An
// unknown name gives 0 and fills the expected text.
std::uint32_t ParseTextureStageStateName(const std::string &text, std::string *expected) {
  return ByWord(TextureStageStates(), text, expected);
}
std::uint32_t ParseSamplerStateName(const std::string &text, std::string *expected) {
  return ByWord(SamplerStates(), text, expected);
}
// The number is meaningful only together with ParseRenderStateValue. For example, 24 is ALPHAREF
// here but TEXTURETRANSFORMFLAGS among the texture stage states.
std::uint32_t ParseRenderStateName(const std::string &text, std::string *expected) {
  return ByWord(RenderStates(), text, expected);
}
std::uint32_t ParseTransformName(const std::string &text, std::string *expected) {
  return ByWord(Transforms(), text, expected);
}

// The type must come from ParseTextureStageStateName, whose numbers the cases repeat.
std::uint32_t ParseTextureStageStateValue(std::uint32_t type, const std::string &text, std::string *expected) {
  switch (type) {
  case 1:
  case 4:
    return ByWord(Operations(), text, expected);
  case 2: case 3: case 5: case 6: case 26: case 27: case 28:
    return ByWord(Arguments(), text, expected);
  // The bump matrix entries and the luminance scale and offset are floats, returned as their bits.
  case 7: case 8: case 9: case 10: case 22: case 23:
    return ParseFloat(text, expected);
  case 11:
    return ParseCoordinateIndex(text, expected);
  case 24:
    return ByWord(TransformFlags(), text, expected);
  default:
    // Reached for a type outside the vocabulary, such as the 0 of an unknown name. The expected
    // text stays as it was, so the bad name is not followed by a second complaint about its value.
    return 0;
  }
}

std::uint32_t ParseSamplerStateValue(std::uint32_t type, const std::string &text, std::string *expected) {
  switch (type) {
  case 1: case 2: case 3:
    return ByWord(Addressing(), text, expected);
  case 5: case 6: case 7:
    return ByWord(Filters(), text, expected);
  // MIPMAPLODBIAS is the one sampler state here given as a float; the border colour and the two
  // limits below are integers.
  case 8:
    return ParseFloat(text, expected);
  case 4: case 9: case 10:
    return ParseInteger(text, expected);
  default:
    return 0;
  }
}

// Picks the vocabulary or number format by state. A word valid for one state may fail for another:
// "ALWAYS" suits ZFUNC but not CULLMODE, and the expected text then lists the words of the state
// at hand.
std::uint32_t ParseRenderStateValue(std::uint32_t type, const std::string &text, std::string *expected) {
  switch (type) {
  case 7: return ByWord(ZBuffer(), text, expected);
  case 8: return ByWord(Fill(), text, expected);
  case 9: return ByWord(Shade(), text, expected);
  case 19: case 20: return ByWord(Blend(), text, expected);
  case 22: return ByWord(Cull(), text, expected);
  case 23: case 25: case 56: return ByWord(Comparison(), text, expected);
  case 35: case 140: return ByWord(Fog(), text, expected);
  case 53: case 54: case 55: return ByWord(StencilOperation(), text, expected);
  case 145: case 146: case 147: case 148: return ByWord(MaterialSource(), text, expected);
  case 151: return ByWord(VertexBlend(), text, expected);
  case 163: return ByWord(PatchEdge(), text, expected);
  case 165: return ByWord(DebugMonitor(), text, expected);
  case 171: return ByWord(BlendOperation(), text, expected);
  // Plain switches, which accept TRUE or FALSE only. ZENABLE is not among them because of its
  // extra word.
  case 14: case 15: case 16: case 26: case 27: case 28: case 29: case 48: case 52: case 136: case 137:
  case 141: case 142: case 143: case 156: case 157: case 161: case 167:
    return ParseBoolean(text, expected);
  // Colours, masks and reference values are written as numbers, so COLORWRITEENABLE takes "7" or
  // "0x7" rather than channel names.
  case 24: case 34: case 57: case 58: case 59: case 60: case 128: case 129: case 130: case 131: case 132:
  case 133: case 134: case 135: case 139: case 152: case 162: case 168:
    return ParseInteger(text, expected);
  // Fog, point size, tween and depth bias values pass as float bits. Reading "1" as an integer
  // here would hand the device the bits of a tiny number instead of 1.0.
  case 36: case 37: case 38: case 154: case 155: case 158: case 159: case 160: case 166: case 170: case 195:
    return ParseFloat(text, expected);
  default:
    return 0;
  }
}
