// The show's sounds are made of many frequencies, not a tone: in the loudest stretch of each, the strongest
// frequency holds only part of the energy, where a plain test tone holds nearly all of it.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

std::vector<float> FirstChannel(const std::string &path) {
  std::vector<float> out;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return out;
  int section = 0;
  for (;;) {
    float **pcm = nullptr;
    const long frames = ov_read_float(&file, &pcm, 4096, &section);
    if (frames <= 0) break;
    out.insert(out.end(), pcm[0], pcm[0] + frames);
  }
  ov_clear(&file);
  return out;
}

void Fft(std::vector<std::complex<double>> &a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wn = 1;
      for (size_t k = 0; k < len / 2; ++k, wn *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wn;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The share of the energy that the strongest frequency (and its three neighbours on each side) holds in the
// loudest window of 8192 samples.
double Purity(const std::vector<float> &s) {
  const size_t n = 8192, step = 2048;
  if (s.size() < n) return 1.0;
  size_t best = 0;
  double loudest = -1;
  for (size_t at = 0; at + n <= s.size(); at += step) {
    double e = 0;
    for (size_t i = at; i < at + n; ++i) e += double(s[i]) * s[i];
    if (e > loudest) loudest = e, best = at;
  }
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = s[best + i] * (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n));
  Fft(a);
  std::vector<double> power(n / 2);
  for (size_t i = 1; i < n / 2; ++i) power[i] = std::norm(a[i]);
  const size_t peak = static_cast<size_t>(std::max_element(power.begin(), power.end()) - power.begin());
  double total = 0, near = 0;
  for (size_t i = 0; i < power.size(); ++i) {
    total += power[i];
    if (i + 3 >= peak && i <= peak + 3) near += power[i];
  }
  return total > 0 ? near / total : 1.0;
}

TEST(SoundSpectrum, ATestToneIsOneFrequency) {
  EXPECT_GT(Purity(FirstChannel(std::string(FERNMOOR_SOUNDS_DIR) + "/tone_mono_44k.ogg")), 0.95);
}

TEST(SoundSpectrum, TheShowsSoundsAreManyFrequencies) {
  for (const char *name : {"Fernmoor_ambient.ogg", "Witches_01_mono.ogg", "Cauldron_low.ogg", "Fire_crackle.ogg",
                           "Owl_1.ogg", "Owl_4.ogg", "Raven_01.ogg", "Raven_04.ogg", "Wolf_01.ogg", "Wolf_03.ogg",
                           "Fernmoor.ogg"}) {
    const std::vector<float> samples = FirstChannel(std::string(FERNMOOR_SHOW_SOUNDS_DIR) + "/" + name);
    ASSERT_FALSE(samples.empty()) << name;
    EXPECT_LT(Purity(samples), 0.9) << name;
  }
}

}  // namespace
