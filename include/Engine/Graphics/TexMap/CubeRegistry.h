// Cube environment maps by name, so that every map naming the same cube shares it. Each cube held
// keeps one reference for the life of the process.
#pragma once

#include <string>

#include <d3d9.h>

namespace CubeRegistry {

// Null when the name is not registered.
IDirect3DCubeTexture9 *Find(const std::string &name);
// Adds a reference to `cube`; an earlier cube of the name is released.
void Register(const std::string &name, IDirect3DCubeTexture9 *cube);
// Releases every cube (the end of the process; tests).
void Clear();

}  // namespace CubeRegistry
