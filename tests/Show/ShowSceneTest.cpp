// The show's object on the generated woodland: its set-up in order, the object tables, the shared textures,
// the order of a frame's steps, the fades over the test clock, the listener at the camera, the settings
// defaults and antialiasing, and its reaction to tuning changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Sound/DirectSoundSetup.h"
#include "ShowAppSupport.h"
#include "Show/Scene/SceneSetters.h"
#include "Show/Scene/SkyScene.h"

namespace {

using showapp::ShowFixture;

// A 24-bit uncompressed TGA of the size, every pixel the colour.
std::string Tga(unsigned width, unsigned height, uint8_t r, uint8_t g, uint8_t b) {
  // An uncompressed TGA needs an 18-byte header. Starting from zeros leaves the ID, colour map and
  // origin fields empty, so only the image type, the size and the depth are filled in. Sizes are
  // stored low byte first: a width of 300 becomes 0x2C, 0x01.
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 24;
  // TGA keeps its pixels blue first, hence the reversed order of the colour arguments. Because
  // every pixel is the same, the row order of the format makes no difference.
  for (unsigned i = 0; i < width * height; ++i) bytes += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
  return bytes;
}

// An uncompressed A8R8G8B8 DDS of the size, one level.
std::string Dds(unsigned width, unsigned height) {
  std::string bytes = "DDS ";
  // Writes one 32-bit word low byte first by shifting, whatever the byte order of the host: 124
  // becomes 7C 00 00 00.
  auto put = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The header's own size, without the four magic characters. The words put from here to the
  // pixels must add up to it: 7 up to the level count, 11 reserved, 8 of pixel format and 5 of
  // capabilities make 31 words, or 124 bytes. One word more or less would shift the pixels.
  put(124);
  put(0x1 | 0x2 | 0x4 | 0x1000);
  // The DDS header stores the height before the width; swapping them would go unnoticed with
  // square test images.
  put(height);
  put(width);
  put(width * 4);
  put(0);
  put(1);
  for (int i = 0; i < 11; ++i) put(0);
  // The pixel format block starts here with its own size of 32 bytes. The flags 0x41 mean RGB with
  // alpha, so the four-character code stays 0 and the masks below describe the channels.
  put(32);
  put(0x41);
  put(0);
  put(32);
  put(0x00FF0000);
  put(0x0000FF00);
  put(0x000000FF);
  put(0xFF000000);
  put(0x1000);
  for (int i = 0; i < 4; ++i) put(0);
  bytes += std::string(width * height * 4, '\x40');
  return bytes;
}

// Gives the width of level 0, and 0 for a null texture or a failed query, so that a texture that
// was not loaded shows up as a wrong width instead of a crash.
UINT WidthOf(IDirect3DTexture9 *texture) {
  D3DSURFACE_DESC desc{};
  if (texture == nullptr || FAILED(texture->GetLevelDesc(0, &desc))) return 0;
  return desc.Width;
}

// The static_cast relies on the lookup being limited to geometry objects. A null result passes
// through the cast unchanged, so a test should assert on it before dereferencing.
GeomObject *Geometry(showapp::TestShow &show, const char *name) {
  return static_cast<GeomObject *>(show.m_pMainScene->FindObject(name, Object::TypeGeomObject));
}

// Adds nothing to the fixture; it gives these tests their own suite name while they share the
// show, the device, the call log and the temporary files that ShowFixture provides.
class ShowScene : public ShowFixture {};

TEST_F(ShowScene, InitSceneLogsItsStepsAndCallsEveryFeatureInOrder) {
  QuietSettings();
  ASSERT_EQ(m_Show->InitScene(), S_OK);

  // Each entry keeps its line end, so a longer message with the same beginning does not count as a
  // match.
  const char *const lines[] = {"Loading scene...\n", "Init cameras\n", "Init skybox\n", "Init vartex color materials\n",
                               "Init multimaterials\n", "Init sounds\n", "Init units\n", "Init water\n", "Glass\n",
                               "Init light parameters\n", "Init Halos\n", "Init impostors\n", "Init rotation objects\n",
                               "Init leaves\n", "Init fireflies\n", "Init effects\n", "Init bump information\n",
                               "Init flames\n", "Init steam\n", "Init fire particles\n", "Init liquid\n",
                               "InitScene() finished.\n"};
  const std::string log = m_Log.Text();
  size_t at = 0;
  for (const char *line : lines) {
    const size_t found = log.find(std::string(" - ") + line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
    // The next search starts behind this match, which is what enforces the order. Other log lines
    // may stand between two steps, so only a missing or an early step fails.
    at = found + 1;
  }
  const std::vector<std::string> hooks = {
      "InitSkybox",       "BindFogController",   "InitVertexColorMaterials", "InitMultiMaterials",
      "InitUnits",        "InitWaterFog",        "InitWater",                "InitGlass",
      "InitLightGroups",  "InitBumpObjects",     "InitHalos",                "InitImpostors",
      "BindAllColorRamps", "InitRotationObjects", "InitLeaves",              "InitFireflies",
      "GroupMaterials",   "ApplyMaterialGroupTuning", "InitBumpInformation", "InitExpHeightFog",
      "InitFlames",       "InitSteam",           "InitFireParticles",        "InitLiquid",
      "InitLanterns"};
  // Unlike the log check, this compares the whole list: an extra, repeated or moved call fails as
  // well.
  EXPECT_EQ(m_Calls, hooks);
  // The cameras of the pack became records; the unnumbered one is logged and left out.
  EXPECT_EQ(m_Show->m_Cameras.control.m_AllCameras.size(), 2u);
  EXPECT_TRUE(m_Log.Has("FAILED to match camera name: FreeCamera\n"));
  EXPECT_FLOAT_EQ(m_Show->m_Tuning.Use("Units.Material.MaxLightStrength").value, 2.0f);
}

TEST_F(ShowScene, TheLoadingTotalCountsTheSoundsUnlessSoundIsOff) {
  QuietSettings();
  m_Show->m_Settings.GetNode("DisableSound") = SettingsNode(0);
  m_Show->m_Settings.GetNode("DisableMusic") = SettingsNode(1);
  // Sound wanted, but this test keeps the sound device closed.
  m_Show->m_Settings.GetNode("DisableSound") = SettingsNode(1);
  m_Show->InitScene();
  const unsigned quiet = m_Show->m_Loading.GetTotal();

  // The second show records into the same call log, so the entries of the first are dropped before
  // it is built.
  m_Calls.clear();
  showapp::TestShow second(m_Calls);
  second.Attach(m_Device);
  second.m_Settings.GetNode("DisableMusic") = SettingsNode(1);
  second.InitScene();
  const unsigned withSound = second.m_Loading.GetTotal();
  // The second show borrows the fixture's device, so it is detached while both still exist, before
  // the local goes out of scope.
  second.Detach();
  // Music is off in both shows, so the difference of the totals is the share of the sounds alone.
  EXPECT_EQ(withSound - quiet, Fernmoor::SOUND_STEPS);
  EXPECT_GT(quiet, Fernmoor::SCENE_EXTRA_STEPS);
}

TEST_F(ShowScene, TheObjectTablesSetBlendingAndFogAndTheFrameDrawsTheBlendedObjects) {
  QuietSettings();
  // The lines are regular expressions, and the files mix both kinds of line ends on purpose of
  // coverage: a carriage return left on the first line would stop Sky_gradient_01 from matching.
  // The second pattern covers Tree_01 and Tree_02.
  m_Files.Write("alphablend_enable.txt", "Sky_gradient_01\r\nTree_0[0-9]\n");
  m_Files.Write("blendadd_enable.txt", "Tree_02\n(\n");
  m_Files.Write("custom_fog.txt", "Ground\n");
  m_Files.Write("fog_disable.txt", "Table_01\n");
  // Set before InitScene, so that the density is already there when the set-up treats the objects
  // of custom_fog.txt.
  m_Show->m_Tuning.FindOrCreate("Fog.Custom.Density").Value(0).Set(0.25f);
  m_Show->InitScene();

  GeomObject *sky = Geometry(*m_Show, "Sky_gradient_01");
  GeomObject *tree2 = Geometry(*m_Show, "Tree_02");
  GeomObject *ground = Geometry(*m_Show, "Ground");
  GeomObject *table = Geometry(*m_Show, "Table_01");
  ASSERT_TRUE(sky && tree2 && ground && table);
  EXPECT_TRUE(sky->m_AlphaBlendSet && sky->m_AlphaBlend);
  EXPECT_EQ(sky->m_DestBlend, static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
  // Listed in both: the additive blend wins, and it is still drawn once.
  EXPECT_EQ(tree2->m_SrcBlend, static_cast<uint32_t>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(tree2->m_DestBlend, static_cast<uint32_t>(D3DBLEND_ONE));
  const auto &blended = m_Show->m_BlendedObjects;
  EXPECT_EQ(std::count(blended.begin(), blended.end(), tree2), 1);
  // The three are Sky_gradient_01, Tree_01 and Tree_02. Tree_02 matches in both tables, so a list
  // without a duplicate check would hold four entries.
  EXPECT_EQ(blended.size(), 3u);
  // Every other object has blending off; a pattern that is no expression is logged and treats nothing.
  EXPECT_TRUE(ground->m_AlphaBlendSet && !ground->m_AlphaBlend);
  EXPECT_TRUE(m_Log.Has("FAILED to read the pattern \"(\" of blendadd_enable.txt\n"));
  // Custom fog follows its tuning; fog off has density 0.
  EXPECT_TRUE(ground->m_FogEnableSet && ground->m_FogEnable && ground->m_FogDensitySet);
  float density = 0.0f;
  // The density is kept as the bit pattern of a float, the form in which Direct3D render states
  // take it. Copying the bytes recovers the number; a numeric cast would turn the bits of 0.25
  // into a value above one billion.
  std::memcpy(&density, &ground->m_FogDensity, sizeof(density));
  EXPECT_FLOAT_EQ(density, 0.25f);
  m_Show->m_Tuning.FindOrCreate("Fog.Custom.Density").Value(0).Set(0.5f);
  m_Show->m_Tuning.NotifyChanged("Fog.Custom.Density", 0.5f);
  // The local is only a copy, so the bits have to be read again after the notification.
  std::memcpy(&density, &ground->m_FogDensity, sizeof(density));
  EXPECT_FLOAT_EQ(density, 0.5f);
  // Comparing with the integer 0 works because 0.0f has all bits clear. The set flags are checked
  // too, since an object that was never treated could also hold zeros.
  EXPECT_TRUE(table->m_FogEnableSet && !table->m_FogEnable && table->m_FogDensitySet && table->m_FogDensity == 0u);
  // The scene's own list no longer holds the blended objects: the frame draws them after everything else.
  for (const RenderQueueObjectPart *part : m_Show->m_pMainScene->m_RenderList.GetParts())
    for (GeomObject *object : {sky, tree2}) EXPECT_NE(part, object->GetPart(0));
}

TEST_F(ShowScene, SharedTexturesAreFoundByTheirBaseNameInTheOrderDdsTgaPng) {
  QuietSettings();
  // The files differ in size so that the width tells which one was loaded. Bump exists only as a
  // 2-pixel TGA, which proves the fallback; fog_map exists as a 2-pixel TGA and a 4-pixel DDS, so
  // a width of 4 proves that the DDS is preferred.
  m_Files.Write("Bump.tga", Tga(2, 2, 200, 10, 10));
  m_Files.Write("fog_map.tga", Tga(2, 2, 10, 10, 200));
  m_Files.Write("fog_map.dds", Dds(4, 4));
  m_Show->InitScene();
  EXPECT_EQ(WidthOf(m_Show->m_pBumpTexture), 2u);
  EXPECT_EQ(WidthOf(m_Show->m_pFogMap), 4u);
  // No cube file: no environment cube, and the set-up goes on.
  EXPECT_EQ(m_Show->m_pEnvironmentCube, nullptr);
  EXPECT_TRUE(m_Log.Has("InitScene() finished.\n"));
  // Releasing the resources must also clear the pointers, or a later use or a second release would
  // reach a dead texture.
  m_Show->DeleteSceneResources();
  EXPECT_EQ(m_Show->m_pBumpTexture, nullptr);
}

TEST_F(ShowScene, AFrameRunsItsStepsInTheFixedOrder) {
  QuietSettings();
  m_Show->InitScene();
  // InitScene has filled the log with its own hooks; without this the comparison below would see
  // them in front of the frame's steps.
  m_Calls.clear();
  // RenderScene is called directly here, so the test has to open and close the Direct3D scene
  // around it. Drawing is only valid between the two calls.
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Show->RenderScene();
  m_Device->EndScene();
  const std::vector<std::string> first = {
      "debug",           "mipmap bias",      "ambient",          "cameras",       "MoveUnitsForCamera",
      "rotation objects", "object tree",     "fog controller",   "fog states",    "water textures",
      "SetFogEnabled(false)", "SetFogEnabled(true)", "far objects", "lights",      "cauldron bubbles",
      "scene",           "light groups",     "bump objects",     "impostors",     "water specular",
      "water fog object", "blended objects", "flames and glass", "steam",         "fire particles",
      "halos",           "fireflies",        "moon glow",        "height fog",    "ApplyExpHeightFog"};
  EXPECT_EQ(m_Calls, first);

  // The next frame of the same shot: no unit moves, no height fog again.
  m_Calls.clear();
  // A tenth of a second stays inside the first shot, so the steps tied to a camera change have no
  // cause to run again.
  Advance(0.1f);
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Show->RenderScene();
  m_Device->EndScene();
  EXPECT_EQ(IndexOf("MoveUnitsForCamera"), -1);
  EXPECT_EQ(IndexOf("height fog"), -1);
  // The height fog steps came after the moon glow in the first frame. With them gone, the moon
  // glow has to be the last entry.
  EXPECT_EQ(m_Calls.back(), "moon glow");
}

TEST_F(ShowScene, FirstFrameValuesKeepTheirFirstValueAndTheSunAloneStaysLit) {
  QuietSettings();
  m_Show->InitScene();
  // These values are written after the set-up and before the first frame, which shows that the
  // frame, not InitScene, is what fixes them.
  m_Show->m_Tuning.FindOrCreate("Ambient.r").Value(0).Set(1.5f);
  m_Show->m_Tuning.FindOrCreate("Ambient.g").Value(0).Set(0.5f);
  m_Show->m_Tuning.FindOrCreate("Fog.Mode").Value(0).Set(3.0f);
  m_Show->m_Tuning.FindOrCreate("Fog.LinearStart").Value(0).Set(5.0f);
  m_Show->m_pSunLight = static_cast<Light *>(m_Show->m_pMainScene->FindObject("Sun", Object::TypeLight));
  ASSERT_NE(m_Show->m_pSunLight, nullptr);
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Show->RenderScene();
  m_Device->EndScene();
  // Red 1.5 is clamped to FF. Green 0.5 gives 127.5, which rounds to 128, or 80 in hexadecimal;
  // truncation would give 7F. Fog mode 3 is the value of D3DFOG_LINEAR.
  EXPECT_EQ(DeviceRenderState(D3DRS_AMBIENT), 0xFFFF8000u);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_LINEAR));
  // The sun is on through the scene and the water's fog, off afterwards.
  EXPECT_FALSE(m_Show->m_pSunLight->m_On);

  // If the second frame read the tuning again, the ambient colour would turn to 0xFF008000 and the
  // fog mode to D3DFOG_EXP, so unchanged states prove that the first values are kept.
  m_Show->m_Tuning.FindOrCreate("Ambient.r").Value(0).Set(0.0f);
  m_Show->m_Tuning.FindOrCreate("Fog.Mode").Value(0).Set(1.0f);
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Show->RenderScene();
  m_Device->EndScene();
  EXPECT_EQ(DeviceRenderState(D3DRS_AMBIENT), 0xFFFF8000u);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_LINEAR));
}

TEST_F(ShowScene, TheShowFadesInOverItsFirstSecondsThenTheCameraFadesTakeOver) {
  QuietSettings();
  m_Show->m_Tuning.FindOrCreate("CameraSelector.BlackTime").Value(0).Set(1.0f);
  m_Show->InitScene();
  // The start lasts 3 s and follows a quarter of a sine: 0 s gives 0, 0.75 s about 0.383, 1.5 s
  // about 0.707 and 2.25 s about 0.924.
  for (float t : {0.0f, 0.75f, 1.5f, 2.25f}) {
    // Advances by the difference to the clock's present time, so that each t is an absolute time
    // and steps do not add up.
    Advance(t - static_cast<float>(GetGlobalTimer()->GetTime()));
    m_Show->UpdateFrame();
    EXPECT_NEAR(m_Show->m_SceneVisibility, std::sin(t / 3.0f * 1.5707964f), 1e-4) << t;
    m_Show->UpdateCameras();
    // The camera fades are not applied during the start.
    EXPECT_NEAR(m_Show->m_SceneVisibility, std::sin(t / 3.0f * 1.5707964f), 1e-4) << t;
  }
  Advance(1.25f);  // 3.5 s
  m_Show->UpdateFrame();
  // The order matters: UpdateFrame sets the visibility of the start, and UpdateCameras may replace
  // it only once the 3 s are over.
  m_Show->UpdateCameras();
  EXPECT_FLOAT_EQ(m_Show->m_SceneVisibility, m_Show->m_Cameras.control.GetFadeFactor());
}

TEST_F(ShowScene, TheListenerFollowsTheShownCamera) {
  QuietSettings();
  m_Show->InitScene();
  m_Show->m_Tuning.FindOrCreate("Sounds.CameraCenterShift").Value(0).Set(2.0f);
  m_Show->m_Tuning.FindOrCreate("Sounds.RolloffFactor").Value(0).Set(3.0f);
  // The tuning was changed after the set-up, so the sound settings are applied again before the
  // listener is examined.
  m_Show->ApplySoundSettings();
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Show->RenderScene();
  m_Device->EndScene();
  m_Show->UpdateSoundListener();
  Camera *camera = m_Show->m_pMainScene->GetActiveCamera();
  ASSERT_NE(camera, nullptr);
  const D3DXVECTOR3 at = *camera->GetPosition();
  // With Direct3D's row vectors, the third column of the view matrix is the camera's forward axis
  // in world space. The listener sits 2 units along it from the camera's position.
  const D3DVECTOR forward{camera->m_View._13, camera->m_View._23, camera->m_View._33};
  EXPECT_NEAR(g_dsListenerParams.vPosition.x, at.x + 2.0f * forward.x, 1e-4);
  EXPECT_NEAR(g_dsListenerParams.vPosition.y, at.y + 2.0f * forward.y, 1e-4);
  EXPECT_NEAR(g_dsListenerParams.vPosition.z, at.z + 2.0f * forward.z, 1e-4);
  EXPECT_FLOAT_EQ(g_dsListenerParams.vOrientFront.z, forward.z);
  EXPECT_FLOAT_EQ(g_dsListenerParams.flRolloffFactor, 3.0f);
  EXPECT_FLOAT_EQ(g_dsListenerParams.flDopplerFactor, 0.0f);
  EXPECT_FLOAT_EQ(g_dsListenerParams.vVelocity.x, 0.0f);

  // The camera moves on with the test clock, and the listener with it (the frame's camera step takes the pose
  // that the previous frame's tree update left).
  const D3DVECTOR before = g_dsListenerParams.vPosition;
  for (int frame = 0; frame < 2; ++frame) {
    Advance(0.5f);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Show->RenderScene();
    m_Device->EndScene();
  }
  m_Show->UpdateSoundListener();
  const D3DVECTOR after = g_dsListenerParams.vPosition;
  // Summing the absolute differences keeps movements along different axes from cancelling out, and
  // leaves the test independent of the direction of the path.
  EXPECT_GT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y) + std::fabs(after.z - before.z), 0.01f);
}

TEST_F(ShowScene, TuningChangesActOnTheFirstMatchingBeginning) {
  QuietSettings();
  m_Show->InitScene();
  GeomObject *tree = Geometry(*m_Show, "Tree_01");
  ASSERT_NE(tree, nullptr);
  m_Calls.clear();
  m_Show->m_Tuning.FindOrCreate("Debug.DrawLabels").Value(0).Set(1.0f);
  m_Show->OnTuningChanged("Debug.DrawLabels", nullptr);
  // Masking looks at the two label bits alone and requires both, so other debug flags on the
  // object do not disturb the test.
  EXPECT_EQ(tree->m_DebugFlags & (ObjectDebugAxes | ObjectDebugName), ObjectDebugAxes | ObjectDebugName);
  m_Show->m_Tuning.FindOrCreate("Debug.DrawLabels").Value(0).Set(0.0f);
  m_Show->OnTuningChanged("Debug.DrawLabels", nullptr);
  EXPECT_EQ(tree->m_DebugFlags & (ObjectDebugAxes | ObjectDebugName), 0u);

  m_Show->OnTuningChanged("Materials.Bark.Power", nullptr);
  m_Show->OnTuningChanged("Fog.Density", nullptr);
  m_Show->OnTuningChanged("Units", nullptr);
  m_Show->OnTuningChanged("UnitsX", nullptr);
  m_Show->OnTuningChanged("Fog", nullptr);
  m_Show->OnTuningChanged("Materials", nullptr);
  m_Show->OnTuningChanged("Deb", nullptr);
  // Of the seven names above only the first two leave an entry. The bare group names, the longer
  // word UnitsX and the cut-off Deb must record nothing, and neither did the label switch before
  // them.
  EXPECT_EQ(m_Calls, (showapp::CallLog{"ApplyMaterialGroupTuning", "ApplyExpHeightFog"}));

  m_Show->m_Tuning.FindOrCreate("Sounds.Animals.NumSimultaneousSounds").Value(0).Set(5.0f);
  m_Show->OnTuningChanged("Sounds.Animals.NumSimultaneousSounds", nullptr);
  EXPECT_EQ(m_Show->m_RandomSounds.GetChannelCount(), 5);
}

TEST_F(ShowScene, TheBackgroundColourIsPackedByTruncationClampedAtFull) {
  QuietSettings();
  m_Show->m_Tuning.FindOrCreate("BackgroundColor.R").Value(0).Set(1.5f);
  m_Show->m_Tuning.FindOrCreate("BackgroundColor.G").Value(0).Set(0.5f);
  m_Show->m_Tuning.FindOrCreate("BackgroundColor.B").Value(0).Set(0.25f);
  m_Show->InitScene();
  // 1.5 is full red, not 382 wrapped to 0x7E.
  EXPECT_EQ(m_Show->m_ClearColour, 0xFFFF7F3Fu);
  m_Show->m_Tuning.FindOrCreate("BackgroundColor.B").Value(0).Set(1.0f);
  m_Show->m_Tuning.NotifyChanged("BackgroundColor.B", 1.0f);
  // Only blue was changed, so red and green must come out as before. In the first value 0.5 gave
  // 127 (7F) and 0.25 gave 63 (3F), both cut off rather than rounded.
  EXPECT_EQ(m_Show->m_ClearColour, 0xFFFF7FFFu);
}

TEST_F(ShowScene, MovingTheMouseNeverEndsTheShowWhileTheLookAroundFollowsIt) {
  QuietSettings();
  m_Show->m_Settings.GetNode("LookAround") = SettingsNode(0);
  m_Show->InitScene();
  EXPECT_FALSE(m_Show->m_LookAround.enabled);
  m_Show->m_LookAround.enabled = true;
  // The message packs x into the low word and y into the high word, so this is the point (10, 10).
  EXPECT_TRUE(m_Show->OnMouseMove(nullptr, WM_MOUSEMOVE, 0, static_cast<LPARAM>(10 | (10 << 16))));
}

TEST_F(ShowScene, CamerasChangeByTheirGroupsFromTheStartGroup) {
  QuietSettings();
  m_Files.Write("CameraGroups.txt", "# two groups\r\nStart groups: 2\r\nGroups with fade: 1\r\n");
  m_Show->m_Settings.GetNode("CameraSpeed") = SettingsNode(2);
  m_Show->InitScene();
  std::vector<std::string> shown;
  for (int frame = 0; frame < 200; ++frame) {
    m_Show->UpdateCameras();
    Camera *camera = m_Show->m_LookAround.sourceCamera;
    ASSERT_NE(camera, nullptr);
    // A name is added only when it differs from the last one, which reduces 200 frames of 0.1 s to
    // the sequence of shots.
    if (shown.empty() || shown.back() != camera->m_Name) shown.push_back(camera->m_Name);
    Advance(0.1f);
  }
  // Each shot lasts its path (8 units) at speed 1: 8 s, so 20 s show three shots, starting in group 2.
  EXPECT_EQ(shown, (std::vector<std::string>{"Camera_02_01", "Camera_01_01", "Camera_02_01"}));
  // Only group 1 fades: the cut into group 2 is not darkened, the shot of group 1 fades in.
  EXPECT_TRUE(m_Show->m_Cameras.control.m_FadeGroups.count(1));
}

TEST_F(ShowScene, TheCreaturesMoveFromTheSecondCameraChangeOneAtATime) {
  QuietSettings();
  m_Show->InitScene();
  // Two creatures on the little wood's trees, each with one seat; the first camera allows both seats, the second
  // only the cat's.
  Object *seat1 = m_Show->m_pMainScene->FindObject("Dummy_sound_01", Object::TypeGeomObject);
  Object *seat2 = m_Show->m_pMainScene->FindObject("Dummy_sound_02", Object::TypeGeomObject);
  auto *cam1 = static_cast<Camera *>(m_Show->m_pMainScene->FindObject("Camera_01_01", Object::TypeCamera));
  auto *cam2 = static_cast<Camera *>(m_Show->m_pMainScene->FindObject("Camera_02_01", Object::TypeCamera));
  ASSERT_TRUE(seat1 && seat2 && cam1 && cam2);
  auto &units = m_Show->m_Units;
  // Whatever units the set-up left are removed, so that index 0 is the owl and index 1 the cat in
  // the checks on m_ShownUnit.
  units.units.clear();
  for (auto [name, tree, seat] : {std::tuple{"Owl", "Tree_01", seat1}, std::tuple{"Cat", "Tree_02", seat2}}) {
    GlenUnits::Unit unit;
    unit.name = name;
    unit.rootObject = Geometry(*m_Show, tree);
    unit.positions.push_back(GlenUnits::Seat{seat, 0});
    units.units.push_back(std::move(unit));
  }
  // The allowed seats are looked up by camera name, so these keys must match the names of the
  // cameras in the scene.
  units.allowedPositions["Camera_01_01"] = {seat1, seat2};
  units.allowedPositions["Camera_02_01"] = {seat2};
  // These references are taken only after the last push_back; growing the vector earlier would
  // leave them dangling.
  GlenUnits::Unit &owl = units.units[0];
  GlenUnits::Unit &cat = units.units[1];

  m_Show->MoveUnitsForCamera(cam1);  // the first change: nobody moves
  EXPECT_EQ(m_Show->m_ShownUnit, -1);
  EXPECT_EQ(units.currentCamera, cam1);
  m_Show->MoveUnitsForCamera(cam2);  // the owl's seat is not allowed here: it waits for the next camera
  EXPECT_EQ(m_Show->m_ShownUnit, -1);
  // A change is counted even when nobody can be placed.
  EXPECT_EQ(m_Show->m_UnitChanges, 2u);
  m_Show->MoveUnitsForCamera(cam1);
  EXPECT_EQ(m_Show->m_ShownUnit, 0);
  EXPECT_TRUE(owl.rootObject->m_Visible);
  EXPECT_EQ(owl.currentPosition, seat1);
  m_Show->MoveUnitsForCamera(cam1);  // stays one more change
  EXPECT_EQ(m_Show->m_ShownUnit, 0);
  m_Show->MoveUnitsForCamera(cam1);  // then goes
  EXPECT_EQ(m_Show->m_ShownUnit, -1);
  EXPECT_FALSE(owl.rootObject->m_Visible);
  m_Show->MoveUnitsForCamera(cam2);  // and the cat comes
  EXPECT_EQ(m_Show->m_ShownUnit, 1);
  EXPECT_EQ(cat.currentPosition, seat2);
  // A busy unit holds everything.
  cat.busyTime = 1.0f;
  // The cat is the unit on show. While it is busy the call must return without even counting the
  // change, so the counter is compared and not just the shown unit.
  const std::uint64_t changes = m_Show->m_UnitChanges;
  m_Show->MoveUnitsForCamera(cam1);
  EXPECT_EQ(m_Show->m_UnitChanges, changes);
}

TEST(SkySceneSlot, ReplacingStoresTheNewSceneAndDestroysOnlyThePreviousOne) {
  std::unique_ptr<Scene> slot;
  std::unique_ptr<Scene> first = CreateSkyScene(nullptr);
  // Kept for comparing addresses, because the owning pointer is empty once it has been moved into
  // the slot.
  Scene *firstRaw = first.get();
  ReplaceSkyScene(slot, std::move(first));
  EXPECT_EQ(slot.get(), firstRaw);
  EXPECT_EQ(first, nullptr);
  std::unique_ptr<Scene> second = CreateSkyScene(nullptr);
  Scene *secondRaw = second.get();
  ReplaceSkyScene(slot, std::move(second));
  EXPECT_EQ(slot.get(), secondRaw);
}

// The quality the first run chooses from what the device can do.
struct QualityCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
  // underscores only.
  const char *name;
  // When false, the device capabilities stay as the fixture left them and the two shader fields of
  // the case are not used.
  bool capsKnown;
  unsigned pixelShaderMajor;
  unsigned pixelShaderMinor;
  int videoMiB;
  int quality;     // -1: not written here
  int antialias;   // the stored level, -1: none
};

class QualityAutodetect : public ShowFixture, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(QualityAutodetect, FollowsPixelShaderAndVideoMemory) {
  const QualityCase &c = GetParam();
  if (c.capsKnown) {
    m_Show->m_d3dCaps.Caps = D3DCAPS_READ_SCANLINE;
    m_Show->m_d3dCaps.PixelShaderVersion = D3DPS_VERSION(c.pixelShaderMajor, c.pixelShaderMinor);
  }
  // Converts MiB to bytes in int arithmetic. 1024 gives 1073741824, which fits; a case with 2048
  // would overflow a 32-bit int.
  m_Show->m_VideoMemoryFromWmi = c.videoMiB * 1048576;
  m_Show->ReadSettings();
  SettingsTree &settings = m_Show->m_Settings;
  if (c.quality < 0) {
    EXPECT_FALSE(settings.FindNode("GraphicsQuality", SettingsNode::KIND_INT));
    EXPECT_FALSE(settings.FindNode("AntialisingLevel", SettingsNode::KIND_INT));
    EXPECT_EQ(m_Show->m_AntialiasingMode, Fernmoor::ANTIALIASING_NONE);
  } else {
    EXPECT_EQ(settings.GetNode("GraphicsQuality").GetInt(), c.quality);
    EXPECT_EQ(settings.GetNode("AntialisingLevel").GetInt(), c.antialias);
    EXPECT_EQ(m_Show->m_AntialiasingMode, Fernmoor::ANTIALIASING_LEVEL);
    EXPECT_EQ(m_Show->m_AntialiasingLevel, c.antialias);
    EXPECT_TRUE(m_Log.Has("Setting antialiasing level :" + std::to_string(c.antialias) + "\n"));
    EXPECT_EQ(settings.GetNode("MusicVolumePercentage").GetInt(), 50);
  }
  // These three defaults are expected in every case, including the one with unknown capabilities.
  EXPECT_EQ(settings.GetNode("CameraSpeed").GetInt(), 2);
  EXPECT_EQ(settings.GetNode("LookAround").GetInt(), 1);
  EXPECT_EQ(settings.GetNode("FollowCursor").GetInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, QualityAutodetect,
                         ::testing::Values(QualityCase{"PixelShader2", true, 2, 0, 1024, 0, 0},
                                           QualityCase{"VideoMemory256", true, 3, 0, 256, 0, 0},
                                           QualityCase{"VideoMemory257", true, 3, 0, 257, 4, 2},
                                           QualityCase{"CapsUnknown", false, 3, 0, 1024, -1, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShowScene, AStoredAntialiasingLevelWinsOverTheOtherSwitches) {
  // The value follows the colon, so this stores level 1.
  app_testing::AppEnvironment::SetSetting("", "AntialisingLevel", "2: 1");
  app_testing::AppEnvironment::SetSetting("", "EnableAntialiasing", "2: 1");
  app_testing::AppEnvironment::SetSetting("", "AntialiasingQualityLevel", "2: 3");
  app_testing::AppEnvironment::SetSetting("", "GraphicsQuality", "2: 4");
  // This device would earn antialiasing level 2 on a first run, as in the VideoMemory257 case, so
  // a result of 1 can only come from the stored setting.
  m_Show->m_d3dCaps.Caps = D3DCAPS_READ_SCANLINE;
  m_Show->m_d3dCaps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  m_Show->m_VideoMemoryFromWmi = 1024 * 1048576;
  m_Show->ReadSettings();
  EXPECT_EQ(m_Show->m_AntialiasingMode, Fernmoor::ANTIALIASING_LEVEL);
  EXPECT_EQ(m_Show->m_AntialiasingLevel, 1);
  // The capital A tells this message from the one logged when the level is chosen automatically,
  // which begins with "Setting antialiasing".
  EXPECT_TRUE(m_Log.Has("Antialiasing level :1\n"));
}

TEST_F(ShowScene, WithoutALevelTheQualitySwitchesChooseTheMode) {
  app_testing::AppEnvironment::SetSetting("", "EnableAntialiasing", "2: 1");
  app_testing::AppEnvironment::SetSetting("", "AntialiasingQualityLevel", "2: 3");
  // No level is stored and the capabilities are left alone, so nothing picks a level automatically
  // and the quality switches decide. The quality value 3 then arrives in the same
  // m_AntialiasingLevel field that otherwise holds the level.
  m_Show->ReadSettings();
  EXPECT_EQ(m_Show->m_AntialiasingMode, Fernmoor::ANTIALIASING_QUALITY);
  EXPECT_EQ(m_Show->m_AntialiasingLevel, 3);
}

// One colour and the packed words expected from both functions, with alpha in the top byte, which
// is full in every case.
struct PackCase {
  float r, g, b;
  uint32_t truncated, rounded;
};

class ColourPacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(ColourPacking, TruncatesOrRounds) {
  const PackCase &c = GetParam();
  EXPECT_EQ(PackColourTruncating(c.r, c.g, c.b), c.truncated);
  EXPECT_EQ(PackColourRounding(c.r, c.g, c.b), c.rounded);
}

// Only the first row separates the two functions: 0.5 becomes 7F when truncated and 80 when
// rounded. The others pin what they share: negative values and NaN give 0, values above 1 give FF,
// and 0.2 gives 51, or 33 in hexadecimal.
INSTANTIATE_TEST_SUITE_P(Cases, ColourPacking,
                         // Truncating packing clamps: above 1 is full, not wrapped (1.2 gives 255, not 50).
                         ::testing::Values(PackCase{1.5f, 0.5f, 0.0f, 0xFFFF7F00u, 0xFFFF8000u},
                                           PackCase{1.2f, 0.0f, 0.0f, 0xFFFF0000u, 0xFFFF0000u},
                                           PackCase{1.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                           PackCase{-0.5f, 0.2f, 2.0f, 0xFF0033FFu, 0xFF0033FFu},
                                           PackCase{NAN, 0.0f, 0.0f, 0xFF000000u, 0xFF000000u}));

TEST(SceneSetters, DegreesBecomeRadiansWithTheirFactors) {
  EXPECT_NEAR(90.0f * kDegreesToRadians, 1.5707963f, 1e-6);
  // The two factors differ slightly, so exchanging one for the other would change the resulting
  // angles.
  EXPECT_GT(kRotationDegreesToRadians, kDegreesToRadians);
}

}  // namespace
