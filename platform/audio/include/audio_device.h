// Our own control of the audio output behind DirectSound and DirectShow: where the mix goes (SDL2 audio or a capture
// sink that records it), and the device events that tests need to provoke. Not a Windows interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wintypes.h"

namespace fernmoor::audio {

enum class OutputMode {
  Sdl,            // SDL2 audio at whatever rate the device offers (the default)
  ManualCapture,  // no device: the mix is made only by RenderCapture and recorded
  PacedCapture,   // no device: a thread of ours mixes at real-time pace and records
};

// Chooses the output for the next device that opens (DirectSoundCreate8 or a DirectShow graph).
// The capture modes run at the given rate (frames per second, stereo 16-bit).
void SetOutputMode(OutputMode mode, DWORD captureRate = 44100);

// Manual capture: mixes the given number of frames now and appends them to the recording. Returns the frames mixed
// (0 when no device is open in that mode). Streams played from files are mixed only as far as their decoding
// threads have provided samples (it waits for them), so the result is the same however busy the machine is.
std::size_t RenderCapture(std::size_t frames);
// Frames mixed in a capture mode since the device opened (recorded or not): the capture sink's own clock.
std::uint64_t MixedFrames();

// The recording, interleaved stereo 16-bit: in the capture modes everything mixed since the device opened or since the
// last take; in SDL mode only while RecordOutput(true).
std::vector<std::int16_t> TakeRecording();
std::size_t RecordedFrames();
void RecordOutput(bool on);

// Output rate of the open device, 0 when none is open.
DWORD OutputRate();
// Number of buffers and streams that are mixed right now.
std::size_t ActiveVoices();

// Device events: every secondary buffer becomes lost (as when another application takes the device); while the device
// is held, Restore answers DSERR_BUFFERLOST.
void LoseAllBuffers();
void HoldDevice(bool held);
// The speaker configuration that IDirectSound8::GetSpeakerConfig reports (default: stereo, wide geometry).
void SetSpeakerConfig(DWORD config);

}  // namespace fernmoor::audio
