#include "Synthesis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// A small generator of our own, so that a line makes the same sound with every standard library.
class Random {
public:
  explicit Random(const std::string& seed) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a of the seed
    for (unsigned char c : seed) h = (h ^ c) * 1099511628211ull;
    m_State = h;
  }
  uint64_t Next() {  // splitmix64
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double low, double high) { return low + (high - low) * Uniform(); }
  int Int(int count) { return static_cast<int>(Uniform() * count) % std::max(count, 1); }
  double Noise() { return 2.0 * Uniform() - 1.0; }

private:
  uint64_t m_State;
};

// Second-order sections (transposed direct form II) for the formants and the noise colours.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

  static Biquad Make(double rate, double frequency, double q, int kind) {
    frequency = std::clamp(frequency, 10.0, rate * 0.45);
    const double w = kTwoPi * frequency / rate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Biquad f;
    double b0 = 0, b1 = 0, b2 = 0;
    if (kind == 0) {  // low pass
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
    } else if (kind == 1) {  // high pass
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
    } else {  // band pass, peak gain 1
      b0 = alpha, b1 = 0, b2 = -alpha;
    }
    const double a0 = 1 + alpha;
    f.b0 = b0 / a0, f.b1 = b1 / a0, f.b2 = b2 / a0, f.a1 = -2 * cw / a0, f.a2 = (1 - alpha) / a0;
    return f;
  }
  static Biquad LowPass(double rate, double f, double q = 0.707) { return Make(rate, f, q, 0); }
  static Biquad HighPass(double rate, double f, double q = 0.707) { return Make(rate, f, q, 1); }
  static Biquad BandPass(double rate, double f, double q) { return Make(rate, f, q, 2); }

  double Run(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// A state-variable low pass whose cut-off may move from sample to sample (the wind's gusts).
struct MovingLowPass {
  double low = 0, band = 0;
  double Run(double x, double rate, double frequency, double damping) {
    const double f = 2.0 * std::sin(kPi * std::min(frequency, rate / 6.0) / rate);
    low += f * band;
    band += f * (x - low - damping * band);
    return low;
  }
};

// A small room: four damped combs and two all-passes; two variants sound apart in the two channels.
class Reverb {
public:
  Reverb(double rate, double decaySeconds, int variant) {
    const double combs[] = {29.7, 37.1, 41.1, 43.7}, passes[] = {5.0, 1.7};
    for (int i = 0; i < 4; ++i) {
      const double ms = combs[i] + 1.3 * variant;
      Comb c;
      c.buffer.assign(static_cast<size_t>(ms * 0.001 * rate) + 1, 0.0);
      c.feedback = std::pow(10.0, -3.0 * ms * 0.001 / decaySeconds);
      m_Combs.push_back(c);
    }
    for (double ms : passes) m_Passes.push_back(std::vector<double>(static_cast<size_t>((ms + 0.4 * variant) * 0.001 * rate) + 1, 0.0));
    m_PassAt.assign(m_Passes.size(), 0);
  }
  double Run(double x) {
    double wet = 0;
    for (Comb& c : m_Combs) {
      const double out = c.buffer[c.at];
      c.store = out * 0.7 + c.store * 0.3;  // damping: the high end dies first
      c.buffer[c.at] = x + c.store * c.feedback;
      c.at = (c.at + 1) % c.buffer.size();
      wet += out;
    }
    wet *= 0.25;
    for (size_t i = 0; i < m_Passes.size(); ++i) {
      std::vector<double>& b = m_Passes[i];
      const double delayed = b[m_PassAt[i]];
      const double in = wet + 0.5 * delayed;
      b[m_PassAt[i]] = in;
      m_PassAt[i] = (m_PassAt[i] + 1) % b.size();
      wet = delayed - 0.5 * in;
    }
    return wet;
  }

private:
  struct Comb {
    std::vector<double> buffer;
    size_t at = 0;
    double feedback = 0, store = 0;
  };
  std::vector<Comb> m_Combs;
  std::vector<std::vector<double>> m_Passes;
  std::vector<size_t> m_PassAt;
};

using Track = std::vector<double>;

// Runs a filter over the track. For a loop the track is run twice and the second pass kept: the filter then
// enters the start in the state the end left it in, and the loop has no seam.
void Filter(Track& track, bool loop, const std::function<double(size_t, double)>& step) {
  const size_t n = track.size();
  if (loop)
    for (size_t i = 0; i < n; ++i) step(i, track[i]);
  for (size_t i = 0; i < n; ++i) track[i] = step(i, track[i]);
}

void AddReverb(Track& track, double rate, bool loop, double decay, double mix, int variant) {
  Reverb reverb(rate, decay, variant);
  Filter(track, loop, [&](size_t, double x) { return x + mix * reverb.Run(x); });
}

// Adds the piece at a sample position; in a loop what runs past the end comes in again at the start.
void AddAt(Track& track, long start, const Track& piece, bool loop, double gain = 1.0) {
  const long n = static_cast<long>(track.size());
  if (n == 0) return;
  for (size_t j = 0; j < piece.size(); ++j) {
    long at = start + static_cast<long>(j);
    if (loop) at = ((at % n) + n) % n;
    else if (at < 0 || at >= n) continue;
    track[static_cast<size_t>(at)] += gain * piece[j];
  }
}

Track NoiseTrack(Random& random, size_t n) {
  Track t(n);
  for (double& v : t) v = random.Noise();
  return t;
}

// A rise over `attack` seconds and a fall over `release` seconds at the end of `length` seconds.
double Envelope(double t, double length, double attack, double release) {
  if (t < 0 || t > length) return 0.0;
  const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  const double r = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
  return std::sin(0.5 * kPi * a) * std::sin(0.5 * kPi * r);
}

// One period of a soft, band-limited wave: harmonic k at 1/k^tilt up to `harmonics`.
std::vector<double> WaveTable(int harmonics, double tilt) {
  std::vector<double> table(4096);
  double peak = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const double p = kTwoPi * static_cast<double>(i) / static_cast<double>(table.size());
    double v = 0;
    for (int k = 1; k <= harmonics; ++k) v += std::sin(k * p) / std::pow(k, tilt);
    table[i] = v;
    peak = std::max(peak, std::fabs(v));
  }
  for (double& v : table) v /= peak;
  return table;
}

double Lookup(const std::vector<double>& table, double phase) {  // phase in cycles
  const double at = (phase - std::floor(phase)) * static_cast<double>(table.size());
  const size_t i = static_cast<size_t>(at) % table.size();
  const double f = at - std::floor(at);
  return table[i] + f * (table[(i + 1) % table.size()] - table[i]);
}

void FadeEnds(Track& track, double rate) {
  const size_t fade = std::min(track.size() / 2, static_cast<size_t>(0.005 * rate));
  for (size_t i = 0; i < fade; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(fade);
    track[i] *= g;
    track[track.size() - 1 - i] *= g;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Animal calls

// An owl: a few hollow hoots with a glide from the first frequency to the second, breath and a little wood echo.
Track Owl(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  Track out(static_cast<size_t>(s.seconds * rate), 0.0);
  const int hoots = 2 + random.Int(3);
  double t = 0.06;
  for (int h = 0; h < hoots; ++h) {
    const bool last = h == hoots - 1;
    double length = last || random.Uniform() < 0.3 ? random.Range(0.45, 0.7) : random.Range(0.13, 0.22);
    if (h == 0) length = std::min(length, std::max(0.05, s.seconds - 0.35 - t));  // a short call still hoots
    if (t + length > s.seconds - 0.35 && h > 0) break;
    const double f0 = s.frequencyLeft * random.Range(0.97, 1.03), f1 = s.frequencyRight * random.Range(0.97, 1.03);
    Track hoot(static_cast<size_t>(length * rate));
    Biquad breath = Biquad::BandPass(rate, f0 * 2.0, 2.0);
    // A long hoot wavers in pitch and strength; every hoot scoops up into its note.
    const bool wavering = length > 0.4;
    const double waver = wavering ? 0.045 : 0.008, waverRate = wavering ? random.Range(8.0, 10.0) : 6.0;
    double phase = 0;
    for (size_t i = 0; i < hoot.size(); ++i) {
      const double tt = static_cast<double>(i) / rate, p = tt / length;
      const double f = (f0 + (f1 - f0) * p * p) * (1.0 + 0.03 * std::sin(kPi * p)) * (1.0 - 0.1 * std::exp(-tt / 0.04)) *
                       (1.0 + waver * std::sin(kTwoPi * waverRate * tt));
      phase += kTwoPi * f / rate;
      const double voice = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase) +
                           0.05 * std::sin(4 * phase);
      const double tremble = wavering ? 0.75 + 0.25 * std::sin(kTwoPi * waverRate * tt + 1.0) : 1.0;
      hoot[i] = Envelope(tt, length, 0.04, 0.12) * tremble * (voice + 3.0 * breath.Run(random.Noise()));
    }
    AddAt(out, static_cast<long>(t * rate), hoot, false);
    t += length + (h == hoots - 2 ? random.Range(0.3, 0.45) : random.Range(0.08, 0.2));
  }
  AddReverb(out, rate, false, 0.9, 0.3, 0);
  return out;
}

// A raven: harsh caws, a buzzing jittered pulse through two formants around the second frequency.
Track Raven(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  Track out(static_cast<size_t>(s.seconds * rate), 0.0);
  const int caws = 2 + random.Int(3);
  double t = 0.04;
  for (int c = 0; c < caws; ++c) {
    double length = random.Range(0.2, 0.36);
    if (c == 0) length = std::min(length, std::max(0.05, s.seconds - 0.3 - t));  // a short call still caws
    if (t + length > s.seconds - 0.3 && c > 0) break;
    const double f0 = s.frequencyLeft * random.Range(0.92, 1.08), formant = s.frequencyRight * random.Range(0.9, 1.1);
    Biquad f1 = Biquad::BandPass(rate, formant, 4.0), f2 = Biquad::BandPass(rate, formant * 1.9, 5.0),
           f3 = Biquad::BandPass(rate, formant * 3.1, 6.0), jitterFilter = Biquad::LowPass(rate, 60.0);
    Track caw(static_cast<size_t>(length * rate));
    double phase = 0;
    for (size_t i = 0; i < caw.size(); ++i) {
      const double tt = static_cast<double>(i) / rate, p = tt / length;
      const double jitter = jitterFilter.Run(random.Noise());
      phase += f0 * (1.0 + 0.25 * std::sin(kPi * p) - 0.15 * p) * (1.0 + 0.8 * jitter) / rate;
      const double source = 2.0 * (phase - std::floor(phase)) - 1.0 + 0.35 * random.Noise();
      const double voiced = f1.Run(source) + 0.7 * f2.Run(source) + 0.3 * f3.Run(source);
      caw[i] = Envelope(tt, length, 0.015, 0.08) * std::sqrt(std::sin(kPi * std::min(p, 1.0))) * voiced;
    }
    AddAt(out, static_cast<long>(t * rate), caw, false);
    t += length + random.Range(0.12, 0.3);
  }
  AddReverb(out, rate, false, 1.1, 0.25, 1);
  return out;
}

// A wolf: a long howl rising from the first frequency to the second, held with vibrato and falling away; the
// vowel opens and closes with it. Now and then a second wolf joins, higher.
Track Wolf(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  Track out(static_cast<size_t>(s.seconds * rate), 0.0);
  auto howl = [&](double length, double low, double high, double gain) {
    Track h(static_cast<size_t>(length * rate));
    Biquad breath = Biquad::BandPass(rate, 1100.0, 1.5);
    double phase = 0;
    const double vibratoRate = random.Range(4.0, 5.5);
    for (size_t i = 0; i < h.size(); ++i) {
      const double tt = static_cast<double>(i) / rate, p = tt / length;
      double f = high;
      if (p < 0.18) f = low + (high - low) * std::sin(0.5 * kPi * p / 0.18);
      else if (p > 0.78) f = high - (high - low * 0.75) * std::pow((p - 0.78) / 0.22, 1.5);
      f *= 1.0 + 0.012 * std::sin(kTwoPi * vibratoRate * tt) * std::min(1.0, tt / 0.6);
      phase += kTwoPi * f / rate;
      const double open = std::sin(kPi * p), f1 = 500.0 + 350.0 * open, f2 = 1000.0 + 250.0 * open;
      double v = 0;
      for (int k = 1; k <= 10; ++k) {
        const double at = k * f;
        const double w = std::exp(-std::pow((at - f1) / 250.0, 2)) + 0.5 * std::exp(-std::pow((at - f2) / 300.0, 2)) +
                         (k == 1 ? 0.6 : 0.0);
        v += w * std::sin(k * phase);
      }
      h[i] = gain * Envelope(tt, length, 0.25, 0.6) * (v + 0.4 * breath.Run(random.Noise()));
    }
    return h;
  };
  const double length = std::max(0.5, s.seconds - 1.2);
  AddAt(out, static_cast<long>(0.05 * rate), howl(length, s.frequencyLeft, s.frequencyRight, 1.0), false);
  if (random.Uniform() < 0.5 && length > 2.0) {
    const double second = length * 0.6;
    AddAt(out, static_cast<long>((0.05 + length * 0.35) * rate),
          howl(second, s.frequencyLeft * 1.19, s.frequencyRight * 1.19, 0.55), false);
  }
  AddReverb(out, rate, false, 2.0, 0.35, 2);
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Loops

// A periodic swell in [0, 1]: whole numbers of cycles over the loop, so it joins itself.
double Swell(double t, double length, int a, int b, double phase) {
  return 0.5 + 0.5 * (0.6 * std::sin(kTwoPi * a * t / length) + 0.4 * std::sin(kTwoPi * b * t / length + phase));
}

// The fire: a low roar below the first frequency, a flickering hiss and crackles ringing near the second.
Track Crackle(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  const size_t n = static_cast<size_t>(s.seconds * rate);
  Track roar = NoiseTrack(random, n);
  Biquad low = Biquad::LowPass(rate, s.frequencyLeft), low2 = Biquad::LowPass(rate, s.frequencyLeft);
  Filter(roar, true, [&](size_t i, double x) {
    const double t = static_cast<double>(i) / rate;
    return low2.Run(low.Run(x)) * (0.55 + 0.45 * Swell(t, s.seconds, 7, 19, 1.3));
  });
  Track hiss = NoiseTrack(random, n);
  Biquad high = Biquad::HighPass(rate, 2500.0);
  Filter(hiss, true, [&](size_t, double x) { return high.Run(x); });
  Track out(n);
  for (size_t i = 0; i < n; ++i) out[i] = 1.2 * roar[i] + 0.03 * hiss[i];
  const int pops = static_cast<int>(s.seconds * 16);
  for (int k = 0; k < pops; ++k) {
    const bool big = random.Uniform() < 0.12;
    const double tau = big ? random.Range(0.004, 0.009) : random.Range(0.0006, 0.003);
    const double gain = (big ? 0.9 : 0.15 + 0.6 * std::pow(random.Uniform(), 3));
    Biquad ring = Biquad::BandPass(rate, s.frequencyRight * (big ? random.Range(0.25, 0.45) : random.Range(0.5, 1.6)),
                                   big ? 1.5 : 2.5);
    Track pop(static_cast<size_t>(tau * 6 * rate));
    for (size_t i = 0; i < pop.size(); ++i)
      pop[i] = ring.Run(random.Noise() * std::exp(-static_cast<double>(i) / (tau * rate)));
    AddAt(out, static_cast<long>(random.Uniform() * static_cast<double>(n)), pop, true, gain * 3.0);
  }
  return out;
}

// The cauldron: a low boil and bubbles whose pitch rises as they burst, between the two frequencies.
Track Bubbles(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  const size_t n = static_cast<size_t>(s.seconds * rate);
  Track out = NoiseTrack(random, n);
  Biquad low = Biquad::LowPass(rate, 140.0), low2 = Biquad::LowPass(rate, 140.0);
  Filter(out, true, [&](size_t i, double x) {
    const double t = static_cast<double>(i) / rate;
    return 2.0 * low2.Run(low.Run(x)) * (0.6 + 0.4 * Swell(t, s.seconds, 5, 11, 0.7));
  });
  const int bubbles = static_cast<int>(s.seconds * 8);
  for (int k = 0; k < bubbles; ++k) {
    const double f0 = s.frequencyLeft * std::pow(s.frequencyRight / s.frequencyLeft, random.Uniform());
    const double tau = random.Range(0.012, 0.05), length = tau * 5;
    Track bubble(static_cast<size_t>(length * rate));
    double phase = 0;
    for (size_t i = 0; i < bubble.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      phase += kTwoPi * f0 * (1.0 + 2.0 * t / length) / rate;
      bubble[i] = std::sin(phase) * std::exp(-t / tau) * std::min(1.0, t / 0.001);
    }
    AddAt(out, static_cast<long>(random.Uniform() * static_cast<double>(n)), bubble, true, random.Range(0.15, 0.6));
  }
  return out;
}

// The night: wind in the trees (gusts of low-passed noise around the first frequency), the brook (band noise
// around the second, with droplets) and two crickets, one to each side. Stereo.
std::vector<Track> Ambient(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  const size_t n = static_cast<size_t>(s.seconds * rate);
  std::vector<Track> channels(static_cast<size_t>(s.channels), Track(n, 0.0));
  for (size_t c = 0; c < channels.size(); ++c) {
    Track wind = NoiseTrack(random, n);
    MovingLowPass lp;
    const double phase = 1.7 * static_cast<double>(c);
    Filter(wind, true, [&](size_t i, double x) {
      const double t = static_cast<double>(i) / rate, gust = Swell(t, s.seconds, 3 + static_cast<int>(c), 7, phase);
      return lp.Run(x, rate, s.frequencyLeft * (0.5 + 0.7 * gust), 0.8) * (0.25 + 0.75 * gust);
    });
    Track brook = NoiseTrack(random, n);
    Biquad band = Biquad::BandPass(rate, s.frequencyRight, 0.9), soft = Biquad::LowPass(rate, s.frequencyRight * 2.5);
    Filter(brook, true, [&](size_t, double x) { return soft.Run(band.Run(x)); });
    for (size_t i = 0; i < n; ++i) channels[c][i] = 1.6 * wind[i] + 0.5 * brook[i];
    const int drops = static_cast<int>(s.seconds * 20);
    for (int k = 0; k < drops; ++k) {
      const double f0 = random.Range(900.0, 2600.0), tau = random.Range(0.004, 0.012);
      Track drop(static_cast<size_t>(tau * 5 * rate));
      double ph = 0;
      for (size_t i = 0; i < drop.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        ph += kTwoPi * f0 * (1.0 + 1.5 * t / (tau * 5)) / rate;
        drop[i] = std::sin(ph) * std::exp(-t / tau);
      }
      AddAt(channels[c], static_cast<long>(random.Uniform() * static_cast<double>(n)), drop, true,
            random.Range(0.01, 0.05));
    }
  }
  // Crickets: a chirp of three pulses, at a period that fits the loop a whole number of times.
  const double pitches[] = {4300.0, 4750.0}, periods[] = {0.93, 1.17};
  for (int k = 0; k < 2; ++k) {
    const int count = std::max(1, static_cast<int>(std::lround(s.seconds / periods[k])));
    const double period = s.seconds / count;
    Track chirp(static_cast<size_t>(0.1 * rate), 0.0);
    for (int p = 0; p < 3; ++p)
      for (size_t i = 0; i < static_cast<size_t>(0.012 * rate); ++i) {
        const double t = static_cast<double>(i) / rate;
        chirp[static_cast<size_t>(p * 0.03 * rate) + i] +=
            std::sin(kTwoPi * pitches[k] * t) * std::pow(std::sin(kPi * t / 0.012), 2);
      }
    for (int j = 0; j < count; ++j)
      for (size_t c = 0; c < channels.size(); ++c) {
        const double pan = channels.size() == 1 ? 1.0 : (static_cast<int>(c) == k ? 1.0 : 0.35);
        AddAt(channels[c], static_cast<long>((j * period + 0.2 * k) * rate), chirp, true, 0.035 * pan);
      }
  }
  for (size_t c = 0; c < channels.size(); ++c) AddReverb(channels[c], rate, true, 1.5, 0.2, static_cast<int>(c));
  return channels;
}

struct Vowel {
  double f1, f2, f3;
};
constexpr Vowel kVowels[] = {{800, 1150, 2900}, {400, 1600, 2700}, {300, 2200, 3000}, {450, 800, 2830}, {325, 700, 2530}};

// Voices at the table: three speakers muttering phrases of vowel-formant syllables, now and then a cackle.
Track Voices(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  const size_t n = static_cast<size_t>(s.seconds * rate);
  Track out(n, 0.0);
  const std::vector<double> glottis = WaveTable(24, 1.2);
  const double pitches[] = {s.frequencyLeft, s.frequencyRight, 0.55 * (s.frequencyLeft + s.frequencyRight)};
  auto syllable = [&](double length, double f0, double fall, const Vowel& v, bool consonant) {
    Track piece(static_cast<size_t>(length * rate));
    Biquad a = Biquad::BandPass(rate, v.f1, 6.0), b = Biquad::BandPass(rate, v.f2, 8.0),
           c = Biquad::BandPass(rate, v.f3, 10.0), hiss = Biquad::HighPass(rate, 3000.0);
    double phase = random.Uniform();
    for (size_t i = 0; i < piece.size(); ++i) {
      const double t = static_cast<double>(i) / rate, p = t / length;
      phase += f0 * (1.0 - fall * p) / rate;
      const double source = Lookup(glottis, phase);
      double v2 = 2.0 * a.Run(source) + 1.2 * b.Run(source) + 0.5 * c.Run(source);
      if (consonant && t < 0.025) v2 += 0.6 * hiss.Run(random.Noise()) * (1.0 - t / 0.025);
      piece[i] = Envelope(t, length, 0.015, 0.04) * v2;
    }
    return piece;
  };
  for (double f0 : pitches) {
    double t = random.Range(0.0, 2.0);
    while (t < s.seconds) {
      if (random.Uniform() < 0.15) {  // a cackle: quick falling "ha"s
        const int has = 5 + random.Int(4);
        for (int h = 0; h < has; ++h) {
          const double length = 0.09;
          AddAt(out, static_cast<long>(t * rate), syllable(length, f0 * (1.9 - 0.08 * h), 0.1, kVowels[0], true),
                true, 0.8);
          t += 0.12;
        }
      } else {
        const int count = 3 + random.Int(7);
        for (int k = 0; k < count; ++k) {
          const double length = random.Range(0.09, 0.25);
          const double declination = 1.1 - 0.2 * k / count;
          AddAt(out, static_cast<long>(t * rate),
                syllable(length, f0 * declination * random.Range(0.95, 1.05), 0.05,
                         kVowels[random.Int(5)], random.Uniform() < 0.5),
                true, 0.5);
          t += length + random.Range(0.01, 0.05);
        }
      }
      t += random.Range(0.4, 1.6);
    }
  }
  Biquad distance = Biquad::LowPass(rate, 3200.0);
  Filter(out, true, [&](size_t, double x) { return distance.Run(x); });
  AddReverb(out, rate, true, 0.8, 0.25, 0);
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Music

// A slow piece in a minor key on the first frequency as its root, at the second as beats a minute (stretched
// so that a whole number of rounds of its four chords fills the length): pads, bass, a bell arpeggio and a
// flute melody coming and going over the rounds, in a room. The notes that ring past the end sound again at
// the start, so the piece loops without a seam.
std::vector<Track> Music(const Sound& s, Random& random) {
  const double rate = static_cast<double>(s.rate);
  const size_t n = static_cast<size_t>(s.seconds * rate);
  std::vector<Track> channels(static_cast<size_t>(s.channels), Track(n, 0.0));
  const double beatsPerRound = 32.0;  // four chords of two bars
  const int rounds = std::max(1, static_cast<int>(std::lround(s.seconds / (beatsPerRound * 60.0 / s.frequencyRight))));
  const double beat = s.seconds / (rounds * beatsPerRound);
  const int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
  const int roots[4] = {0, -4, 3, -2};
  const int pentatonic[] = {0, 3, 5, 7, 10, 12, 15, 17, 19};
  auto hz = [&](double semitones) { return s.frequencyLeft * std::pow(2.0, semitones / 12.0); };
  const std::vector<double> padWave = WaveTable(10, 2.0), bassWave = WaveTable(4, 2.5);

  // pan 0 is left, 1 right; a mono piece takes the sum.
  auto place = [&](double start, const Track& note, double gain, double pan) {
    for (size_t c = 0; c < channels.size(); ++c) {
      const double g = channels.size() == 1 ? 1.0 : (c == 0 ? std::cos(0.5 * kPi * pan) : std::sin(0.5 * kPi * pan));
      AddAt(channels[c], static_cast<long>(start * rate), note, true, gain * g);
    }
  };
  auto pad = [&](double f, double length) {
    const double release = 1.8, total = length + release;
    Track note(static_cast<size_t>(total * rate));
    double phase = random.Uniform();
    for (size_t i = 0; i < note.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      phase += f / rate;
      const double env = std::min(1.0, t / 1.2) * (t < length ? 1.0 : std::exp(-(t - length) / 0.5));
      note[i] = env * Lookup(padWave, phase) * Envelope(t, total, 0.0, 0.05);
    }
    return note;
  };
  auto bell = [&](double f) {
    const double length = 2.5;
    Track note(static_cast<size_t>(length * rate));
    for (size_t i = 0; i < note.size(); ++i) {
      const double t = static_cast<double>(i) / rate, w = kTwoPi * f * t;
      note[i] = Envelope(t, length, 0.003, 0.1) * (std::sin(w) * std::exp(-t / 0.9) + 0.3 * std::sin(2.01 * w) * std::exp(-t / 0.3) +
                                                 0.1 * std::sin(3.98 * w) * std::exp(-t / 0.15));
    }
    return note;
  };
  auto flute = [&](double f, double length) {
    const double total = length + 0.3;
    Track note(static_cast<size_t>(total * rate));
    Biquad breath = Biquad::BandPass(rate, f * 2.0, 2.0);
    double phase = 0;
    for (size_t i = 0; i < note.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      phase += kTwoPi * f * (1.0 + 0.005 * std::sin(kTwoPi * 5.0 * t) * std::min(1.0, std::max(0.0, t - 0.2) / 0.3)) / rate;
      note[i] = Envelope(t, total, 0.08, 0.3) * (std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.15 * breath.Run(random.Noise()));
    }
    return note;
  };
  auto bass = [&](double f, double length) {
    Track note(static_cast<size_t>((length + 0.5) * rate));
    double phase = 0;
    for (size_t i = 0; i < note.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      phase += f / rate;
      note[i] = Envelope(t, length + 0.5, 0.02, 0.5) * std::exp(-t / 2.5) * Lookup(bassWave, phase);
    }
    return note;
  };

  int degree = 4;
  for (int r = 0; r < rounds; ++r) {
    const int section = r % 4;  // 0 pads and bass; 1 with the arpeggio; 2 with arpeggio and melody; 3 melody
    for (int c = 0; c < 4; ++c) {
      const double start = (r * beatsPerRound + c * 8) * beat, length = 8 * beat;
      for (int k = 0; k < 3; ++k) {
        const double f = hz(chords[c][k]);
        place(start, pad(f * 0.998, length), 0.09, 0.3);
        place(start, pad(f * 1.002, length), 0.09, 0.7);
      }
      place(start, bass(hz(roots[c] - 12), 4 * beat), 0.22, 0.5);
      place(start + 4 * beat, bass(hz(roots[c] - 12), 4 * beat), 0.18, 0.5);
      if (section == 1 || section == 2)
        for (int e = 0; e < 16; ++e) {
          static const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 3};
          const int step = pattern[e % 8];
          const double semis = step == 3 ? chords[c][0] + 12 : chords[c][step] + 12;
          place(start + e * 0.5 * beat, bell(hz(semis)), 0.07 * (e % 4 == 0 ? 1.2 : 0.9), e % 2 == 0 ? 0.25 : 0.75);
        }
      if (section >= 2) {
        double at = 0;
        while (at < 8) {
          const double length = random.Uniform() < 0.6 ? 1.0 : 2.0;
          if (random.Uniform() < 0.18) {
            at += length;  // a rest
            continue;
          }
          degree = std::clamp(degree + random.Int(5) - 2, 0, 8);
          place(start + at * beat, flute(hz(pentatonic[degree] + 12), length * beat * 0.95), section == 3 ? 0.1 : 0.13,
                0.5 + 0.15 * std::sin(at));
          at += length;
        }
      }
    }
  }
  for (size_t c = 0; c < channels.size(); ++c) AddReverb(channels[c], rate, true, 2.5, 0.35, static_cast<int>(c));
  return channels;
}

// The test signals, as they always were.
std::vector<float> TestSignal(const Sound& s) {
  const long frames = static_cast<long>(s.seconds * s.rate);
  std::vector<float> out(static_cast<std::size_t>(frames) * s.channels);
  const double fade = 0.005 * s.rate;  // 5 ms in and out, against clicks
  for (long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / s.rate;
    const double envelope = std::min({1.0, i / fade, (frames - 1 - i) / fade});
    for (int c = 0; c < s.channels; ++c) {
      const double f = c == 0 ? s.frequencyLeft : s.frequencyRight;
      double v = 0.0;
      if (s.shape == "tone") {
        v = std::sin(2.0 * kPi * f * t) * envelope;
      } else if (s.shape == "chord") {
        // A slow swell over a root, fifth and octave.
        const double swell = 0.6 + 0.4 * std::sin(2.0 * kPi * 0.25 * t);
        v = (std::sin(2.0 * kPi * f * t) + 0.5 * std::sin(2.0 * kPi * f * 1.5 * t) +
             0.25 * std::sin(2.0 * kPi * f * 2.0 * t)) /
            1.75 * swell * envelope;
      } else if (s.shape == "ramp") {
        // Exact, recognisable sample values: a sawtooth stepping by 64, opposite on the right.
        const int step = static_cast<int>((i * 64) % 32768) - 16384;
        v = (c == 0 ? step : -step) / 32767.0;  // written back as exactly these integers
      }
      out[static_cast<std::size_t>(i) * s.channels + c] = static_cast<float>(s.shape == "ramp" ? v : v * s.amplitude);
    }
  }
  return out;
}

}  // namespace

const std::vector<std::string>& Shapes() {
  static const std::vector<std::string> shapes = {"tone", "chord", "ramp", "silence", "owl", "raven", "wolf",
                                                  "crackle", "bubbles", "ambient", "voices", "music"};
  return shapes;
}

bool IsLoop(const std::string& shape) {
  return shape == "crackle" || shape == "bubbles" || shape == "ambient" || shape == "voices" || shape == "music";
}

std::vector<float> Synthesise(const Sound& s) {
  if (s.shape == "tone" || s.shape == "chord" || s.shape == "ramp" || s.shape == "silence") return TestSignal(s);
  Random random(s.name);
  std::vector<Track> channels;
  if (s.shape == "ambient") channels = Ambient(s, random);
  else if (s.shape == "music") channels = Music(s, random);
  else {
    Track mono = s.shape == "owl"       ? Owl(s, random)
                 : s.shape == "raven"   ? Raven(s, random)
                 : s.shape == "wolf"    ? Wolf(s, random)
                 : s.shape == "crackle" ? Crackle(s, random)
                 : s.shape == "bubbles" ? Bubbles(s, random)
                                        : Voices(s, random);
    channels.assign(static_cast<size_t>(s.channels), mono);
  }
  // One gain for all channels keeps the stereo picture; calls fade at their very ends, loops must not.
  double most = 0;
  for (const Track& t : channels)
    for (double v : t) most = std::max(most, std::fabs(v));
  for (Track& t : channels) {
    if (most > 0)
      for (double& v : t) v *= s.amplitude / most;
    if (!IsLoop(s.shape)) FadeEnds(t, static_cast<double>(s.rate));
  }
  const size_t frames = channels.empty() ? 0 : channels[0].size();
  std::vector<float> out(frames * static_cast<size_t>(s.channels));
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < channels.size(); ++c) out[i * channels.size() + c] = static_cast<float>(channels[c][i]);
  return out;
}

}  // namespace soundgen
