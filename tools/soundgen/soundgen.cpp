// Makes the project's own sounds: synthesised tones, chords and sample ramps written as Ogg Vorbis or PCM wave.
// Usage: soundgen LIST OUTPUT_DIR   (the list format is described at the top of resources/sounds/sounds.txt)
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sound {
  std::string name, format, shape;
  int channels = 1;
  long rate = 44100;
  double seconds = 1.0;
  double frequencyLeft = 440, frequencyRight = 440;
  double amplitude = 0.5;
};

// Interleaved samples in [-1, 1].
std::vector<float> Synthesise(const Sound &s) {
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
        v = std::sin(2.0 * M_PI * f * t) * envelope;
      } else if (s.shape == "chord") {
        // A slow swell over a root, fifth and octave.
        const double swell = 0.6 + 0.4 * std::sin(2.0 * M_PI * 0.25 * t);
        v = (std::sin(2.0 * M_PI * f * t) + 0.5 * std::sin(2.0 * M_PI * f * 1.5 * t) +
             0.25 * std::sin(2.0 * M_PI * f * 2.0 * t)) /
            1.75 * swell * envelope;
      } else if (s.shape == "ramp") {
        // Exact, recognisable sample values: a sawtooth stepping by 64, opposite on the right.
        const int step = static_cast<int>((i * 64) % 32768) - 16384;
        v = (c == 0 ? step : -step) / 32767.0;  // written back as exactly these integers
      }
      out[static_cast<std::size_t>(i) * s.channels + c] =
          static_cast<float>(s.shape == "ramp" ? v : v * s.amplitude);
    }
  }
  return out;
}

void PutU16(std::ostream &o, unsigned v) { o.put(static_cast<char>(v & 0xFF)).put(static_cast<char>((v >> 8) & 0xFF)); }
void PutU32(std::ostream &o, unsigned long v) {
  for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool WriteWave(const Sound &s, const std::vector<float> &samples, const std::string &path) {
  const bool eight = s.name.find("8bit") != std::string::npos;
  const int bytesPerSample = eight ? 1 : 2;
  std::ofstream o(path, std::ios::binary);
  if (!o) return false;
  const unsigned long dataBytes = samples.size() * bytesPerSample;
  o.write("RIFF", 4);
  PutU32(o, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
  o.write("WAVEfmt ", 8);
  PutU32(o, 16);
  PutU16(o, 1);
  PutU16(o, static_cast<unsigned>(s.channels));
  PutU32(o, static_cast<unsigned long>(s.rate));
  PutU32(o, static_cast<unsigned long>(s.rate * s.channels * bytesPerSample));
  PutU16(o, static_cast<unsigned>(s.channels * bytesPerSample));
  PutU16(o, static_cast<unsigned>(8 * bytesPerSample));
  o.write("data", 4);
  PutU32(o, dataBytes);
  for (float f : samples) {
    const long v = std::lround(f * 32767.0);
    if (eight) o.put(static_cast<char>((v >> 8) + 128));
    else PutU16(o, static_cast<unsigned>(v & 0xFFFF));
  }
  if (dataBytes & 1) o.put(0);
  return static_cast<bool>(o);
}

bool WriteOgg(const Sound &s, const std::vector<float> &samples, const std::string &path) {
  std::FILE *out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, s.channels, s.rate, 0.3f) != 0) {
    std::fclose(out);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "fernmoor soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x46524E4D);  // a fixed serial number keeps the output the same from build to build
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) {
    std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out);
    std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out);
  }
  const long frames = static_cast<long>(samples.size() / s.channels);
  const long block = 1024;
  bool eos = false;
  for (long at = 0; !eos;) {
    const long n = std::min(block, frames - at);
    if (n > 0) {
      float **buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < s.channels; ++c)
          buffer[c][i] = samples[static_cast<std::size_t>(at + i) * s.channels + c];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out);
          std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n <= 0 && !eos) {
      // Everything is written; the last page comes with the end-of-stream flag.
      while (ogg_stream_flush(&os, &page) != 0) {
        std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out);
      }
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: soundgen LIST OUTPUT_DIR\n";
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::cerr << "soundgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(list, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Sound s;
    if (!(fields >> s.name >> s.format >> s.shape >> s.channels >> s.rate >> s.seconds >> s.frequencyLeft >>
          s.frequencyRight >> s.amplitude) ||
        s.channels < 1 || s.channels > 2 || s.rate < 8000 || s.seconds <= 0) {
      std::cerr << argv[1] << ":" << lineNumber << ": malformed sound line\n";
      return 1;
    }
    const std::vector<float> samples = Synthesise(s);
    const std::string path = std::string(argv[2]) + "/" + s.name;
    const bool ok = s.format == "ogg" ? WriteOgg(s, samples, path) : s.format == "wav" && WriteWave(s, samples, path);
    if (!ok) {
      std::cerr << "soundgen: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
