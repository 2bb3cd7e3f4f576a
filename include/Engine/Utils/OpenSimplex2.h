// Smooth three-dimensional noise on a body-centred cubic lattice (two cubic grids, the second offset by half a
// cell), without the axis-aligned look of grid noise: for vertex displacement that drifts over time.
#pragma once

// About -1 to 1, continuous in all three arguments; equal inputs give equal outputs.
float OpenSimplex2(float x, float y, float z);
