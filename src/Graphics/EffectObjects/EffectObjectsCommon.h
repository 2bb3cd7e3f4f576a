// What the effect objects share: random values of the run-time generator, tuning defaults, setting effect
// variables by name with the missing-name line, the white material and the camera-facing quad indices.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/Technique.h"

class Object;
class TuningControl;

namespace EffectObjects {

// a + (b - a) × rand() / 32767; both ends can occur and a > b is allowed.
inline float RandomIn(float a, float b) { return a + (static_cast<float>(std::rand()) / 32767.0f) * (b - a); }

// Copies the named effect and its first variable table into an effect object's own (as the meta effect without
// static variables when asked); false, with nothing changed, when the manager has no such effect.
bool LoadEffectCopy(const std::string &name, bool withoutStaticVariables, Effect *effect, Technique *table);

// Creates the parameter with the value unless the tuning file defined it, and marks it used.
void SetDefaultFloat(TuningControl &tuning, const std::string &name, float value);

// Sets a variable of the table by name; a name the table lacks is logged and changes nothing.
void SetVector(Technique &table, const std::string &name, const D3DXVECTOR4 &value);
void SetMatrix(Technique &table, const std::string &name, const D3DXMATRIX &value);
void SetTexture(Technique &table, const std::string &name, IDirect3DBaseTexture9 *texture);
// "ViewMatrix" and "ProjectionMatrix" from the render device's transforms, transposed.
void SetViewProjection(Technique &table);
// Fog of the instanced effects: "FogDensity", or "FogParams" and "Time", each only when the code reads it.
void SetInstancedFog(Technique &table, float fogMode, float seconds);

// Specular and emissive 0, diffuse and ambient white, power 1.
void SetWhiteMaterial(IDirect3DDevice9 *device);
// What every effect object's draw starts with: a new state level, the white material, and "Diffuse",
// "ViewMatrix", "ProjectionMatrix" and "EyePosition" (the camera's position, with w as given).
void BeginEffectDraw(Technique &table, IDirect3DBaseTexture9 *texture, Object *camera, float eyeW);

// Six 32-bit indices per quad k: (4k, 4k+3, 4k+1) and (4k+1, 4k+3, 4k+2).
void WriteQuadIndices(std::uint32_t *indices, std::uint32_t quadCount);

// The corner (u, v) of a camera-facing quad: (0, 0), (1, 0), (1, 1), (0, 1).
constexpr float CornerU(int corner) { return corner == 1 || corner == 2 ? 1.0f : 0.0f; }
constexpr float CornerV(int corner) { return corner >= 2 ? 1.0f : 0.0f; }

}  // namespace EffectObjects
