/*
 * Turns the text of a case file into a ShaderCase and its shader sources into bytecode. The parser
 * walks the text line by line in one of two states: inside a shader block it collects raw lines,
 * outside it splits a line into words and lets the first word choose the branch. The branches
 * share the word list and two helpers that check the register and the numbers, and a bad line ends
 * the parse with its line number. The case is filled in a local object and handed over after the
 * closing checks, so a refused text leaves the caller's result as it was.
 */
#include "ShaderCase.h"

#include <charconv>
#include <sstream>

#include "d3dx9shader.h"

namespace fernmoor::d3d9::testing {

namespace {

bool ParseFloat(const std::string &word, float *value) {
  // The whole word has to be used up, so "1.5" passes and "1.5f" does not. A word such as "0x10"
  // stops after its first digit and fails here, which is why numbers are also tried as integers.
  const char *end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

bool ParseInt(const std::string &word, long long *value) {
  int base = 10;
  std::string digits = word;
  bool negative = false;
  if (!digits.empty() && digits[0] == '-') negative = true, digits.erase(0, 1);
  // from_chars does not take a "0x" prefix even in base 16, so it is cut off by hand. "-0x10"
  // loses its sign, then its prefix, is read as 16 and ends as -16. A bare "-" or "0x" leaves
  // nothing and is refused.
  if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) base = 16, digits.erase(0, 2);
  if (digits.empty()) return false;
  const char *end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, *value, base);
  if (ec != std::errc() || ptr != end) return false;
  if (negative) *value = -*value;
  return true;
}

bool ParseColour(const std::string &word, D3DCOLOR *colour) {
  long long v = 0;
  // The value is held in 64 bits, so 0xFF000000 fits without turning negative and 0x100000000 can
  // be told apart and refused.
  if (!ParseInt(word, &v) || v < 0 || v > 0xFFFFFFFFLL) return false;
  *colour = static_cast<D3DCOLOR>(v);
  return true;
}

bool ParseKind(const std::string &word, SamplerKind *kind) {
  if (word == "2d") *kind = SamplerKind::Texture2D;
  else if (word == "cube") *kind = SamplerKind::Cube;
  else if (word == "volume") *kind = SamplerKind::Volume;
  else return false;
  return true;
}

}  // namespace

bool ParseShaderCase(const std::string &text, ShaderCase *result, std::string *error) {
  ShaderCase c;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Points at the source being collected inside the local case, and is null between blocks.
  ShaderSource *block = nullptr;
  // Returns false so that a branch can report and leave in one statement. The number is that of
  // the last line read, also for the checks after the loop.
  const auto fail = [&](const std::string &why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (block) {
      // Only a line that is exactly "end" closes the block. Everything else goes to the shader
      // untouched, blank lines and lines with '#' included, so HLSL preprocessor lines survive.
      if (line == "end") block = nullptr;
      else block->text += line + "\n";
      continue;
    }
    std::istringstream fields(line);
    std::vector<std::string> w;
    for (std::string word; fields >> word;) {
      // A word that starts with '#' drops the rest of the line, so a remark may also follow
      // values.
      if (word[0] == '#') break;
      w.push_back(word);
    }
    if (w.empty()) continue;
    const std::string &key = w[0];
    std::vector<float> floats;
    std::vector<long long> ints;
    // Reads exactly count words starting at word from, and fails when there are more or fewer.
    // Both vectors are cleared on entry, so a branch may try one count and then another.
    const auto numbers = [&](std::size_t from, std::size_t count) {
      floats.clear();
      ints.clear();
      if (w.size() != from + count) return false;
      for (std::size_t i = from; i < w.size(); ++i) {
        float f = 0;
        long long n = 0;
        const bool isInt = ParseInt(w[i], &n);
        // Each number is kept in both forms, and the integer reading wins when it works. "0x10"
        // gives 16.0 and 16, while "1.5" gives 1.5 and a truncated 1.
        if (!ParseFloat(w[i], &f) && !isInt) return false;
        floats.push_back(isInt ? static_cast<float>(n) : f);
        ints.push_back(isInt ? n : static_cast<long long>(f));
      }
      return true;
    };
    const auto index = [&](long long limit) -> int {
      long long n = 0;
      // The second word has to be an integer from 0 to limit - 1. A missing word, a malformed one
      // and one out of range all come back as -1.
      if (w.size() < 2 || !ParseInt(w[1], &n) || n < 0 || n >= limit) return -1;
      return static_cast<int>(n);
    };
    if (key == "vs" || key == "ps") {
      ShaderSource &s = key == "vs" ? c.vertex : c.pixel;
      // With a profile the source is later compiled as HLSL, with the key alone it is assembled.
      // The text itself starts on the next line.
      if (w.size() == 4 && w[1] == "hlsl") s.profile = w[2], s.entry = w[3];
      else if (w.size() != 1) return fail("'" + key + "' takes nothing or 'hlsl <profile> <entry>'");
      block = &s;
    } else if (key == "vc" || key == "pc") {
      const int n = index(key == "vc" ? 256 : 224);
      if (n < 0 || !numbers(2, 4)) return fail("'" + key + " <register> x y z w'");
      auto &file = key == "vc" ? c.draw.vertexFloats : c.draw.pixelFloats;
      for (int k = 0; k < 4; ++k) file[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = floats[static_cast<std::size_t>(k)];
    } else if (key == "vi" || key == "pi") {
      const int n = index(16);
      if (n < 0 || !numbers(2, 4)) return fail("'" + key + " <register> a b c d'");
      auto &file = key == "vi" ? c.draw.vertexInts : c.draw.pixelInts;
      for (int k = 0; k < 4; ++k) file[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = static_cast<int>(ints[static_cast<std::size_t>(k)]);
    } else if (key == "vb" || key == "pb") {
      const int n = index(16);
      if (n < 0 || !numbers(2, 1)) return fail("'" + key + " <register> 0|1'");
      (key == "vb" ? c.draw.vertexBools : c.draw.pixelBools)[static_cast<std::size_t>(n)] = ints[0] != 0;
    } else if (key == "attr") {
      if (w.size() < 2) return fail("'attr <USAGE><n> ...'");
      auto &corners = c.draw.attributes[w[1]];
      // Four values are written to all corners. Sixteen are split by k / 4 and k % 4, so value 6
      // lands in corner 1 (top-right), component 2.
      if (numbers(2, 4)) {
        for (auto &corner : corners)
          for (std::size_t k = 0; k < 4; ++k) corner[k] = floats[k];
      } else if (numbers(2, 16)) {
        for (std::size_t k = 0; k < 16; ++k) corners[k / 4][k % 4] = floats[k];
      } else {
        return fail("'attr " + w[1] + "' takes 4 values (all corners) or 16 (top-left, top-right, bottom-left, bottom-right)");
      }
    } else if (key == "texture") {
      const int unit = index(20);
      HarnessTexture t;
      if (unit < 0 || w.size() < 3 || !ParseKind(w[2], &t.kind)) return fail("'texture <unit> 2d|cube|volume ...'");
      std::size_t at = 3;
      // A cube gives one edge length, a 2D texture width and height, a volume depth as well. Sizes
      // not given stay 1.
      const unsigned dims = t.kind == SamplerKind::Volume ? 3 : t.kind == SamplerKind::Cube ? 1 : 2;
      if (w.size() < at + dims) return fail("the texture's size is missing");
      unsigned size[3] = {1, 1, 1};
      for (unsigned k = 0; k < dims; ++k) {
        long long n = 0;
        if (!ParseInt(w[at + k], &n) || n < 1 || n > 64) return fail("texture sizes run from 1 to 64");
        size[k] = static_cast<unsigned>(n);
      }
      at += dims;
      t.width = size[0];
      t.height = t.kind == SamplerKind::Cube ? size[0] : size[1];
      t.depth = size[2];
      // A 2 by 2 texture needs 4 colours, a cube of edge 2 needs 2 * 2 * 6 = 24. The size check
      // above guarantees that w.size() - at cannot wrap below zero.
      const std::size_t texels = std::size_t{t.width} * t.height * t.depth * (t.kind == SamplerKind::Cube ? 6 : 1);
      if (w.size() - at != texels) return fail("the texture needs " + std::to_string(texels) + " colours");
      for (std::size_t k = at; k < w.size(); ++k) {
        D3DCOLOR colour = 0;
        if (!ParseColour(w[k], &colour)) return fail("'" + w[k] + "' is not a colour");
        t.texels.push_back(colour);
      }
      c.draw.textures[static_cast<unsigned>(unit)] = t;
    } else if (key == "linear") {
      const int unit = index(20);
      // A texture line replaces the whole entry of its unit, filter flag included, so the flag has
      // to be set after it. The count test also keeps operator[] from adding an empty texture.
      if (unit < 0 || !c.draw.textures.count(static_cast<unsigned>(unit))) return fail("'linear <unit>' after its texture");
      c.draw.textures[static_cast<unsigned>(unit)].linear = true;
    } else if (key == "bumpenv" || key == "bumplum") {
      const int stage = index(8);
      const std::size_t count = key == "bumpenv" ? 4 : 2;
      if (stage < 0 || !numbers(2, count)) return fail("'bumpenv <stage> m00 m01 m10 m11' or 'bumplum <stage> scale offset'");
      auto &row = (key == "bumpenv" ? c.draw.bumpMatrix : c.draw.bumpLuminance)[static_cast<std::size_t>(stage)];
      for (std::size_t k = 0; k < count; ++k) row[k] = floats[k];
    } else if (key == "kind") {
      const int stage = index(16);
      if (stage < 0 || w.size() != 3 || !ParseKind(w[2], &c.boundKinds[static_cast<std::size_t>(stage)]))
        return fail("'kind <stage> 2d|cube|volume'");
    } else if (key == "clear") {
      if (w.size() != 2 || !ParseColour(w[1], &c.draw.clear)) return fail("'clear 0xAARRGGBB'");
    } else if (key == "tolerance") {
      if (!numbers(1, 1) || ints[0] < 0 || ints[0] > 255) return fail("'tolerance <0..255>'");
      c.tolerance = static_cast<int>(ints[0]);
    } else if (key == "probe") {
      Probe p;
      long long x = 0, y = 0;
      if (w.size() != 4 || !ParseInt(w[1], &x) || !ParseInt(w[2], &y) || x < 0 || y < 0 || x >= kHarnessSize ||
          y >= kHarnessSize || !ParseColour(w[3], &p.colour))
        return fail("'probe <x> <y> 0xAARRGGBB' inside the " + std::to_string(kHarnessSize) + " pixel square");
      p.x = static_cast<unsigned>(x);
      p.y = static_cast<unsigned>(y);
      // Kept so that a missed probe can be reported at its own line of the case file.
      p.line = number;
      c.probes.push_back(p);
    } else if (key == "refused") {
      const std::size_t at = line.find("refused") + 7;
      c.refusal = line.substr(line.find_first_not_of(' ', at));
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  // The end of the text inside a block means that all later keys were swallowed as shader text.
  if (block) return fail("a shader block without its 'end'");
  // One stage is enough; the other may stay empty.
  if (c.vertex.text.empty() && c.pixel.text.empty()) return fail("the case has no shader");
  if (c.refusal.empty() && c.probes.empty()) return fail("the case has neither probes nor 'refused'");
  *result = std::move(c);
  return true;
}

bool BuildShader(const ShaderSource &source, std::vector<DWORD> *tokens, std::string *error) {
  LPD3DXBUFFER code = nullptr, messages = nullptr;
  const UINT length = static_cast<UINT>(source.text.size());
  // An empty profile is what selects the assembler.
  const HRESULT hr = source.profile.empty()
                         ? D3DXAssembleShader(source.text.c_str(), length, nullptr, nullptr, 0, &code, &messages)
                         : D3DXCompileShader(source.text.c_str(), length, nullptr, nullptr, source.entry.c_str(),
                                             source.profile.c_str(), 0, &code, &messages, nullptr);
  // Messages can come with a successful build too, so the error text may be filled although the
  // result is true. Callers have to go by the return value.
  if (messages) {
    *error = static_cast<const char *>(messages->GetBufferPointer());
    messages->Release();
  }
  if (FAILED(hr) || !code) {
    if (code) code->Release();
    // Keeps the tool's own messages when there are some, and makes sure that a failure is not
    // silent.
    if (error->empty()) *error = "the shader did not build";
    return false;
  }
  const DWORD *words = static_cast<const DWORD *>(code->GetBufferPointer());
  // The buffer size is in bytes and a token has four, so it is divided to get the token count. The
  // tokens are copied out before the buffer is released.
  tokens->assign(words, words + code->GetBufferSize() / sizeof(DWORD));
  code->Release();
  return true;
}

}  // namespace fernmoor::d3d9::testing
