// The show's second scene, the sky, which it owns alone.
#pragma once

#include <memory>

class Scene;

// A new, empty scene on the render context.
std::unique_ptr<Scene> CreateSkyScene(void *renderContext);
// Stores the incoming scene in the slot, then destroys the one it held (if any); the source is left empty.
void ReplaceSkyScene(std::unique_ptr<Scene> &slot, std::unique_ptr<Scene> &&incoming);
