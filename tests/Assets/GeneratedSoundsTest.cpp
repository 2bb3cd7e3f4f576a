// The show's sounds as soundgen makes them: each decodes with the length, rate and channels asked; calls are
// calls (sound and pauses, not a steady tone); loops join their end to their start without a jump.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Decoded {
  int channels = 0;
  long rate = 0;
  std::vector<std::vector<float>> samples;  // per channel
};

bool Decode(const std::string &path, Decoded *out, std::string *error) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) {
    *error = "cannot open " + path;
    return false;
  }
  const vorbis_info *info = ov_info(&file, -1);
  out->channels = info->channels;
  out->rate = info->rate;
  out->samples.assign(static_cast<size_t>(info->channels), {});
  int section = 0;
  for (;;) {
    float **pcm = nullptr;
    const long frames = ov_read_float(&file, &pcm, 4096, &section);
    if (frames < 0) {
      *error = "damaged stream in " + path;
      ov_clear(&file);
      return false;
    }
    if (frames == 0) break;
    for (int c = 0; c < out->channels; ++c) out->samples[static_cast<size_t>(c)].insert(out->samples[static_cast<size_t>(c)].end(), pcm[c], pcm[c] + frames);
  }
  ov_clear(&file);
  return true;
}

struct SoundCase {
  const char *name;
  int channels;
  double seconds;
  bool loop;
};

// What the list asks of every sound the show plays.
const SoundCase kSounds[] = {
    {"Fernmoor_ambient.ogg", 2, 40.0, true}, {"Witches_01_mono.ogg", 1, 24.0, true},
    {"Cauldron_low.ogg", 1, 16.0, true},     {"Fire_crackle.ogg", 1, 16.0, true},
    {"Owl_1.ogg", 1, 2.6, false},            {"Owl_2.ogg", 1, 2.2, false},
    {"Owl_3.ogg", 1, 3.0, false},            {"Owl_4.ogg", 1, 2.4, false},
    {"Owl_5.ogg", 1, 2.8, false},            {"Owl_6.ogg", 1, 2.0, false},
    {"Raven_01.ogg", 1, 1.6, false},         {"Raven_02.ogg", 1, 1.4, false},
    {"Raven_03.ogg", 1, 1.8, false},         {"Raven_04.ogg", 1, 1.2, false},
    {"Raven_05.ogg", 1, 1.6, false},         {"Raven_06.ogg", 1, 2.0, false},
    {"Wolf_01.ogg", 1, 5.0, false},          {"Wolf_02.ogg", 1, 4.2, false},
    {"Wolf_03.ogg", 1, 5.6, false},          {"Fernmoor.ogg", 2, 96.0, true},
};

double Rms(const std::vector<float> &s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(std::max<size_t>(count, 1)));
}

// The step that only one in a thousand neighbouring samples exceeds.
double RareStep(const std::vector<float> &s) {
  std::vector<float> steps;
  steps.reserve(s.size());
  for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
  const size_t at = steps.size() - steps.size() / 1000 - 1;
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(at), steps.end());
  return steps[at];
}

class GeneratedSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(GeneratedSound, DecodesAsAsked) {
  const SoundCase &c = GetParam();
  Decoded d;
  std::string error;
  ASSERT_TRUE(Decode(std::string(FERNMOOR_SHOW_SOUNDS_DIR) + "/" + c.name, &d, &error)) << error;
  EXPECT_EQ(d.channels, c.channels);
  EXPECT_EQ(d.rate, 44100);
  ASSERT_FALSE(d.samples.empty());
  EXPECT_EQ(d.samples[0].size(), static_cast<size_t>(c.seconds * 44100)) << c.name;
  float peak = 0;
  for (const auto &channel : d.samples)
    for (float v : channel) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.3f) << c.name << " is nearly silent";
  EXPECT_LE(peak, 1.05f) << c.name << " clips";
}

TEST_P(GeneratedSound, CallsComeAndGoLoopsJoinWithoutAJump) {
  const SoundCase &c = GetParam();
  Decoded d;
  std::string error;
  ASSERT_TRUE(Decode(std::string(FERNMOOR_SHOW_SOUNDS_DIR) + "/" + c.name, &d, &error)) << error;
  const size_t window = 2205;  // 50 ms
  for (const std::vector<float> &s : d.samples) {
    ASSERT_GT(s.size(), 4 * window);
    if (!c.loop) {
      // A call starts and ends in silence and has louder and quieter parts.
      EXPECT_LT(std::fabs(s.front()), 0.01f);
      EXPECT_LT(std::fabs(s.back()), 0.01f);
      double loudest = 0, quietest = 1e9;
      for (size_t at = 0; at + window <= s.size(); at += window) {
        const double r = Rms(s, at, window);
        loudest = std::max(loudest, r), quietest = std::min(quietest, r);
      }
      EXPECT_GT(loudest, 20 * quietest + 1e-4) << c.name;
      continue;
    }
    // The join: the step from the last sample to the first is one the sound makes anyway, and the level on
    // both sides of it is alike.
    EXPECT_LE(std::fabs(s.front() - s.back()), RareStep(s)) << c.name;
    const double before = Rms(s, s.size() - window, window), after = Rms(s, 0, window);
    EXPECT_LT(std::max(before, after), 2.0 * std::min(before, after) + 1e-4) << c.name;
  }
}

std::string CaseName(const ::testing::TestParamInfo<SoundCase> &info) {
  std::string name = info.param.name;
  std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Show, GeneratedSound, ::testing::ValuesIn(kSounds), CaseName);

// The stereo ambience and music are not one channel twice: the sides differ.
TEST(GeneratedSounds, StereoSoundsDifferBetweenTheSides) {
  for (const char *name : {"Fernmoor_ambient.ogg", "Fernmoor.ogg"}) {
    Decoded d;
    std::string error;
    ASSERT_TRUE(Decode(std::string(FERNMOOR_SHOW_SOUNDS_DIR) + "/" + name, &d, &error)) << error;
    ASSERT_EQ(d.channels, 2);
    double difference = 0, level = 0;
    for (size_t i = 0; i < d.samples[0].size(); ++i) {
      difference += std::fabs(d.samples[0][i] - d.samples[1][i]);
      level += std::fabs(d.samples[0][i]);
    }
    EXPECT_GT(difference, 0.2 * level) << name;
  }
}

}  // namespace
