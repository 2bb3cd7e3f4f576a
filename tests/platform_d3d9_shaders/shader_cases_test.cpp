// Every file in cases/ is one shader case: built, translated, drawn over the harness's target and
// probed. A case that expects a refusal checks the translator's reason instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DeviceDraw.h"
#include "ShaderCase.h"

namespace fernmoor::d3d9::testing {
namespace {

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(FERNMOOR_SHADER_CASES))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The probes of a case against a picture; each miss names the file and line of its probe.
void CheckProbes(const std::string &path, const ShaderCase &c, const std::vector<D3DCOLOR> &pixels,
                 const std::string &shown) {
  for (const Probe &p : c.probes) {
    const D3DCOLOR got = pixels[p.y * kHarnessSize + p.x];
    bool near = true;
    for (int shift = 0; shift < 32; shift += 8)
      near &= std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((p.colour >> shift) & 0xFF)) <=
              c.tolerance;
    EXPECT_TRUE(near) << path << ":" << p.line << ": at (" << p.x << ", " << p.y << ") got 0x" << std::hex << got
                      << ", want 0x" << p.colour << "\n" << shown;
  }
}

class ShaderCaseTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Reads the case, builds and translates its shaders; false (with the failure recorded) when the
  // case cannot go on to a draw, also when it expected its refusal and got it.
  bool Prepare() {
    path = std::string(FERNMOOR_SHADER_CASES) + "/" + GetParam() + ".txt";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!file || !ParseShaderCase(text.str(), &c, &error)) {
      ADD_FAILURE() << path << ": " << (file ? error : "cannot be read");
      return false;
    }
    const ShaderSource *sources[2] = {&c.vertex, &c.pixel};
    for (int i = 0; i < 2; ++i) {
      if (sources[i]->text.empty()) continue;
      if (!BuildShader(*sources[i], &tokens[i], &error)) {
        ADD_FAILURE() << path << ": " << error;
        return false;
      }
      stages[i] = TranslateShader(tokens[i], i == 1, c.boundKinds);
      if (!c.refusal.empty()) {
        if (stages[i].ok) continue;
        EXPECT_NE(stages[i].error.find(c.refusal), std::string::npos) << "refused for: " << stages[i].error;
        return false;
      }
      if (!stages[i].ok) {
        ADD_FAILURE() << path << ": " << stages[i].error;
        return false;
      }
    }
    if (!c.refusal.empty()) {
      ADD_FAILURE() << path << ": the case should be refused with '" << c.refusal << "'";
      return false;
    }
    return true;
  }

  std::string path;
  ShaderCase c;
  std::vector<DWORD> tokens[2];
  GlslStage stages[2];
};

// The translated texts in a GL context of their own: the translation alone.
TEST_P(ShaderCaseTest, DrawsTheExpectedColours) {
  if (!Prepare()) return;
  std::string error;
  CShaderHarness *harness = CShaderHarness::Get(&error);
  ASSERT_NE(harness, nullptr) << error;
  std::vector<D3DCOLOR> pixels;
  const std::string shown = "--- vertex\n" + stages[0].source + "\n--- pixel\n" + stages[1].source;
  ASSERT_TRUE(harness->Draw(c.vertex.text.empty() ? nullptr : &stages[0], c.pixel.text.empty() ? nullptr : &stages[1],
                            c.draw, &pixels, &error))
      << error << "\n" << shown;
  CheckProbes(path, c, pixels, shown);
}

// The same case through the device on its GL back end: bytecode, constants, textures and stage
// states take the way the system's own draws take.
TEST_P(ShaderCaseTest, DrawsTheExpectedColoursThroughTheDevice) {
  if (!Prepare()) return;
  std::vector<D3DCOLOR> pixels;
  std::string error;
  ASSERT_TRUE(DrawThroughDevice(c, tokens, stages[1], &pixels, &error)) << path << ": " << error;
  CheckProbes(path, c, pixels, "--- pixel\n" + stages[1].source);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderCaseTest, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                           std::string name = info.param;
                           for (char &ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(ShaderCaseFile, BadTextIsRefusedWithItsLine) {
  struct Row {
    const char *text;
    const char *reason;
  };
  const Row rows[] = {
      {"ps\nps_2_0\n", "line 2: a shader block without its 'end'"},
      {"probe 1 1 0xFF000000\n", "the case has no shader"},
      {"ps\nps_2_0\nend\n", "neither probes nor 'refused'"},
      {"ps\nps_2_0\nend\npc 300 1 2 3 4\n", "line 4: 'pc <register> x y z w'"},
      {"ps\nps_2_0\nend\nprobe 40 1 0xFF000000\n", "line 4: 'probe"},
      {"ps\nps_2_0\nend\ntexture 0 2d 2 2 0xFF000000\n", "needs 4 colours"},
      {"ps\nps_2_0\nend\nwobble 1\n", "unknown key 'wobble'"},
      {"ps\nps_2_0\nend\nattr TEXCOORD1 1 2 3\n", "takes 4 values"},
  };
  for (const Row &row : rows) {
    ShaderCase c;
    std::string error;
    EXPECT_FALSE(ParseShaderCase(row.text, &c, &error)) << row.text;
    EXPECT_NE(error.find(row.reason), std::string::npos) << row.text << " gave: " << error;
  }
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
