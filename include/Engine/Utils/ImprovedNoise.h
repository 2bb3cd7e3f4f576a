// Smooth three-dimensional gradient noise (Perlin's improved noise) for things that should wander without
// visibly repeating: wind, noise-driven rotation and translation.
#pragma once

// About -1 to 1; equal inputs give equal outputs and every point with whole coordinates gives 0.
float Noise3D(float x, float y, float z);
