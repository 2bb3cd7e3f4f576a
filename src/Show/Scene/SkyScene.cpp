#include "Show/Scene/SkyScene.h"

#include <utility>

#include "Engine/Scene/Scene.h"

std::unique_ptr<Scene> CreateSkyScene(void *renderContext) { return std::make_unique<Scene>(renderContext); }

void ReplaceSkyScene(std::unique_ptr<Scene> &slot, std::unique_ptr<Scene> &&incoming) {
  std::unique_ptr<Scene> previous = std::exchange(slot, std::move(incoming));
  // The previous scene goes only once the new one is in place.
  previous.reset();
}
