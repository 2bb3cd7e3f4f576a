// Every file in cases/ is one shader case: built, translated, drawn over the harness's target and
// probed. A case that expects a refusal checks the translator's reason instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

class ShaderCaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ShaderCaseTest, DrawsTheExpectedColours) {
  const std::string path = std::string(FERNMOOR_SHADER_CASES) + "/" + GetParam() + ".txt";
  std::ifstream file(path);
  ASSERT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  ShaderCase c;
  std::string error;
  ASSERT_TRUE(ParseShaderCase(text.str(), &c, &error)) << path << ": " << error;

  GlslStage stages[2];
  const ShaderSource *sources[2] = {&c.vertex, &c.pixel};
  for (int i = 0; i < 2; ++i) {
    if (sources[i]->text.empty()) continue;
    std::vector<DWORD> tokens;
    ASSERT_TRUE(BuildShader(*sources[i], &tokens, &error)) << path << ": " << error;
    stages[i] = TranslateShader(tokens, i == 1, c.boundKinds);
    if (!c.refusal.empty()) {
      if (stages[i].ok) continue;
      EXPECT_NE(stages[i].error.find(c.refusal), std::string::npos) << "refused for: " << stages[i].error;
      return;
    }
    ASSERT_TRUE(stages[i].ok) << path << ": " << stages[i].error;
  }
  ASSERT_TRUE(c.refusal.empty()) << "the case should be refused with '" << c.refusal << "'";

  CShaderHarness *harness = CShaderHarness::Get(&error);
  ASSERT_NE(harness, nullptr) << error;
  std::vector<D3DCOLOR> pixels;
  ASSERT_TRUE(harness->Draw(c.vertex.text.empty() ? nullptr : &stages[0], c.pixel.text.empty() ? nullptr : &stages[1],
                            c.draw, &pixels, &error))
      << error << "\n--- vertex\n" << stages[0].source << "\n--- pixel\n" << stages[1].source;
  for (const Probe &p : c.probes) {
    const D3DCOLOR got = pixels[p.y * kHarnessSize + p.x];
    bool near = true;
    for (int shift = 0; shift < 32; shift += 8)
      near &= std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((p.colour >> shift) & 0xFF)) <=
              c.tolerance;
    EXPECT_TRUE(near) << path << ":" << p.line << ": at (" << p.x << ", " << p.y << ") got 0x" << std::hex << got
                      << ", want 0x" << p.colour << "\n--- pixel\n"
                      << stages[1].source;
  }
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
