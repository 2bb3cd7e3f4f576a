// Foliage that sways: "Leaves.txt" sorts objects into groups, each group's wave and wind constants are tuned
// under "Leaves.<group>", the leaf effects are chosen for their materials, and the leaves follow the scene fog.
#include "Show/Scene/Fernmoor.h"

#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Storage/StringsFile.h"
#include "Show/Scene/SceneSetters.h"

// Turns the objects listed in "Leaves.txt" into swaying leaves, or leaves them as plain unblended
// geometry when m_bLeavesAnimated is off. Each animated object gets a Leaves entry that replaces
// it in the render list, takes its group's constants through BindLeavesGroup and is given a leaf
// effect. The scene fog reaches them all through the one LeavesManager, whose pointer the tuning
// handlers keep, so it must live as long as they do.
void Fernmoor::InitLeaves() {
  if (m_pMainScene == nullptr) return;
  m_Leaves = std::make_unique<LeavesManager>(SceneTable());
  std::vector<std::string> lines;
  LoadStringsFile("Leaves.txt", lines);
  m_LeavesGroups = ReadLeavesGroups(*m_pMainScene, lines);

  // Without animation no entries are made and no handlers bound, so the objects stay in the
  // scene's own render list.
  if (!m_bLeavesAnimated) {
    for (const LeavesGroup &group : m_LeavesGroups)
      for (GeomObject *object : group.objects) {
        object->m_AlphaBlendSet = true;
        object->m_AlphaBlend = false;
      }
    return;
  }

  for (const LeavesGroup &group : m_LeavesGroups)
    for (GeomObject *object : group.objects) {
      // A null result means no entry was made: the object then keeps its place in the scene and
      // gets no group tuning.
      if (Leaves *entry = m_Leaves->AddLeaves(object->m_Name)) {
        // Out of the scene's table now, so the scene would not free it.
        KeepRemovedObject(object);
        BindLeavesGroup(*entry, group);
        // The leaves draw the object in its place in the frame.
        m_pMainScene->m_RenderList.AddObject(*entry);
      }
      object->m_AlphaBlendSet = true;
      for (auto &mesh : object->m_Meshes) {
        Material *material = mesh ? mesh->m_Material : nullptr;
        if (material == nullptr) continue;
        // contains is asked only of a JSON object; metadata of another kind counts as not mixed.
        const bool mixed = material->metadata.is_object() && material->metadata.contains("diffuseMixMode");
        material->effect.pattern = mixed ? "Leaves_MatDiffMix" : "Leaves";
        // The new effect is only requested here; the material still has to be rebuilt.
        material->dirty = true;
      }
    }

  LeavesManager *leaves = m_Leaves.get();
  m_Tuning.Bind("Fog.ColorR", "Fog.ColorG", "Fog.ColorB", "Fog.Mode", [leaves](float r, float g, float b, float mode) {
    // The fog is split over two handlers, so each starts from the current values and changes only
    // its own fields. Starting from an empty record would reset what the other one had set.
    LeavesFog fog = leaves->m_Fog;
    fog.colour = PackColourTruncating(r, g, b);
    // The tuning holds floats, and the mode is cut to a whole number: 2.7 becomes 2.
    fog.mode = static_cast<uint32_t>(mode);
    leaves->SetFog(fog);
  });
  m_Tuning.Bind("Fog.Density", "Fog.LinearStart", "Fog.LinearEnd", [leaves](float density, float start, float end) {
    LeavesFog fog = leaves->m_Fog;
    fog.density = density;
    fog.start = start;
    fog.end = end;
    leaves->SetFog(fog);
  });
}

// Called once for each object, so a group of three objects has three sets of handlers on the same
// tuning names and one change reaches all three.
void Fernmoor::BindLeavesGroup(Leaves &entry, const LeavesGroup &group) {
  const std::string p = "Leaves." + group.name;
  Leaves *leaves = &entry;
  // Binds four numbers to one vector field, chosen by member pointer: for a group "Oak", WaveSpeed
  // is read from "Leaves.Oak.WaveSpeed.X" to ".W". The inner handler copies the pointers because
  // it outlives this call.
  auto vector = [&](const char *name, D3DXVECTOR4 Leaves::*field) {
    const std::string base = p + "." + name + ".";
    m_Tuning.Bind(base + "X", base + "Y", base + "Z", base + "W",
                  [leaves, field](float x, float y, float z, float w) { leaves->*field = D3DXVECTOR4(x, y, z, w); });
  };
  vector("WaveDistortX", &Leaves::m_WaveDistortX);
  vector("WaveDistortY", &Leaves::m_WaveDistortY);
  vector("WaveDistortZ", &Leaves::m_WaveDistortZ);
  vector("WaveDirX", &Leaves::m_WaveDirX);
  vector("WaveDirY", &Leaves::m_WaveDirY);
  vector("WaveSpeed", &Leaves::m_WaveSpeed);
  vector("LightingWaveScale", &Leaves::m_LightingWaveScale);
  vector("LightingScaleBias", &Leaves::m_LightingScaleBias);
  m_Tuning.Bind(p + ".WaveFrequency", [leaves](float frequency) { leaves->m_WaveFrequency = frequency; });
  m_Tuning.Bind(p + ".Wind.ChangeFrequency", p + ".Wind.MaxScale", p + ".Wind.MinScale",
                [leaves](float frequency, float most, float least) {
                  leaves->m_WindChangeFrequency = frequency;
                  leaves->m_WindMaxScale = most;
                  leaves->m_WindMinScale = least;
                });
  m_Tuning.Bind(p + ".EnableLighting", [leaves](float on) {
    leaves->m_Lighting = on != 0.0f;
    // Flags the switch, so that the change is noticed even though m_Lighting holds only the new
    // value.
    leaves->m_LightingChanged = true;
  });
}
