// Small engine helpers of the settings program's build: an on-screen view of a texture placed by tuning
// parameters, a material with cleared fixed-function colours, an angle wrap and the collection of an object tree.
#pragma once

#include <string>
#include <vector>

#include <d3d9.h>

#include "Engine/Tuning/TuningControl.h"

class Material;
class Object;

// Draws the texture when "<prefix>.Enable" is not 0 (the parameter is created holding 0 when missing), at
// "X", "Y" (200, 10), "Width", "Height" (300, 300) pixels with opacity "Alpha" (255); values that the tuning file
// does not define get those defaults, all are truncated toward zero. A final "." of the prefix is optional.
void DrawTunedTexture(TuningControl &tuning, IDirect3DTexture9 *texture, const std::string &prefix);

// A new material, owned by the caller, with every fixed-function colour and the specular power zero.
Material *CreateClearedMaterial();

// The angle in radians brought into [0, 2pi] as fmod does, negative remainders moved up by 2pi.
float WrapAngle(float angle);

// Appends the root and then every descendant, level by level (breadth first), to the list; the list's size.
unsigned int CollectObjectTree(Object *root, std::vector<Object *> &objects);
