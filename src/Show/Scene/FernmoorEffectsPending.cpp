// Steps of the sky, water, halos, glass, impostors and leaves still to come.
#include "Show/Scene/Fernmoor.h"

void Fernmoor::InitSkybox() {}
void Fernmoor::BindFogController() {}
void Fernmoor::InitWaterFog() {}
void Fernmoor::InitWater() {}
void Fernmoor::InitGlass() {}
void Fernmoor::InitHalos() {}
void Fernmoor::InitImpostors() {}
void Fernmoor::InitLeaves() {}
void Fernmoor::RenderWaterTextures() {}
void Fernmoor::RenderFarObjects() {}
void Fernmoor::RenderImpostors() {}
void Fernmoor::RenderWaterSpecular() {}
void Fernmoor::RenderWaterFogObject() {}
void Fernmoor::RenderHalos() {}
void Fernmoor::RenderMoonGlow() {}
