// Programs of the GL back end: a vertex and a pixel text (fixed-function or translated) joined
// with the epilogues every program shares, linked once and kept by the ids of their texts.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "d3d9types.h"

namespace fernmoor::d3d9 {

// Binding points of the uniform blocks, the same in every program.
enum GlBlock : GLuint {
  kVertexConstantsBlock = 0,
  kPixelConstantsBlock = 1,
  kFixedFunctionBlock = 2,
  kVertexIntConstantsBlock = 3,
  kPixelIntConstantsBlock = 4,
  kBlockCount = 5
};
extern const char *const kGlBlockNames[kBlockCount];

// User clip planes the vertex epilogue writes (as many as the device reports).
constexpr UINT kGlClipPlanes = 6;

// A varying as a program text declares it: `[qualifiers] in|out type fm_v_NAME;` at global scope.
struct GlslVarying {
  std::string name;
  std::string type;        // float, vec2, vec3 or vec4
  std::string qualifiers;  // interpolation qualifiers, kept
  size_t begin = 0, end = 0;  // the declaration's text, ';' included
};
std::vector<GlslVarying> FindVaryings(const std::string &source, bool outputs);

// Renames `void main(` to `void fm_main(`; false when the text has no main.
bool RenameMain(std::string &source);

// A pixel epilogue that defines `vec4 fm_SpriteCoordinate()` (a point sprite drawn with a pixel
// shader) has it replace every texture coordinate input of the program.
constexpr const char *kSpriteCoordinate = "fm_SpriteCoordinate";

// The texts that go to GL. The vertex side gets the half-pixel shift, clip distances and a point
// size clamped to the point range (fm_PointRange: min, max, whether points are drawn); the pixel
// side gets its inputs matched to what the vertex side writes (the epilogue's too) and the pixel
// epilogue (which defines fm_PixelEpilogue) after its main.
struct SplicedProgram {
  bool ok = false;
  std::string error;
  std::string vertex, pixel;
};
SplicedProgram SpliceProgram(const std::string &vertex, const std::string &pixel, const std::string &pixelEpilogue);

struct GlAttribute {
  GLint location = -1;
  BYTE usage = 0, usageIndex = 0;
  bool integer = false;
};

struct GlLinkedProgram {
  GLuint id = 0;
  bool ok = false;
  std::vector<GlAttribute> attributes;
  std::array<GLint, kBlockCount> blockBytes{};  // what the program declares; 0 for a block it lacks
  GLint halfPixel = -1, clipPlanes = -1, pointSize = -1, pointRange = -1;
  // Those three as last set: a draw sets only what changed (each set makes the driver upload the
  // program's uniforms again).
  struct PlainUniforms {
    std::array<float, 2> halfPixel{};
    std::array<float, 4 * kGlClipPlanes> clipPlanes{};
    float pointSize = 0;
    std::array<float, 3> pointRange{};
  };
  mutable PlainUniforms lastSet{};
  mutable bool lastSetValid = false;
};

// Linked programs by the ids of their texts. Texts are interned once (the callers keep the id
// beside the text they made) so that a draw looks its program up by three numbers.
class CGlProgramCache {
 public:
  CGlProgramCache() = default;
  CGlProgramCache(const CGlProgramCache &) = delete;
  CGlProgramCache &operator=(const CGlProgramCache &) = delete;
  ~CGlProgramCache();  // the context must be current

  // The id of a text (the same id for the same text); 0 stands for "no text".
  UINT TextId(const std::string &text);
  // The program of a vertex, pixel and pixel-epilogue text; a failed one (ok false) is kept too,
  // so that its error is reported once.
  const GlLinkedProgram &Get(UINT vertex, UINT pixel, UINT epilogue);
  size_t Size() const { return m_programs.size(); }

 private:
  GlLinkedProgram Link(const std::string &vertex, const std::string &pixel, const std::string &epilogue);
  std::unordered_map<std::string, UINT> m_ids;
  std::vector<const std::string *> m_texts{nullptr};
  std::unordered_map<UINT64, GlLinkedProgram> m_programs;
  UINT m_lastVertex = 0, m_lastPixel = 0, m_lastEpilogue = 0;
  const GlLinkedProgram *m_last = nullptr;
};

// Splits `fm_a_<USAGE><n>` into its usage and index; false for other names.
bool ParseAttributeName(const std::string &name, BYTE &usage, BYTE &usageIndex);

}  // namespace fernmoor::d3d9
