/*
 * Keeps finished cube textures by name so that maps naming the same files can share one. The
 * registry holds its own reference to each cube, and Find hands out the pointer without adding
 * one.
 */
#include "Engine/Graphics/TexMap/CubeRegistry.h"

#include <cstdint>
#include <unordered_map>

namespace {

struct Fnv1a {
  size_t operator()(const std::string &text) const {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ull;
    }
    return static_cast<size_t>(hash);
  }
};

std::unordered_map<std::string, IDirect3DCubeTexture9 *, Fnv1a> &Cubes() {
  // Allocated once and not destroyed at exit, so the references are dropped through Clear.
  static auto *cubes = new std::unordered_map<std::string, IDirect3DCubeTexture9 *, Fnv1a>();
  return *cubes;
}

}  // namespace

namespace CubeRegistry {

IDirect3DCubeTexture9 *Find(const std::string &name) {
  const auto found = Cubes().find(name);
  return found == Cubes().end() ? nullptr : found->second;
}

void Register(const std::string &name, IDirect3DCubeTexture9 *cube) {
  if (!cube) return;
  IDirect3DCubeTexture9 *&slot = Cubes()[name];
  if (slot == cube) return;
  // The new cube is referenced before the old one is released and replaced.
  cube->AddRef();
  if (slot) slot->Release();
  slot = cube;
}

void Clear() {
  for (auto &entry : Cubes())
    if (entry.second) entry.second->Release();
  Cubes().clear();
}

}  // namespace CubeRegistry
