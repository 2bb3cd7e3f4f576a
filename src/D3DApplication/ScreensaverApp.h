// The player's application on the frame: its start-up and single instance, its settings, hot keys, loading
// screen, on-screen messages, sounds and the clean-up at exit. The show's class derives from it and supplies
// the scene (InitScene, UpdateFrame, RenderScene, DeleteSceneResources).
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include <d3d9.h>

#include "D3DApplication/D3DApplication.h"
#include "D3DApplication/HotKeyHelp.h"
#include "D3DApplication/LoadingProgress.h"
#include "D3DApplication/SingleInstance.h"
#include "Engine/Graphics/TexMap/Map.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/SettingsTree.h"

class CLanguages;
class CLocalTimer;
class CMusicPlayer;
class CRenderDevice;
class Font;

// The program's languages file (its resource 111), made at first use.
CLanguages &PlayerLanguages();

class CScreensaverApp : public CD3DApplication,
                        public TuningControl::CChangeHandler,
                        public Scene::CLoadingProgressHandler,
                        public SoundObject::CLoadingProgressHandler,
                        public Map::CTextureSizeModifier {
public:
  // One entry of the hot keys, in order of registration.
  struct HotKey {
    int key = 0;
    UINT message = WM_KEYDOWN;
    std::function<bool(void *)> callback;
    std::string label;
    std::string description;
    void *data = nullptr;
  };

  // The step that InitDeviceObjects gives the loading screen last: it shows 100 % once.
  static constexpr UINT LOADING_DONE_STEP = 100000;

  explicit CScreensaverApp(const std::string &commandLine);
  ~CScreensaverApp() override;

  // Where the application ends the process (the resource-missing and report modes, a close while loading, the
  // restart for missing resources): by default the process exits with the code; a test's hook throws instead.
  using ProcessExit = void (*)(int exitCode);
  static void SetProcessExit(ProcessExit exit);
  [[noreturn]] static void ExitProcessWith(int exitCode);

  // The error report of a crash or a fatal frame error: the relaunch in report mode, within the daily limit.
  [[noreturn]] void ReportError();
  // Stores today as the day a report was sent.
  static void MarkReportSent();

  // The frame's hooks this application fills.
  HRESULT InitBeforeDevice() override;
  HRESULT InitDeviceObjects() override;
  HRESULT RestoreDeviceObjects() override;
  HRESULT UpdateFrame() override = 0;
  HRESULT Render() override;
  HRESULT DeleteDeviceObjects() override;
  void CheckEvents() override;
  void ChooseAdapterMode(UINT adapter) override;
  HRESULT Create(HINSTANCE instance) override;
  INT Run() override;
  LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  std::string Translate(const std::string &text) override;
  std::string GetProductName() override;
  std::string GetProductId() override;
  std::string GetVersion() override;
  std::string GetLanguage() override;
  std::string GetBuildHash() override;

  // Called per frame while sounds work; nothing here.
  virtual void UpdateRandomSounds();
  // The loading screen: `step` finished loading steps more (Part of the start-up and each loader's step).
  virtual void DrawLoadingScreen(UINT step);
  // The hot keys' labels and descriptions; x, y and lineStep in units of an 800 x 600 layout.
  virtual void DrawHotKeyList(D3DCOLOR colour, float x, float y, float lineStep);
  // Drawn on the loading screen after its bar; nothing here.
  virtual void DrawAfterLoadingBar();
  // The opacity last drawn of the first on-screen message, 0 when there is none.
  virtual int GetMessageAlpha();
  // The F1 help: shows the hot keys as on-screen messages, or fades them out early.
  virtual void ToggleHotKeyHelp();
  // The full path of the first existing file of the name in the install locations, or empty.
  virtual std::string GetInstallPath(const std::string &fileName);
  // The folder (with its separator) holding the product's scene file; without one the player restarts itself
  // in the resource-missing mode.
  virtual std::string FindExternalScene();
  // Key and mouse input of the show (true: taken, the show goes on).
  virtual bool OnKeyOrButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnCameraKey(HWND window, UINT message, WPARAM key);
  virtual bool OnTuningKey(HWND window, UINT message, WPARAM key);
  // The scene's start-up, at the end of InitDeviceObjects.
  virtual HRESULT InitScene() = 0;
  // Starts DirectSound for the sounds and the music player, once per wanted part.
  virtual void InitSound();
  // Fills m_Settings: the defaults, then the registry over them; 0.
  virtual HRESULT ReadSettings();
  // Writes the application's defaults into m_Settings.
  virtual void SetDefaultSettings();
  // Every sound (or only the 3D ones) at `percent` of the configured sound volume.
  virtual void SetSoundsVolume(int percent, bool only3D);
  // The music player and its current track at `percent` of the configured music volume.
  virtual void SetMusicVolume(int percent);
  // Releases what the scene made, before the main scene goes.
  virtual void DeleteSceneResources() = 0;
  // Moves the 3D listener with the scene's controlled camera.
  virtual void UpdateSoundListener();
  // The scene's part of a frame, between the clear and the overlays.
  virtual void RenderScene() = 0;
  // The texture filters and fixed render states of the device, and the mip-level count of texture loading.
  virtual void ApplyDeviceSettings();
  // The application's hot keys (true: handled, the key does not end the show).
  virtual bool OnHotKey(int key);
  virtual void AddHotKey(int key, UINT message, const std::string &label, const std::string &description,
                         std::function<bool(void *)> callback, void *data);

  // TuningControl::CChangeHandler: nothing here (false: the change goes on).
  bool OnTuningChanged(const std::string &name, float *value) override;
  // Scene::CLoadingProgressHandler and SoundObject::CLoadingProgressHandler: one loading step.
  void OnProgress(int index, int total) override;
  void OnLoadingProgress(int step, int total) override;
  // Map::CTextureSizeModifier: halves both sizes unless high-quality textures are on.
  void ModifyTextureSize(const std::string &fileName, UINT &width, UINT &height) override;

  // The wallpaper's sound and music choices, and the tray commands that flip them.
  bool GetSoundsInWallpaper();
  bool GetMusicInWallpaper();
  void ToggleSoundsInWallpaper();
  void ToggleMusicInWallpaper();
  // Loads a sound for the scene; the application keeps and releases it.
  SoundObject *LoadSound(const std::string &name, bool is3D);
  // Stops and destroys the sounds and the music player.
  void ReleaseSounds();
  // The log file: `LogsRootDir`, else the default folder, then the product name and ".log".
  std::string GetLogPath();
  // The monitor aspect ratio that "MonitorAspectRatio" chooses.
  float GetMonitorAspectRatio();

  // The settings module's file name, without ".scr" (the screensaver title unless the show sets one).
  std::string GetProductFileName() const;
  // The machine-wide key of the user's settings: "Software\\Veltmark\\" and the screensaver title.
  std::string GetSettingsKey() const;

  // The wallpaper's control (tray commands, the desktop's wallpaper watch, the screensaver's pause) and its
  // start-up entry.
  void StopWallpaper();
  void StartWallpaper();
  void RestartProgram();
  void ReadAutorun();
  std::string MakeAutorunCommand();
  bool DesktopWallpaperChanged();
  // 0 when the message is fully handled, -1 when MsgProc goes on.
  LRESULT HandleWallpaperMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // A balloon on the tray icon with the translated text.
  void ShowTrayBalloon(const std::string &text);

  // What the tray menu shows, read on the main thread when the user opens it: the menu's thread reads nothing
  // of the application.
  struct TrayMenuState {
    HWND window = nullptr;
    bool running = false;
    bool soundsItem = true;
    bool soundsChecked = false;
    bool musicItem = true;
    bool musicChecked = false;
    bool autorun = false;
    std::string start, stop, restart, sounds, music, settings, startup, exit;
  };
  TrayMenuState MakeTrayMenuState();
  // The menu's thread procedure: takes an owned TrayMenuState; posts the chosen WM_COMMAND (0 when dismissed).
  static DWORD WINAPI TrayMenuThread(LPVOID state);
  // The tray icon's callback message and the identifier of its icon.
  static constexpr UINT TRAY_CALLBACK_MESSAGE = WM_USER + 1000;
  static constexpr UINT TRAY_ICON_ID = 15;

  bool IsWallpaperMode() const { return m_bWallpaperMode; }
  bool IsAutorun() const { return m_bAutorun; }
  const NOTIFYICONDATAA &GetTrayIconData() const { return m_TrayIcon; }
  bool IsFrameRendered() const { return m_bFrameRendered; }
  bool IsShowingFPS() const { return m_bShowFPS; }
  bool WantsSettingsAfterExit() const { return m_bOpenSettingsAfterExit; }
  SettingsTree &GetSettings() { return m_Settings; }
  const std::vector<HotKey> &GetHotKeys() const { return m_HotKeys; }
  const std::vector<SoundObject *> &GetSounds() const { return m_Sounds; }
  TuningControl &GetTuning() { return m_Tuning; }

protected:
  // Clears the running flag and posts WM_CLOSE: the one way the show ends.
  void EndShow();
  // Dispatches the thread's waiting messages while the scene loads; a close request ends the process there,
  // after what the player changed on the desktop has been put back.
  void DispatchLoadingMessages();
  // Puts back what the player changed outside itself (the screensaver-running flag); safe to call twice.
  virtual void RestoreChangedSystemState();
  // Seconds of the loading screen's clock (the global timer in the test mode).
  double LoadingClockSeconds();
  // The log's folder when `LogsRootDir` names none: the user's state folder.
  static std::string DefaultLogFolder();
  // The two special modes of the command line; neither returns.
  [[noreturn]] void RunResourceMissingMode();
  [[noreturn]] void RunErrorReportMode();
  // Whether the desktop shell started this player at logon (its parent is the shell).
  bool StartedByDesktopShell();
  // The start-up entry of the current user's Run key, written or emptied as autorun says (the wallpaper's).
  void UpdateAutorun();
  // The tray icon added, or added again after the taskbar came back.
  void AddTrayIcon();
  // Starts watching the desktop's wallpaper value.
  void WatchDesktopWallpaper();
  // The settings window from the tray: the module with its settings switch; the wallpaper keeps running.
  bool OpenSettingsFromTray();
  // The settings program saved new settings: they are read again, and the start-up entry checked.
  virtual void OnSettingsReload();
  // Lets the loading screen's logo go.
  void ReleaseLogo();
  // The application's hot keys, each with its translated description.
  void AddDefaultHotKeys();
  // Loads the text font of the interface language and sets the font scale.
  void LoadFonts();
  // The width-dependent spacing of text lines.
  float TextSpacing() const;
  // The wallpaper's services when it shows (tray, desktop watch) and its sound choices; the wallpaper's change.
  virtual void StartWallpaperServices();
  void MuteForWallpaper();
  virtual void CheckWallpaperChange();
  // After the main loop in wallpaper mode: the tray icon and the desktop put back.
  virtual void StopWallpaperServices();
  // The wallpaper's window messages before the show's own (true: answered with `result`).
  virtual bool OnWallpaperMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
  // The wallpaper's sounds while a screensaver shows, and back after it.
  void PauseWallpaperSounds();
  void ResumeWallpaperSounds();
  // Flips a wallpaper sound choice in memory, in the sounds, and in the registry.
  void ToggleWallpaperChoice(const char *name, bool music);
  // The listener's distance factor from the scene's two metre dummies.
  void SetSceneDistanceFactor();
  // The settings module, and its start after the show.
  std::string GetSettingsModulePath();
  bool OpenSettingsWindow();

  // Tuning values of the overlays, read once.
  struct OverlayState {
    bool read = false;
    bool tuningDraw = false;
    bool control = false;
    float shadowShift[2] = {0.0f, 0.0f};
    float logoColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };
  const OverlayState &Overlay();

  // The mode's mutex and events; false when another player keeps the mutex.
  bool AcquireInstance();
  // How the single-instance guard waits and ends older players (tests count instead).
  CSingleInstanceGuard::Hooks m_InstanceHooks;

  // Texts set at construction; the show's class overwrites them.
  std::string m_strProductName = "Simple";
  std::string m_strScreensaverTitle;
  std::string m_strWallpaperTitle;
  std::string m_strProductId = "simple";
  std::string m_strVersion = "?";
  std::string m_strBuildHash;
  // The name the settings module is installed under, without ".scr".
  std::string m_strProductFileName;
  // Set by the first translation, which chooses the language and the text block.
  bool m_bLanguageChosen = false;

  // The message the settings program posts after it saved the settings (registered at start-up).
  UINT m_SettingsReloadMessage = 0;

  // Single instance and the events between players.
  HANDLE m_hInstanceMutex = nullptr;
  HANDLE m_hQuitEvent = nullptr;
  HANDLE m_hPauseEvent = nullptr;

  // Switches.
  bool m_bDisableFPS = true;
  bool m_bDisableMute = false;
  bool m_bShowFPS = false;
  bool m_bFPSChoiceChanged = false;
  bool m_bHighQualityTextures = true;
  bool m_bRenderToTextureWanted = true;
  bool m_bTuningOverlayAllowed = true;
  bool m_bFrameRendered = false;
  bool m_bOpenSettingsAfterExit = false;
  bool m_bAutorun = false;
  bool m_bAutorunChanged = false;
  bool m_bUseDebugTimer = false;
  int m_DefaultFrameRateLimit = 0;

  // Display.
  float m_fGamma = 1.0f;
  float m_fMonitorAspectRatio = 4.0f / 3.0f;
  // Text spacing for back buffers up to 640, 800, 1024 and 1280 pixels wide (wider: 1).
  float m_TextScaleFactors[4] = {1.5f, 1.35f, 1.2f, 1.1f};
  float m_fFontScale = 1.0f;
  float m_TextColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_HelpOffset = 0.0f;
  D3DCOLOR m_ClearColour = 0xFF000000;
  D3DVIEWPORT9 m_Viewport{};

  // Sound and music.
  bool m_bSoundWanted = true;
  bool m_bSoundsWorking = false;
  bool m_bMusicWanted = true;
  bool m_bMusicWorking = false;
  bool m_bSoundsPausedByWallpaper = false;
  bool m_bMusicPausedByWallpaper = false;
  bool m_bTraySoundItemEnabled = true;
  bool m_bTrayMusicItemEnabled = true;
  std::vector<SoundObject *> m_Sounds;
  CMusicPlayer *m_pMusicPlayer = nullptr;
  D3DVECTOR m_LastListenerPosition{0.0f, 0.0f, 0.0f};

  // Starts a program given by its path, with its command line, in a normal window; 0 or the system's error code.
  // The wallpaper's restart and the tray's settings window go through it (tests record instead).
  std::function<DWORD(const std::string &path, const std::string &commandLine)> m_StartProgram;
  static DWORD StartProgramInWindow(const std::string &path, const std::string &commandLine);
  // The tray menu's last thread, waited for before the application goes.
  HANDLE m_hTrayMenuThread = nullptr;

  // The tray icon, the registered "TaskbarCreated" message and the window of the last right click.
  NOTIFYICONDATAA m_TrayIcon{};
  UINT m_TaskbarCreatedMessage = 0;
  HWND m_hTrayClickWindow = nullptr;
  // The desktop's wallpaper value as last read, its change event and the watched key.
  std::string m_strDesktopWallpaper;
  HANDLE m_hWallpaperWatchEvent = nullptr;
  HKEY m_hDesktopKey = nullptr;

  // The wallpaper's pause while a screensaver shows.
  bool m_bPausedForScreensaver = false;
  bool m_bWallpaperCheckStarted = false;
  double m_LastWallpaperCheck = 0.0;

  // Loading.
  CLoadingProgress m_Loading;

  // Input, overlays and the help.
  std::vector<HotKey> m_HotKeys;
  OverlayState m_Overlay;
  CHotKeyHelp m_Help;
  float m_fDebugVectorsLength = 0.0f;
  int m_LastMouseX = -1;
  int m_LastMouseY = -1;

  // Frame-rate report.
  unsigned int m_RenderedFrames = 0;
  float m_FirstFrameTime = 0.0f;
  float m_LowestFPS = 0.0f;
  float m_HighestFPS = 0.0f;
  bool m_bFPSExtremesSet = false;
  bool m_bFirstRender = true;
  CLocalTimer *m_pLocalTimer = nullptr;

  // The scene, device helpers and the tuning tree.
  Scene *m_pMainScene = nullptr;
  CRenderDevice *m_pRenderDevice = nullptr;
  // The frame's m_pLoadingImage is the render-to-texture target that takes the last loading screen.
  Font *m_pFont = nullptr;
  IDirect3DTexture9 *m_pLogoTexture = nullptr;
  bool m_bLogoLoaded = false;
  RECT m_LogoRect{};
  float m_LogoBottomLimit = -1.0f;
  SettingsTree m_Settings;
  TuningControl m_Tuning;
};
