// Makes the project's own sounds (Synthesis.h) and writes them as Ogg Vorbis or PCM wave.
// Usage: soundgen LIST OUTPUT_DIR   (the list format is described at the top of resources/sounds/sounds.txt)
// Every line is checked before any sound is written, and all are moved into place together.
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

#include "Synthesis.h"
#include "ToolSupport.h"

namespace {

using soundgen::Sound;

// RIFF stores numbers with the low byte first, so the bytes are shifted out by hand and the result
// does not depend on the machine: 0x0102 goes out as 02 01.
void PutU16(std::ostream &o, unsigned v) { o.put(static_cast<char>(v & 0xFF)).put(static_cast<char>((v >> 8) & 0xFF)); }
void PutU32(std::ostream &o, unsigned long v) {
  for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The sample width has no field of its own in the list: a name containing "8bit" gives one byte
// per sample, any other name two.
bool WriteWave(const Sound &s, const std::vector<float> &samples, const std::string &path) {
  const bool eight = s.name.find("8bit") != std::string::npos;
  const int bytesPerSample = eight ? 1 : 2;
  std::ofstream o(path, std::ios::binary);
  if (!o) return false;
  const unsigned long dataBytes = samples.size() * bytesPerSample;
  o.write("RIFF", 4);
  // The RIFF size counts everything after this field: "WAVE", the fmt chunk, the data chunk's
  // header, the samples and the pad byte. Three data bytes give 36 + 3 + 1 = 40.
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
    // There is no clamping here, so this relies on samples within [-1, 1], which map to
    // -32767..32767.
    const long v = std::lround(f * 32767.0);
    // Eight-bit wave samples are unsigned with silence at 128, hence the offset: 32767 becomes 127
    // + 128 = 255, 0 becomes 128 and -32767 becomes 0.
    if (eight) o.put(static_cast<char>((v >> 8) + 128));
    else PutU16(o, static_cast<unsigned>(v & 0xFFFF));
  }
  // RIFF chunks start at even offsets. The pad byte counts in the RIFF size but not in the data
  // chunk's own size.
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
  // A Vorbis stream must begin with these three packets in this order, before any audio.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // Flushing forces out pages that are not yet full, because Vorbis in Ogg requires the first
  // audio packet to start on a fresh page.
  while (ogg_stream_flush(&os, &page) != 0) {
    std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out);
    std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out);
  }
  const long frames = static_cast<long>(samples.size() / s.channels);
  const long block = 1024;
  bool eos = false;
  // Feeds the encoder block by block, then makes a pass with nothing left. With 2500 frames, n is
  // 1024, 1024, 452 and then 0.
  for (long at = 0; !eos;) {
    const long n = std::min(block, frames - at);
    if (n > 0) {
      // The encoder wants one array per channel, so the interleaved samples are split while
      // copying.
      float **buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < s.channels; ++c)
          buffer[c][i] = samples[static_cast<std::size_t>(at + i) * s.channels + c];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    } else {
      // A count of zero tells the encoder that the input has ended. It then releases the blocks it
      // still holds and marks the last packet as end of stream.
      vorbis_analysis_wrote(&vd, 0);
    }
    // The encoder buffers its input, so one write may yield no block or several; all that are
    // ready must be drained before the next write.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        // Only finished pages come out here; smaller packets stay in the stream state until later
        // ones fill the page.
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
      // Ends the loop even if no page carried the flag; otherwise n would stay at zero and the
      // loop would never finish.
      eos = true;
    }
  }
  // The block is cleared before the encoder state it belongs to, and the info last, because the
  // encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(out) == 0;
}

// One line of the list: name format shape channels rate seconds left-frequency right-frequency amplitude.
bool ReadSound(const std::string &line, Sound *s, std::string *problem) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  if (fields.size() != 9) {
    *problem = "a sound line has nine fields, this one " + std::to_string(fields.size());
    return false;
  }
  s->name = fields[0];
  s->format = fields[1];
  s->shape = fields[2];
  long channels = 0, rate = 0;
  const char *names[] = {"seconds", "left frequency", "right frequency", "amplitude"};
  // Same order as the names above and as fields 5 to 8, so i = 3 reads fields[8] into the
  // amplitude. On failure the sound may be partly filled and must be discarded.
  double *numbers[] = {&s->seconds, &s->frequencyLeft, &s->frequencyRight, &s->amplitude};
  if (!tool::ParseInteger(fields[3], &channels) || channels < 1 || channels > 2) {
    *problem = "channels must be 1 or 2, not \"" + fields[3] + "\"";
    return false;
  }
  if (!tool::ParseInteger(fields[4], &rate) || rate < 8000 || rate > 192000) {
    *problem = "the rate must be a whole number from 8000 to 192000, not \"" + fields[4] + "\"";
    return false;
  }
  for (int i = 0; i < 4; ++i)
    if (!tool::ParseNumber(fields[5 + i], numbers[i])) {
      *problem = std::string(names[i]) + " is not a number: \"" + fields[5 + i] + "\"";
      return false;
    }
  s->channels = static_cast<int>(channels);
  s->rate = rate;
  // The upper limit also keeps the wave sizes within 32 bits: 600 seconds of 16-bit stereo at
  // 192000 is 460,800,000 bytes.
  if (s->seconds <= 0 || s->seconds > 600) {
    *problem = "seconds must be above 0 and at most 600";
    return false;
  }
  if (s->format != "ogg" && s->format != "wav") {
    *problem = "the format is ogg or wav, not \"" + s->format + "\"";
    return false;
  }
  const std::vector<std::string> &shapes = soundgen::Shapes();
  if (std::find(shapes.begin(), shapes.end(), s->shape) == shapes.end()) {
    std::string known;
    for (const std::string &shape : shapes) known += (known.empty() ? "" : ", ") + shape;
    *problem = "the shape is one of " + known + ", not \"" + s->shape + "\"";
    return false;
  }
  // Test signals are exempt from the range check below, so a silence line may give zeros.
  const bool testSignal = s->shape == "tone" || s->shape == "chord" || s->shape == "ramp" || s->shape == "silence";
  if (!testSignal && (s->frequencyLeft <= 0 || s->frequencyRight <= 0 || s->amplitude <= 0 || s->amplitude > 1)) {
    *problem = "the " + s->shape + " shape needs frequencies above 0 and an amplitude above 0 and at most 1";
    return false;
  }
  // The name is appended to the output folder, so a slash would lead to another folder, and "." or
  // ".." would name a folder instead of a file.
  if (s->name.find('/') != std::string::npos || s->name == "." || s->name == "..") {
    *problem = "a sound's name is a file name, without folders";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  constexpr const char *Tool = "soundgen";
  tool::CommandLine command(Tool, "soundgen LIST OUTPUT_DIR", {}, 2, 2);
  if (!command.Parse(argc, argv)) return command.ExitCode();
  const std::string listPath = command.Positional()[0], outputDir = command.Positional()[1];
  std::string text, error;
  if (!tool::ReadInput(listPath, &text, &error)) return tool::Fail(Tool, error);

  // Every line is read and checked before anything is written.
  std::vector<Sound> sounds;
  std::istringstream list(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(list, line)) {
    // Counted before blank and comment lines are skipped, so that reported numbers match the list
    // file.
    ++lineNumber;
    // A list with Windows line endings leaves a carriage return, which would make a blank line
    // look like a record with no fields.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    Sound s;
    std::string problem;
    if (!ReadSound(line, &s, &problem)) {
      // The first word, normally the sound's name, identifies the record in the message.
      std::istringstream first(line);
      std::string record;
      first >> record;
      return tool::Fail(Tool, tool::Where(listPath, lineNumber, record, problem));
    }
    sounds.push_back(s);
  }
  if (sounds.empty()) return tool::Fail(Tool, listPath + ": lists no sound");

  tool::OutputSet outputs;
  // Each sound goes to a temporary path, and a failure returns before Commit is reached. Samples
  // are made inside the loop, so only one sound's samples are held at a time.
  for (const Sound &s : sounds) {
    const std::string path = outputDir + "/" + s.name;
    const std::string temporary = outputs.TemporaryFor(path);
    const std::vector<float> samples = soundgen::Synthesise(s);
    const bool ok = s.format == "ogg" ? WriteOgg(s, samples, temporary) : WriteWave(s, samples, temporary);
    if (!ok) return tool::Fail(Tool, "cannot write " + path);
  }
  if (!outputs.Commit(&error)) return tool::Fail(Tool, error);
  return tool::Done;
}
