/*
 * Plays a list of music tracks, driven by a queue of commands such as play, fade and wait. Play
 * and Stop put commands into m_Commands and call Update, which takes them out and has Carry start
 * them; m_State holds the one in progress until it returns to CMD_IDLE. Update must be called
 * regularly, because fades and waits advance only there. AddTrack gives a track one backend, BASS
 * first if usable and otherwise the one chosen by kind. The constructor fills the function table
 * g_Bass, which the tracks use too.
 */
#include "Engine/Sound/MusicPlayer.h"

#include "BassLibrary.h"
#include "Engine/Sound/DirectShowObject.h"
#include "Engine/Sound/OggStream.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"

BassLibrary g_Bass;

namespace {

template <class F>
bool Resolve(HMODULE module, const char *name, F &function) {
  // A missing export leaves the pointer null, which is how optional functions are recognised
  // later.
  function = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
  return function != nullptr;
}

}  // namespace

CMusicPlayer::CMusicPlayer() {
  m_hBass = LoadLibraryA("bass.dll");
  if (!m_hBass) {
    CLog::Print("Loading bass library FAILED!\n");
    return;
  }
  // The &= form still calls Resolve after a miss, so the failure message can print the version if
  // BASS_GetVersion was found. ErrorGetCode and PluginLoad do not count towards the result; their
  // pointers are tested before use.
  bool all = true;
  all &= Resolve(m_hBass, "BASS_Init", g_Bass.Init);
  all &= Resolve(m_hBass, "BASS_Free", g_Bass.Free);
  all &= Resolve(m_hBass, "BASS_SetConfig", g_Bass.SetConfig);
  all &= Resolve(m_hBass, "BASS_GetConfig", g_Bass.GetConfig);
  all &= Resolve(m_hBass, "BASS_GetVersion", g_Bass.GetVersion);
  all &= Resolve(m_hBass, "BASS_StreamCreateFile", g_Bass.StreamCreateFile);
  all &= Resolve(m_hBass, "BASS_StreamFree", g_Bass.StreamFree);
  all &= Resolve(m_hBass, "BASS_ChannelPlay", g_Bass.ChannelPlay);
  all &= Resolve(m_hBass, "BASS_ChannelStop", g_Bass.ChannelStop);
  Resolve(m_hBass, "BASS_ErrorGetCode", g_Bass.ErrorGetCode);
  all &= Resolve(m_hBass, "BASS_ChannelIsActive", g_Bass.ChannelIsActive);
  all &= Resolve(m_hBass, "BASS_ChannelFlags", g_Bass.ChannelFlags);
  Resolve(m_hBass, "BASS_PluginLoad", g_Bass.PluginLoad);
  all &= Resolve(m_hBass, "BASS_ChannelGetPosition", g_Bass.ChannelGetPosition);
  all &= Resolve(m_hBass, "BASS_ChannelBytes2Seconds", g_Bass.ChannelBytes2Seconds);
  all &= Resolve(m_hBass, "BASS_ChannelGetLength", g_Bass.ChannelGetLength);
  const auto errorCode = [] { return g_Bass.ErrorGetCode ? g_Bass.ErrorGetCode() : -1; };
  if (!all) {
    CLog::Print("Can't use bass library %x\n", g_Bass.GetVersion ? g_Bass.GetVersion() : 0u);
    return;
  }
  m_bBassUsable = true;
  CLog::Print("Using bass library %x\n", g_Bass.GetVersion());
  // Device -1 is the default output. If this fails, m_bBassUsable goes back to false, so AddTrack
  // turns to the other backends and the destructor does not call Free.
  if (!g_Bass.Init(-1, 44100, 0, nullptr, nullptr)) {
    CLog::Print("Bass init FAILED with error: %d!\n", errorCode());
    m_bBassUsable = false;
    return;
  }
  if (!g_Bass.PluginLoad) {
    CLog::Print("Bass: no BASS_PluginLoad function found!\n");
    return;
  }
  // Plugins add further formats. One that fails to load is logged, and BASS stays usable without
  // it.
  for (const char *plugin : {"basswma.dll", "bassmidi.dll", "bassflac.dll", "bass_aac.dll"}) {
    if (!g_Bass.PluginLoad(plugin, 0)) CLog::Print("Bass: FAILED to load %s with error: %d!\n", plugin, errorCode());
  }
}

CMusicPlayer::~CMusicPlayer() {
  // The order matters: deleting a track can call into g_Bass, so the tracks go first, then BASS is
  // shut down, and the library is unloaded last.
  Stop();
  for (MusicTrack *track : m_Tracks) delete track;
  m_Tracks.clear();
  if (m_bBassUsable) {
    g_Bass.Free();
  }
  if (m_hBass) FreeLibrary(m_hBass);
  m_hBass = nullptr;
}

bool CMusicPlayer::AddTrack(const char *name, int kind) {
  auto *track = new MusicTrack();
  if (m_bBassUsable) {
    // The name is tried as an embedded resource first and as a file after that. A resource that is
    // found but cannot be loaded ends the call instead of moving on to the file.
    if (HRSRC resource = FindResourceA(nullptr, name, RT_RCDATA)) {
      HGLOBAL loaded = LoadResource(nullptr, resource);
      const void *data = loaded ? LockResource(loaded) : nullptr;
      if (!data) {
        CLog::Print("  CMusicPlayer::AddTrack::LockResource error: returned NULL\n");
        delete track;
        return false;
      }
      track->bassStream = g_Bass.StreamCreateFile(TRUE, data, 0, SizeofResource(nullptr, resource), 0);
      // BASS goes on reading from this memory while the stream lives. That works because resource
      // data stays mapped with its module, and FreeResource does not unmap it on Win32.
      FreeResource(loaded);
    }
    if (!track->bassStream) {
      track->bassStream = g_Bass.StreamCreateFile(FALSE, name, 0, 0, 0);
      if (!track->bassStream)
        CLog::Print("BASS_StreamCreateFile FAILED with error: %d!\n", g_Bass.ErrorGetCode ? g_Bass.ErrorGetCode() : -1);
    }
  }
  // Reached without a stream when BASS is unusable or could open neither source. If the backend
  // fails as well, deleting the track also frees the backend object just made.
  if (!track->bassStream) {
    bool opened = false;
    if (kind == TRACK_DIRECTSHOW) {
      track->directShow = new DirectShowObject();
      opened = track->directShow->Open(name);
    } else if (kind == TRACK_OGG_STREAM) {
      track->m_pOggStream = new COggStream();
      opened = track->m_pOggStream->Init() && track->m_pOggStream->Open(name);
    } else {
      track->soundObject = new SoundObject();
      opened = SUCCEEDED(track->soundObject->Create(name, kind, false));
    }
    if (!opened) {
      delete track;
      return false;
    }
  }
  // A new track starts silent.
  track->minVolume = 0;
  track->maxVolume = 100;
  track->SetVolume(0);
  m_Tracks.push_back(track);
  return true;
}

void CMusicPlayer::PushCommand(int command, int interrupt) {
  // An entry is a command with its interrupt flag. An interrupting entry drops the ordinary ones
  // at the front of the queue: with (4, 0) and (5, 0) waiting, pushing (CMD_IDLE, 1) leaves only
  // itself. m_bInterrupt then lets Update take it even in the middle of a fade or wait.
  m_Commands.emplace_back(command, interrupt);
  if (interrupt == 1) {
    while (!m_Commands.empty() && m_Commands.front().second == 0) m_Commands.erase(m_Commands.begin());
    m_bInterrupt = true;
  }
}

void CMusicPlayer::Play(bool loop, bool fade) {
  if (m_Tracks.empty()) {
    Update();
    return;
  }
  if (m_Current == -1) m_Current = 0;
  m_bLoopFlag = loop;
  m_bFadeFlag = fade;
  // Breaks off whatever an earlier call started, so the new sequence begins from idle.
  PushCommand(CMD_IDLE, 1);
  static const std::vector<int> fadeLoop = {4, 2, 7, 5, 10};
  static const std::vector<int> fadeOnce = {4, 1, 7, 5, 10, 6, 4, 0, 8};
  static const std::vector<int> loopNoFade = {4, 2, 5};
  static const std::vector<int> onceNoFade = {4, 1, 5, 9, 0, 8};
  // Both flags pick the sequence: fade without loop takes fadeOnce. Its entries run in order, each
  // starting only once the one before has let m_State return to CMD_IDLE.
  const std::vector<int> &sequence = fade ? (loop ? fadeLoop : fadeOnce) : (loop ? loopNoFade : onceNoFade);
  for (int command : sequence) PushCommand(command, 0);
  Update();
}

void CMusicPlayer::Stop() {
  // Takes effect in the two waiting states; in the others, fades included, the call does nothing.
  if (m_State != CMD_WAIT_END && m_State != CMD_WAIT_NEAR_END) return;
  PushCommand(CMD_IDLE, 1);
  PushCommand(CMD_STOP, 0);
  Update();
}

// Starts one command for Update. Commands that finish at once set m_State back to CMD_IDLE, so the
// loop in Update goes on to the next one. Fades just restart their timer and keep their state, and
// the end of Update then works on them call by call.
void CMusicPlayer::Carry(int command) {
  MusicTrack *active = GetActive();
  switch (command) {
    case CMD_STOP:
      if (active) active->Stop();
      m_Active = -1;
      m_State = CMD_IDLE;
      break;
    case CMD_PLAY_ONCE:
    case CMD_PLAY_LOOPED:
      // A track that still plays is stopped before another one starts.
      if (m_Current < 0 || m_Current >= static_cast<int>(m_Tracks.size())) m_Current = 0;  // an index set from outside
      if (active && m_Active != m_Current) active->Stop();
      // m_Current is the track selected and m_Active the one started last. They can differ after
      // CMD_NEXT_TRACK until a play command brings them together.
      m_Active = m_Current;
      m_Tracks[static_cast<size_t>(m_Active)]->Play(command == CMD_PLAY_LOOPED);
      m_State = CMD_IDLE;
      break;
    case CMD_LOW_VOLUME:
      if (active) active->SetVolume(static_cast<int>(m_LowVolume));
      m_State = CMD_IDLE;
      break;
    case CMD_FULL_VOLUME:
      if (active) active->SetVolume(static_cast<int>(m_FullVolume));
      m_State = CMD_IDLE;
      break;
    case CMD_FADE_OUT:
      m_FadeOutTimer.SetTime(0.0f);
      break;
    case CMD_FADE_IN:
      m_FadeInTimer.SetTime(0.0f);
      break;
    case CMD_NEXT_TRACK:
      // Wraps around: with three tracks, index 2 is followed by 0.
      m_Current = m_Current + 1 >= static_cast<int>(m_Tracks.size()) ? 0 : m_Current + 1;
      // Repeats the settings of the last Play for the new track. m_State is still CMD_NEXT_TRACK
      // here, and the interrupting command that Play queues first is what gets the nested Update
      // past it.
      if (m_Commands.empty()) Play(m_bLoopFlag, m_bFadeFlag);  // runs Update itself
      else m_State = CMD_IDLE;
      break;
    default:  // 9, 10 and 11 wait or do nothing
      break;
  }
}

void CMusicPlayer::Update() {
  if (m_Current == -1) return;
  for (;;) {
    if (!m_bInterrupt) {
      if (m_State != CMD_IDLE) {
        // When the track has ended, the state turns idle but the loop is still left, so the next
        // command starts with the following call of Update.
        if (m_State == CMD_WAIT_END) {
          MusicTrack *active = GetActive();
          if (!active || !active->IsPlaying()) m_State = CMD_IDLE;
        }
        break;
      }
      if (m_Commands.empty()) break;
    }
    int command = CMD_STOP;
    if (!m_Commands.empty()) {
      command = m_Commands.front().first;
      m_Commands.erase(m_Commands.begin());
    }
    // The flag has served for the command just taken and stays set only if the new front entry
    // interrupts too.
    m_bInterrupt = !m_Commands.empty() && m_Commands.front().second == 1;
    m_State = command;
    Carry(command);
  }

  MusicTrack *active = GetActive();
  switch (m_State) {
    case CMD_WAIT_NEAR_END:
      // Leaves room for a fade before the end: with a duration of 180 and m_FadeOutTime 5, the
      // wait is over once the position passes 175. The IsPlaying test covers a track that stops
      // sooner.
      if (!active || !active->IsPlaying() || active->GetPosition() > active->GetDuration() - m_FadeOutTime)
        m_State = CMD_IDLE;
      break;
    case CMD_FADE_IN: {
      if (!active) {
        m_State = CMD_IDLE;
        break;
      }
      const float t = static_cast<float>(m_FadeInTimer.GetTime());
      // Tested before the division below, so a fade time of 0 ends at once.
      if (t >= m_FadeInTime) {
        m_State = CMD_IDLE;
      } else {
        // Linear blend: with m_FadeInTime 4, volumes 0 and 100 and t at 1, k is 0.25 and the
        // volume 25. No final value is set when the time is up; CMD_FULL_VOLUME is a command of
        // its own.
        const float k = t / m_FadeInTime;
        active->SetVolume(static_cast<int>(m_LowVolume * (1.0f - k) + m_FullVolume * k));
      }
      break;
    }
    case CMD_FADE_OUT: {
      if (!active) {
        m_State = CMD_IDLE;
        break;
      }
      const float t = static_cast<float>(m_FadeOutTimer.GetTime());
      if (t >= m_FadeOutTime) {
        m_State = CMD_IDLE;
      } else {
        // Runs the other way, from 1 down to 0: a quarter of the way through, volumes 0 and 100
        // give 75.
        const float e = 1.0f - t / m_FadeOutTime;
        active->SetVolume(static_cast<int>(m_LowVolume * (1.0f - e) + m_FullVolume * e));
      }
      break;
    }
    default:
      break;
  }
}

void CMusicPlayer::ToggleMuteAll() {
  for (MusicTrack *track : m_Tracks) track->ToggleMute();
}
