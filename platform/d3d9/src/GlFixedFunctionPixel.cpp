// The fixed-function pixel program (the texture stages and the specular add) and the pixel epilogue
// that every pixel program ends with (fog blend, alpha test).
#include <cstring>
#include <iterator>

#include "GlFixedFunction.h"
#include "GlFixedFunctionText.h"

namespace fernmoor::d3d9 {

namespace {

std::string ArgExpr(uint8_t arg, UINT stage) {
  std::string base;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: base = "current"; break;
    case D3DTA_TEXTURE: base = Format("tex%u", stage); break;
    case D3DTA_TFACTOR: base = "fm_ff.textureFactor"; break;
    case D3DTA_SPECULAR: base = "fm_v_COLOR1"; break;
    case D3DTA_TEMP: base = "temp"; break;
    case D3DTA_CONSTANT: base = Format("fm_ff.stageConstant[%u]", stage); break;
    default: base = "fm_v_COLOR0"; break;
  }
  if (arg & D3DTA_ALPHAREPLICATE) base = Format("vec4(%s.a)", base.c_str());
  if (arg & D3DTA_COMPLEMENT) base = Format("(vec4(1.0) - %s)", base.c_str());
  return base;
}

// The expression of a stage operation on the channels `sw` ("rgb" or "a") of args x0, x1, x2.
std::string OpExpr(uint8_t op, const char *x, const char *sw, UINT stage, UINT stageCount) {
  const std::string arg0 = Format("%s0.%s", x, sw), arg1 = Format("%s1.%s", x, sw), arg2 = Format("%s2.%s", x, sw);
  const std::string alpha1 = Format("%s1.a", x);
  const char *a0 = arg0.c_str(), *a1 = arg1.c_str(), *a2 = arg2.c_str(), *l1 = alpha1.c_str();
  switch (op) {
    case D3DTOP_SELECTARG1: return arg1;
    case D3DTOP_SELECTARG2: return arg2;
    case D3DTOP_MODULATE: return Format("%s * %s", a1, a2);
    case D3DTOP_MODULATE2X: return Format("%s * %s * 2.0", a1, a2);
    case D3DTOP_MODULATE4X: return Format("%s * %s * 4.0", a1, a2);
    case D3DTOP_ADD: return Format("%s + %s", a1, a2);
    case D3DTOP_ADDSIGNED: return Format("%s + %s - 0.5", a1, a2);
    case D3DTOP_ADDSIGNED2X: return Format("(%s + %s - 0.5) * 2.0", a1, a2);
    case D3DTOP_SUBTRACT: return Format("%s - %s", a1, a2);
    case D3DTOP_ADDSMOOTH: return Format("%s + %s - %s * %s", a1, a2, a1, a2);
    case D3DTOP_BLENDDIFFUSEALPHA: return Format("mix(%s, %s, fm_v_COLOR0.a)", a2, a1);
    case D3DTOP_BLENDTEXTUREALPHA: return Format("mix(%s, %s, tex%u.a)", a2, a1, stage);
    case D3DTOP_BLENDFACTORALPHA: return Format("mix(%s, %s, fm_ff.textureFactor.a)", a2, a1);
    case D3DTOP_BLENDTEXTUREALPHAPM: return Format("%s + %s * (1.0 - tex%u.a)", a1, a2, stage);
    case D3DTOP_BLENDCURRENTALPHA: return Format("mix(%s, %s, current.a)", a2, a1);
    case D3DTOP_PREMODULATE:
      // Modulated by the next stage's texture.
      return stage + 1 < stageCount ? Format("%s * tex%u.%s", a1, stage + 1, sw) : arg1;
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return Format("%s + %s * %s", a1, l1, a2);
    case D3DTOP_MODULATECOLOR_ADDALPHA: return Format("%s * %s + %s", a1, a2, l1);
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return Format("(1.0 - %s) * %s + %s", l1, a2, a1);
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return Format("(1.0 - %s) * %s + %s", a1, a2, l1);
    case D3DTOP_DOTPRODUCT3: {
      const std::string d = Format("4.0 * dot(%s1.rgb - 0.5, %s2.rgb - 0.5)", x, x);
      return std::strcmp(sw, "rgb") == 0 ? Format("vec3(%s)", d.c_str()) : d;
    }
    case D3DTOP_MULTIPLYADD: return Format("%s + %s * %s", a0, a1, a2);
    case D3DTOP_LERP: return Format("mix(%s, %s, %s)", a2, a1, a0);
    default: return Format("current.%s", sw);  // DISABLE (alpha), bump mapping: the stage passes on
  }
}

void DeclareArgs(std::string &s, const char *x, uint8_t op, const uint8_t (&args)[3], UINT stage) {
  const unsigned used = StageOpArgs(op) | (op == D3DTOP_DOTPRODUCT3 ? 6u : 0u);
  for (int n = 0; n < 3; ++n)
    if (used & (1u << n)) Append(s, "    vec4 %s%d = %s;\n", x, n, ArgExpr(args[n], stage).c_str());
}

// The coordinate a stage samples with, projected where its flags say so.
std::string Coordinate(const FixedFunctionPixelKey &k, UINT i) {
  const FixedFunctionStageKey &st = k.stages[i];
  // A sprite's (0, 0) is its top-left corner; GL counts gl_PointCoord.y from the other edge of our
  // top-down targets.
  const std::string name = k.pointSprite ? std::string("vec4(gl_PointCoord.x, 1.0 - gl_PointCoord.y, 0.0, 1.0)")
                                         : Format("fm_v_TEXCOORD%u", i);
  const char *c = name.c_str();
  static const char *kComponent[] = {"x", "x", "y", "z", "w"};
  switch (st.texture) {
    case kTextureCube: return Format("%s.xyz", c);
    case kTextureVolume: return st.projectBy ? Format("%s.xyz / %s.%s", c, c, kComponent[st.projectBy]) : Format("%s.xyz", c);
    default: return st.projectBy ? Format("%s.xy / %s.%s", c, c, kComponent[st.projectBy]) : Format("%s.xy", c);
  }
}

void SampleTextures(std::string &s, const FixedFunctionPixelKey &k) {
  for (UINT i = 0; i < k.stageCount; ++i) {
    const FixedFunctionStageKey &st = k.stages[i];
    if (st.texture == kTextureNone) {
      Append(s, "  vec4 tex%u = vec4(1.0);\n", i);  // what still reads a missing texture reads white
      continue;
    }
    std::string coordinate = Coordinate(k, i);
    const FixedFunctionStageKey *bump = i > 0 ? &k.stages[i - 1] : nullptr;
    const bool bumped = bump && (bump->colorOp == D3DTOP_BUMPENVMAP || bump->colorOp == D3DTOP_BUMPENVMAPLUMINANCE);
    if (bumped && st.texture != kTextureCube) {
      // The previous stage's (du, dv) through its bump matrix moves this stage's coordinate.
      Append(s,
             "  vec4 bm%u = fm_ff.bumpMatrix[%u];\n"
             "  vec2 offset%u = vec2(tex%u.r * bm%u.x + tex%u.g * bm%u.z, tex%u.r * bm%u.y + tex%u.g * bm%u.w);\n",
             i, i - 1, i, i - 1, i, i - 1, i, i - 1, i, i - 1, i);
      coordinate = Format(st.texture == kTextureVolume ? "(%s + vec3(offset%u, 0.0))" : "(%s + offset%u)",
                          coordinate.c_str(), i);
    }
    Append(s, "  vec4 tex%u = texture(fm_s%u, %s);\n", i, i, coordinate.c_str());
    if (bumped && bump->colorOp == D3DTOP_BUMPENVMAPLUMINANCE)
      Append(s, "  tex%u.rgb *= clamp(tex%u.b * fm_ff.bumpLuminance[%u].x + fm_ff.bumpLuminance[%u].y, 0.0, 1.0);\n", i,
             i - 1, i - 1, i - 1);
  }
}

bool IsTexture(uint8_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// A stage without a texture passes its other input through, as Direct3D's drivers do: an argument
// select of the texture becomes the stage's input (CURRENT), a two-argument operation with the
// texture on one side becomes a select of the other side. What else reads the texture reads white.
void PassUntextured(uint8_t &op, uint8_t (&args)[3]) {
  const unsigned used = StageOpArgs(op);
  if (op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2) {
    if (IsTexture(args[op == D3DTOP_SELECTARG1 ? 1 : 2])) op = D3DTOP_SELECTARG1, args[1] = D3DTA_CURRENT;
    return;
  }
  if (used != 6 || op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM || op == D3DTOP_PREMODULATE)
    return;
  if (IsTexture(args[1]) && !IsTexture(args[2])) op = D3DTOP_SELECTARG1, args[1] = args[2];
  else if (IsTexture(args[2]) && !IsTexture(args[1])) op = D3DTOP_SELECTARG1;
}

void Stage(std::string &s, const FixedFunctionPixelKey &k, UINT i) {
  const FixedFunctionStageKey &st = k.stages[i];
  Append(s, "  {\n");
  uint8_t colorOp = st.colorOp, alphaOp = st.alphaOp;
  uint8_t colorArgs[3] = {st.colorArg0, st.colorArg1, st.colorArg2};
  uint8_t alphaArgs[3] = {st.alphaArg0, st.alphaArg1, st.alphaArg2};
  if (st.texture == kTextureNone) {
    PassUntextured(colorOp, colorArgs);
    PassUntextured(alphaOp, alphaArgs);
  }
  DeclareArgs(s, "c", colorOp, colorArgs, i);
  if (colorOp == D3DTOP_DOTPRODUCT3) {
    // The dot product goes to every channel, alpha included.
    Append(s, "    float alpha = %s;\n    vec3 rgb = vec3(alpha);\n", OpExpr(colorOp, "c", "a", i, k.stageCount).c_str());
  } else {
    Append(s, "    vec3 rgb = %s;\n", OpExpr(colorOp, "c", "rgb", i, k.stageCount).c_str());
    DeclareArgs(s, "a", alphaOp, alphaArgs, i);
    Append(s, "    float alpha = %s;\n", OpExpr(alphaOp, "a", "a", i, k.stageCount).c_str());
  }
  Append(s, "    %s = clamp(vec4(rgb, alpha), 0.0, 1.0);\n  }\n", st.resultTemp ? "temp" : "current");
}

}  // namespace

std::string FixedFunctionPixelGlsl(const FixedFunctionKey &key) {
  const FixedFunctionPixelKey &k = key.pixel;
  std::string s;
  s.reserve(4096);
  s += "#version 330 core\n";
  s += FixedFunctionBlockGlsl();
  const char *flat = k.flatShade ? "flat " : "";
  Append(s, "%sin vec4 fm_v_COLOR0;\n%sin vec4 fm_v_COLOR1;\n", flat, flat);
  static const char *kSampler[] = {"", "sampler2D", "samplerCube", "sampler3D"};
  static_assert(std::size(kSampler) == kTextureVolume + 1);
  for (UINT i = 0; i < k.stageCount; ++i) {
    const uint8_t kind = k.stages[i].texture;
    if (kind == kTextureNone) continue;
    if (!k.pointSprite) Append(s, "in vec4 fm_v_TEXCOORD%u;\n", i);
    Append(s, "uniform %s fm_s%u;\n", kSampler[kind], i);
  }
  s += "layout(location = 0) out vec4 fm_o_COLOR0;\n";
  s += "void main() {\n  vec4 current = fm_v_COLOR0;\n  vec4 temp = vec4(0.0);\n";
  SampleTextures(s, k);
  for (UINT i = 0; i < k.stageCount; ++i) Stage(s, k, i);
  if (k.specular) s += "  current.rgb = clamp(current.rgb + fm_v_COLOR1.rgb, 0.0, 1.0);\n";
  s += "  fm_o_COLOR0 = current;\n}\n";
  return s;
}

std::string PixelEpilogueGlsl(const PixelEpilogueKey &key) {
  std::string s;
  if (key.fog || key.alphaFunc) s += FixedFunctionBlockGlsl();
  if (key.fog == 1) s += "in float fm_v_FOG0;\n";
  // A sprite's (0, 0) is its top-left corner; GL counts gl_PointCoord.y from the other edge of our
  // top-down targets.
  if (key.pointSprite)
    s += "vec4 fm_SpriteCoordinate() { return vec4(gl_PointCoord.x, 1.0 - gl_PointCoord.y, 0.0, 1.0); }\n";
  s += "void fm_PixelEpilogue() {\n";
  if (key.fog == 1) {
    s += "  float fogFactor = clamp(fm_v_FOG0, 0.0, 1.0);\n";
  } else if (key.fog == 2) {
    Append(s, "  float fogDepth = %s;\n", key.tableW ? "1.0 / gl_FragCoord.w" : "gl_FragCoord.z");
    switch (key.tableMode) {
      case D3DFOG_LINEAR:
        s += "  float fogFactor = clamp(fm_ff.fogParams.w != 0.0 ? (fm_ff.fogParams.y - fogDepth) * fm_ff.fogParams.w"
             " : step(fogDepth, fm_ff.fogParams.y), 0.0, 1.0);\n";
        break;
      case D3DFOG_EXP: s += "  float fogFactor = clamp(exp(-fm_ff.fogParams.z * fogDepth), 0.0, 1.0);\n"; break;
      default:
        s += "  float fogExponent = fm_ff.fogParams.z * fogDepth;\n"
             "  float fogFactor = clamp(exp(-fogExponent * fogExponent), 0.0, 1.0);\n";
        break;
    }
  }
  if (key.fog) s += "  fm_o_COLOR0.rgb = mix(fm_ff.fogColor.rgb, fm_o_COLOR0.rgb, fogFactor);\n";
  if (key.alphaFunc) {
    // Compared as the 8-bit value against ALPHAREF, as the hardware does.
    // By D3DCMPFUNC; ALWAYS makes no key (no test).
    static const char *kPass[] = {"", "false", "alpha < ref", "alpha == ref", "alpha <= ref",
                                  "alpha > ref", "alpha != ref", "alpha >= ref"};
    static_assert(std::size(kPass) == D3DCMP_ALWAYS);
    Append(s,
           "  float alpha = floor(clamp(fm_o_COLOR0.a, 0.0, 1.0) * 255.0 + 0.5);\n"
           "  float ref = fm_ff.alphaRef.x;\n"
           "  if (!(%s)) discard;\n",
           kPass[key.alphaFunc]);
  }
  s += "}\n";
  return s;
}

}  // namespace fernmoor::d3d9
