// Runs arbitrary bytes as a scene script against a small scene: text or not, whatever it calls on the script
// classes must end in a result or a log line, within the instruction bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Script/SceneScriptHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene scene(nullptr);
  auto* tree = new GeomObject("Tree01");
  auto* branch = new GeomObject("Tree02");
  auto* body = new GeomObject("Body");
  auto* bone = new GeomObject("Body_Bip01");
  Object::AttachTo(tree, branch);
  Object::AttachTo(body, bone);
  for (Object* object : {static_cast<Object*>(tree), static_cast<Object*>(branch), static_cast<Object*>(body),
                         static_cast<Object*>(bone), static_cast<Object*>(new GeomObject("coroutine")),
                         new Object("Stone")})
    scene.AddObject(object);

  SceneScriptHost host;
  host.GetProxy().scene = &scene;
  host.SetInstructionLimit(200000);
  // Memory is not what this target looks for: no string of a gigabyte in one call.
  host.Run("string.rep = nil", "setup");
  host.Run(std::string(reinterpret_cast<const char*>(data), size), "fuzz.lua");
  host.CallGlobal("Update");
  return 0;
}
