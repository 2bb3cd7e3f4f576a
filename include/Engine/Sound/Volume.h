// Volume percentages (0 to 100) and DirectSound volumes (hundredths of a decibel, -10000 silence).
// The two are not inverses: a volume read back through VolumeFromDirectSound comes out higher (50 -> -1204 -> 57).
#pragma once

int VolumeToDirectSound(int percentage);
int VolumeFromDirectSound(int hundredthsOfDecibel);
