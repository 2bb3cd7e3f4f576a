/*
 * Gives a music track one interface over four backends: sound object, DirectShow, Ogg stream and
 * BASS stream. CMusicPlayer::AddTrack sets one of the four members, and the methods use the first
 * one set, testing them in the same order. With none set, calls have no audible effect, and
 * queries return zero or false. The track owns its backend and frees it in the destructor.
 */
#include "Engine/Sound/MusicTrack.h"

#include "BassLibrary.h"
#include "Engine/Sound/DirectShowObject.h"
#include "Engine/Sound/OggStream.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"

MusicTrack::~MusicTrack() {
  // Needs the backend alive, so it runs before the deletes. AddTrack also deletes tracks whose
  // backend failed to open, so Stop has to cope with those as well.
  Stop();
  delete soundObject;
  soundObject = nullptr;
  delete directShow;
  directShow = nullptr;
  delete m_pOggStream;
  m_pOggStream = nullptr;
  if (bassStream && g_Bass.StreamFree) g_Bass.StreamFree(bassStream);
  bassStream = 0;
}

void MusicTrack::Play(bool loop) {
  if (soundObject) {
    soundObject->PlayBuffer(loop);
  } else if (directShow) {
    directShow->Play(loop);
  } else if (m_pOggStream) {
    m_pOggStream->Play(loop);
  } else if (bassStream) {
    // The last argument is the mask of flags to change, so loop false clears the loop flag and
    // leaves the others alone. TRUE in the next call restarts the stream from its beginning.
    g_Bass.ChannelFlags(bassStream, loop ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
    g_Bass.ChannelPlay(bassStream, TRUE);
  }
}

void MusicTrack::Stop() {
  if (soundObject) soundObject->Stop();
  else if (directShow) directShow->Stop();
  else if (m_pOggStream) m_pOggStream->Stop();
  else if (bassStream) g_Bass.ChannelStop(bassStream);
}

void MusicTrack::SetVolume(int percentage) {
  int value = percentage;
  // Maps the percentage onto the track's own range: with minVolume 20 and maxVolume 60, 50 becomes
  // 40 * 0.5 + 20 = 40. The default range of 0 to 100 skips the float arithmetic and its rounding.
  if (minVolume != 0 || maxVolume != 100)
    value = static_cast<int>(static_cast<float>(maxVolume - minVolume) * (static_cast<float>(percentage) * 0.01f) +
                             static_cast<float>(minVolume));
  lastVolume = value;
  if (soundObject) {
    soundObject->SetVolumePercent(static_cast<UINT>(value));
  } else if (directShow) {
    directShow->SetVolume(value);
  } else if (m_pOggStream) {
    // The output stream can be null, and then just lastVolume keeps the value.
    if (m_pOggStream->m_pSoundStream) m_pOggStream->m_pSoundStream->SetVolume(value);
  } else if (bassStream) {
    // The BASS setting runs from 0 to 10000, so 50 percent becomes 5000, and it applies to all
    // BASS streams at once, not to this track alone. While bassMuted is set, the value waits in
    // bassSavedVolume until ToggleMute applies it.
    if (bassMuted) bassSavedVolume = static_cast<DWORD>(100 * value);
    else g_Bass.SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<DWORD>(100 * value));
  }
}

bool MusicTrack::IsPlaying() {
  if (soundObject) return soundObject->IsBufferPlaying();
  if (directShow) return directShow->GetState() == 2;
  if (m_pOggStream) {
    const int state = m_pOggStream->GetState();
    // Draining counts as playing, so CMusicPlayer does not end its wait while the stream is in
    // that state.
    return state == COggStream::STATE_PLAYING || state == COggStream::STATE_DRAINING ||
           state == COggStream::STATE_LOOPING;
  }
  if (bassStream) return g_Bass.ChannelIsActive(bassStream) == BASS_ACTIVE_PLAYING;
  return false;
}

namespace {

float BassSeconds(DWORD stream, QWORD bytes) {
  // BASS reports a failed position or length query as -1, which is all bits set in a QWORD, and a
  // failed conversion as a negative number. Both become 0 here.
  if (bytes == static_cast<QWORD>(-1)) return 0.0f;
  const double seconds = g_Bass.ChannelBytes2Seconds(stream, bytes);
  return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}

}  // namespace

float MusicTrack::GetPosition() {
  // A sound object reports no position, so the near-end wait in CMusicPlayer then rests on
  // IsPlaying, provided the sound is not shorter than the fade-out time.
  if (soundObject) return 0.0f;
  if (directShow) {
    if (!directShow->m_pMediaPosition) return 0.0f;
    REFTIME at = 0;
    const HRESULT hr = directShow->m_pMediaPosition->get_CurrentPosition(&at);
    if (FAILED(hr)) CLog::Print("m_pMediaPosition->get_CurrentPosition FAILED: %x\n", static_cast<unsigned>(hr));
    return static_cast<float>(at);
  }
  if (m_pOggStream) return static_cast<float>(m_pOggStream->GetTimePosition());
  if (bassStream) return BassSeconds(bassStream, g_Bass.ChannelGetPosition(bassStream, BASS_POS_BYTE));
  return 0.0f;
}

float MusicTrack::GetDuration() {
  if (soundObject) return soundObject->GetDuration();
  if (directShow) {
    if (!directShow->m_pMediaPosition) return 0.0f;
    REFTIME length = 0;
    const HRESULT hr = directShow->m_pMediaPosition->get_Duration(&length);
    if (FAILED(hr)) CLog::Print("m_pMediaPosition->get_Duration FAILED: %x\n", static_cast<unsigned>(hr));
    return static_cast<float>(length);
  }
  if (m_pOggStream) return static_cast<float>(m_pOggStream->GetTimeTotal());
  if (bassStream) return BassSeconds(bassStream, g_Bass.ChannelGetLength(bassStream, BASS_POS_BYTE));
  return 0.0f;
}

void MusicTrack::ToggleMute() {
  if (soundObject) {
    soundObject->ToggleMute();
  } else if (directShow) {
    directShow->ToggleMute();
  } else if (m_pOggStream) {
    if (m_pOggStream->m_pSoundStream) m_pOggStream->m_pSoundStream->ToggleMute();
  } else if (bassStream) {
    if (bassMuted) {
      bassMuted = false;
      g_Bass.SetConfig(BASS_CONFIG_GVOL_STREAM, bassSavedVolume);
    } else {
      bassSavedVolume = g_Bass.GetConfig(BASS_CONFIG_GVOL_STREAM);
      g_Bass.SetConfig(BASS_CONFIG_GVOL_STREAM, 0);
      bassMuted = true;
    }
  }
}
