// The fixed-function vertex program: transforms (with vertex blending), Direct3D 9 lighting in camera
// space, vertex fog, texture coordinate generation and transforms, point size; or, for pre-transformed
// vertices, screen coordinates back into clip space.
#include "GlFixedFunction.h"
#include "GlFixedFunctionText.h"

namespace fernmoor::d3d9 {

namespace {

// The result is GLSL text to paste into the program, not a colour value. The attributes named here
// are declared only when hasDiffuse or hasSpecular is set, so a key that picks one as a source
// needs that flag too.
const char *SourceColor(uint8_t source, const char *material) {
  switch (source) {
    case kFromColor1: return "fm_a_COLOR0";
    case kFromColor2: return "fm_a_COLOR1";
    default: return material;
  }
}

// The input set widened as Direct3D does before a texture matrix: the first missing component is 1.
const char *WidenedForMatrix(uint8_t size) {
  // Each string is itself a printf format whose one argument is the attribute name. For size 2,
  // the 1 in third place lets the matrix's third row translate a 2D coordinate.
  switch (size) {
    case 1: return "vec4(%s.x, 1.0, 0.0, 0.0)";
    case 2: return "vec4(%s.xy, 1.0, 0.0)";
    case 3: return "vec4(%s.xyz, 1.0)";
    default: return "%s";
  }
}

// Writes the code for one light in its own braces, so that L, att and the other locals can repeat
// for the next. It reads eye, n and toViewer, which Transformed declares, and adds to the sums
// Colors declares.
void Light(std::string &s, const FixedFunctionVertexKey &k, UINT i) {
  const uint8_t type = k.lightTypes[i];
  Append(s, "  {\n");
  if (type == D3DLIGHT_DIRECTIONAL) {
    Append(s, "    vec3 L = -fm_ff.lightDirection[%u].xyz;\n    float att = 1.0;\n", i);
  } else {
    // Past the range in lightPosition.w the light gives nothing. Otherwise, with factors (1, 0,
    // 0.25) at distance 2, den is 1 + 0 + 0.25 * 4 = 2 and att is 0.5.
    Append(s,
           "    vec3 d = fm_ff.lightPosition[%u].xyz - eye;\n"
           "    float dist = length(d);\n"
           "    vec3 L = dist > 0.0 ? d / dist : vec3(0.0);\n"
           "    vec3 a = fm_ff.lightAttenuation[%u].xyz;\n"
           "    float den = a.x + a.y * dist + a.z * dist * dist;\n"
           "    float att = dist > fm_ff.lightPosition[%u].w ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n",
           i, i, i);
    // -L runs from the light to the vertex, so rho is the cosine of the angle off the light's
    // axis, provided lightDirection has unit length. With cone (0.9, 0.7, 5, 1) and rho 0.8 the
    // factor is (0.8 - 0.7) * 5 = 0.5.
    if (type == D3DLIGHT_SPOT)
      Append(s,
             "    vec4 cone = fm_ff.lightSpot[%u];\n"
             "    float rho = dot(-L, fm_ff.lightDirection[%u].xyz);\n"
             "    att *= rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 : pow((rho - cone.y) * cone.z, cone.w));\n",
             i, i);
  }
  // The ambient part fades with distance and cone but ignores the surface's angle; only diffuse is
  // scaled by the cosine.
  Append(s,
         "    ambient += att * fm_ff.lightAmbient[%u].rgb;\n"
         "    diffuse += att * max(dot(n, L), 0.0) * fm_ff.lightDiffuse[%u].rgb;\n",
         i, i);
  if (k.specular)
    Append(s,
           "    float nh = dot(n, normalize(L + toViewer));\n"
           // A light behind the surface gives no highlight, whatever the half vector says.
           "    if (nh > 0.0 && dot(n, L) > 0.0) specular += att * pow(nh, fm_ff.materialPower.x) * fm_ff.lightSpecular[%u].rgb;\n",
           i);
  Append(s, "  }\n");
}

// viewport.z, viewport.w and viewportZ.y are multipliers, not sizes: with origin 0 and factor
// 1/640, pixel 320 gives 320 / 640 * 2 - 1 = 0. Y is flipped because pixel rows count downwards.
// No eye, n or toViewer is declared on this path, so the key must not ask for lighting, distance
// fog or generated coordinates here.
void Pretransformed(std::string &s) {
  // Screen pixels into clip space through the viewport; w is 1/rhw so that perspective-correct
  // interpolation and w-fog see the original depth.
  Append(s,
         "  vec4 p = fm_a_POSITIONT0;\n"
         "  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
         "  vec3 ndc = vec3((p.x - fm_ff.viewport.x) * fm_ff.viewport.z * 2.0 - 1.0,\n"
         "                  1.0 - (p.y - fm_ff.viewport.y) * fm_ff.viewport.w * 2.0,\n"
         "                  (p.z - fm_ff.viewportZ.x) * fm_ff.viewportZ.y);\n"
         "  gl_Position = vec4(ndc * w, w);\n");
}

// Declares eye, n and toViewer for the writers that run after it. Vectors stand to the left of the
// matrices, the row-vector order of Direct3D.
void Transformed(std::string &s, const FixedFunctionVertexKey &k) {
  if (k.blendWeights == 0) {
    Append(s, "  vec3 eye = (fm_a_POSITION0 * fm_ff.worldView[0]).xyz;\n");
    Append(s, "  vec3 n = %s;\n", k.hasNormal ? "fm_a_NORMAL0 * mat3(fm_ff.normalMatrix[0])" : "vec3(0.0)");
  } else {
    // The last weight is what the others leave of 1.
    Append(s, "  float weight[4];\n  float rest = 1.0;\n");
    // N weights blend N + 1 matrices: weights 0.5 and 0.3 leave 0.2 for the third. The array holds
    // four entries, so blendWeights must not exceed 3.
    for (UINT i = 0; i < k.blendWeights; ++i)
      Append(s, "  weight[%u] = fm_a_BLENDWEIGHT0[%u];\n  rest -= weight[%u];\n", i, i, i);
    Append(s, "  weight[%u] = rest;\n  vec3 eye = vec3(0.0);\n  vec3 n = vec3(0.0);\n", k.blendWeights);
    for (UINT i = 0; i <= k.blendWeights; ++i) {
      Append(s, "  eye += weight[%u] * (fm_a_POSITION0 * fm_ff.worldView[%u]).xyz;\n", i, i);
      if (k.hasNormal) Append(s, "  n += weight[%u] * (fm_a_NORMAL0 * mat3(fm_ff.normalMatrix[%u]));\n", i, i);
    }
  }
  // A vertex without a normal, or blended normals that cancel out, leaves n at zero, and
  // normalising that would be undefined.
  if (k.normalize) Append(s, "  n = dot(n, n) > 0.0 ? normalize(n) : n;\n");
  Append(s, "  gl_Position = vec4(eye, 1.0) * fm_ff.projection;\n");
  // The camera sits at the origin looking along +z, so the way to the viewer is -eye, or simply -z
  // when the viewer is taken as infinitely far away.
  if (k.localViewer) {
    Append(s, "  vec3 toViewer = dot(eye, eye) > 0.0 ? -normalize(eye) : vec3(0.0, 0.0, -1.0);\n");
  } else {
    Append(s, "  vec3 toViewer = vec3(0.0, 0.0, -1.0);\n");
  }
}

void Colors(std::string &s, const FixedFunctionVertexKey &k) {
  // Both outputs are written even when the vertex has no colours: white for diffuse, zero with
  // zero alpha for specular.
  if (!k.lighting) {
    Append(s, "  fm_v_COLOR0 = %s;\n", k.hasDiffuse ? "fm_a_COLOR0" : "vec4(1.0)");
    Append(s, "  fm_v_COLOR1 = %s;\n", k.hasSpecular ? "fm_a_COLOR1" : "vec4(0.0)");
    return;
  }
  Append(s, "  vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);\n");
  // The first slot without a type ends the loop, so the key must pack its lights at the front, in
  // the order of the uniform arrays.
  for (UINT i = 0; i < kFixedFunctionLights && k.lightTypes[i]; ++i) Light(s, k, i);
  const char *cd = SourceColor(k.diffuseSource, "fm_ff.materialDiffuse");
  const char *ca = SourceColor(k.ambientSource, "fm_ff.materialAmbient");
  const char *ce = SourceColor(k.emissiveSource, "fm_ff.materialEmissive");
  // With emissive 0.1, ambient material 0.5 under 0.4 of ambient light, and diffuse material 0.8
  // under 0.5, a channel is 0.1 + 0.2 + 0.4 = 0.7. Alpha comes from the diffuse source alone;
  // lights do not change it.
  Append(s,
         "  fm_v_COLOR0 = clamp(vec4(%s.rgb + %s.rgb * (fm_ff.globalAmbient.rgb + ambient) + %s.rgb * diffuse, "
         "%s.a), 0.0, 1.0);\n",
         ce, ca, cd, cd);
  if (k.specular) {
    const char *cs = SourceColor(k.specularSource, "fm_ff.materialSpecular");
    Append(s, "  fm_v_COLOR1 = clamp(vec4(%s.rgb * specular, %s.a), 0.0, 1.0);\n", cs, cs);
  } else {
    Append(s, "  fm_v_COLOR1 = vec4(0.0);\n");
  }
}

void Fog(std::string &s, const FixedFunctionVertexKey &k) {
  if (k.fog == kVertexFogNone) return;
  if (k.fog == kVertexFogSpecularAlpha) {
    // Reads back what Colors wrote, so Fog has to run after it.
    Append(s, "  fm_v_FOG0 = fm_v_COLOR1.a;\n");
    return;
  }
  Append(s, "  float fogDistance = %s;\n", k.rangeFog ? "length(eye)" : "eye.z");
  switch (k.fog) {
    // With the end (y) at 100 and the factor (w) at 0.02, distance 75 gives 25 * 0.02 = 0.5. A
    // factor of 0 turns the ramp into a hard edge: 1 up to the end, 0 beyond.
    case kVertexFogLinear:
      Append(s,
             "  fm_v_FOG0 = clamp(fm_ff.fogParams.w != 0.0 ? (fm_ff.fogParams.y - fogDistance) * fm_ff.fogParams.w"
             " : step(fogDistance, fm_ff.fogParams.y), 0.0, 1.0);\n");
      break;
    case kVertexFogExp:
      Append(s, "  fm_v_FOG0 = clamp(exp(-fm_ff.fogParams.z * fogDistance), 0.0, 1.0);\n");
      break;
    default:
      Append(s, "  float fogExponent = fm_ff.fogParams.z * fogDistance;\n"
                "  fm_v_FOG0 = clamp(exp(-fogExponent * fogExponent), 0.0, 1.0);\n");
      break;
  }
}

void TexCoords(std::string &s, const FixedFunctionVertexKey &k) {
  for (UINT i = 0; i < kTextureStages; ++i) {
    const FixedFunctionTexCoordOut &t = k.texCoords[i];
    if (t.index == kNoTexCoordOutput) continue;
    std::string input;
    // The key holds the upper half of the D3DTSS_TCI_ value, so shifting by 16 restores the
    // constant to compare with.
    if (t.generate) {
      switch (t.generate << 16) {
        case D3DTSS_TCI_CAMERASPACENORMAL: input = "vec4(n, 1.0)"; break;
        case D3DTSS_TCI_CAMERASPACEPOSITION: input = "vec4(eye, 1.0)"; break;
        case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: input = "vec4(reflect(-toViewer, n), 1.0)"; break;
        default:
          // Sphere map: the reflection's direction on the unit sphere seen from the front; up is the top (v = 0).
          Append(s,
                 "  vec3 r%u = reflect(-toViewer, n);\n"
                 "  float m%u = 2.0 * sqrt(r%u.x * r%u.x + r%u.y * r%u.y + (1.0 - r%u.z) * (1.0 - r%u.z));\n",
                 i, i, i, i, i, i, i, i);
          // A reflection of (0, 0, -1) gives m = 4 and the centre (0.5, 0.5). For (0, 0, 1) m is
          // 0, and the guard returns the centre instead of dividing by it.
          Append(s, "  vec2 sphere%u = m%u > 0.0 ? vec2(0.5 + r%u.x / m%u, 0.5 - r%u.y / m%u) : vec2(0.5);\n", i, i, i,
                 i, i, i);
          input = Format(t.count ? "vec4(sphere%u, 1.0, 0.0)" : "vec4(sphere%u, 0.0, 1.0)", i);
          break;
      }
    } else if (t.inputSize == 0) {
      input = "vec4(0.0, 0.0, 0.0, 1.0)";
    } else {
      const std::string name = Format("fm_a_TEXCOORD%u", t.index);
      if (t.count) {
        Append(input, WidenedForMatrix(t.inputSize), name.c_str());
      } else {
        input = name;
      }
    }
    if (!t.count) {
      Append(s, "  fm_v_TEXCOORD%u = %s;\n", i, input.c_str());
      continue;
    }
    Append(s, "  fm_v_TEXCOORD%u = %s * fm_ff.textureMatrix[%u];\n", i, input.c_str(), i);
    // A count of 2 keeps xy and writes zeros after it. A count of 0 has already left the loop, so
    // the empty entry only keeps the indices aligned.
    static const char *kKeep[] = {"", "x", "xy", "xyz"};
    // The count tells the fixed-function stages what to read; a pixel shader gets the whole product.
    if (t.count < 4 && !k.wholeCoordinates)
      Append(s, "  fm_v_TEXCOORD%u = vec4(fm_v_TEXCOORD%u.%s%s);\n", i, i, kKeep[t.count],
             t.count == 1 ? ", 0.0, 0.0, 0.0" : t.count == 2 ? ", 0.0, 0.0" : ", 0.0");
  }
}

void PointSize(std::string &s, const FixedFunctionVertexKey &k) {
  Append(s, "  float size = %s;\n", k.hasPointSize ? "fm_a_PSIZE0" : "fm_ff.pointSize.x");
  // With pointScale (0, 0, 1) and distance 4, scale is 16 and the size is multiplied by
  // pointSize.w * 0.25. Pre-transformed vertices have no eye to measure from.
  if (k.pointScale && !k.pretransformed)
    Append(s,
           "  float distance = length(eye);\n"
           "  float scale = fm_ff.pointScale.x + fm_ff.pointScale.y * distance + fm_ff.pointScale.z * distance * distance;\n"
           "  size = scale > 0.0 ? fm_ff.pointSize.w * size * sqrt(1.0 / scale) : size;\n");
  // Not raised to one pixel here: the shared vertex epilogue drops points of size 0.
  Append(s, "  gl_PointSize = clamp(size, fm_ff.pointSize.y, max(fm_ff.pointSize.y, fm_ff.pointSize.z));\n");
}

}  // namespace

// Declares just the inputs and outputs the key calls for, then writes the body. The flags tested
// here must match those the body writers test, or the text would use undeclared names.
std::string FixedFunctionVertexGlsl(const FixedFunctionKey &key) {
  const FixedFunctionVertexKey &k = key.vertex;
  std::string s;
  s.reserve(4096);
  s += "#version 330 core\n";
  s += FixedFunctionBlockGlsl();
  if (k.pretransformed) {
    s += "in vec4 fm_a_POSITIONT0;\n";
  } else {
    s += "in vec4 fm_a_POSITION0;\n";
    if (k.hasNormal) s += "in vec3 fm_a_NORMAL0;\n";
    if (k.blendWeights) s += "in vec4 fm_a_BLENDWEIGHT0;\n";
  }
  if (k.hasDiffuse) s += "in vec4 fm_a_COLOR0;\n";
  if (k.hasSpecular) s += "in vec4 fm_a_COLOR1;\n";
  if (k.hasPointSize) s += "in float fm_a_PSIZE0;\n";
  // Several stages may read the same input set, and GLSL rejects a second declaration of one name.
  bool declared[kTextureStages] = {};
  for (const FixedFunctionTexCoordOut &t : k.texCoords)
    if (t.index != kNoTexCoordOutput && !t.generate && t.inputSize && !declared[t.index]) {
      declared[t.index] = true;
      Append(s, "in vec4 fm_a_TEXCOORD%u;\n", t.index);
    }
  const char *flat = k.flatShade ? "flat " : "";
  Append(s, "%sout vec4 fm_v_COLOR0;\n%sout vec4 fm_v_COLOR1;\n", flat, flat);
  // Outputs are numbered by stage, inputs by t.index: stage 1 reading set 0 turns fm_a_TEXCOORD0
  // into fm_v_TEXCOORD1.
  for (UINT i = 0; i < kTextureStages; ++i)
    if (k.texCoords[i].index != kNoTexCoordOutput) Append(s, "out vec4 fm_v_TEXCOORD%u;\n", i);
  if (k.fog != kVertexFogNone) s += "out float fm_v_FOG0;\n";
  s += "void main() {\n";
  if (k.pretransformed) {
    Pretransformed(s);
  } else {
    Transformed(s, k);
  }
  // The order matters: Colors and the writers after it use the locals of the transform step, and
  // Fog may read the specular output.
  Colors(s, k);
  Fog(s, k);
  TexCoords(s, k);
  PointSize(s, k);
  s += "}\n";
  return s;
}

}  // namespace fernmoor::d3d9
