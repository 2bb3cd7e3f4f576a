// Diagnostic writer of the device's current state: render and stage states, transforms, material, shaders and
// the bound textures, as text files and bitmaps in one folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <d3dx9.h>

class CLogFile;

namespace DeviceStateDump {
// The folder of one pass of one mesh; characters of the object name that could lead out of the current
// directory (path separators, a leading dot) become '_'.
std::string FolderName(const std::string &objectName, unsigned mesh, unsigned pass);

void WriteAll(const std::string &folder);
void WriteRenderStates(const std::string &path);
void WriteTextureStageStates(const std::string &path);
void WriteMatrices(const std::string &path);
void WriteTextures(const std::string &folder);
void WriteMatrix(std::FILE *file, const D3DXMATRIX &matrix);

std::string RenderStateName(std::uint32_t state);
std::string RenderStateValueText(std::uint32_t state, std::uint32_t value);
std::string TextureStageStateName(std::uint32_t state);
std::string TextureStageStateValueText(std::uint32_t state, std::uint32_t value);
}  // namespace DeviceStateDump

// Text forms of sampler states, transforms and matrices for log lines.
std::string GetSamplerStateName(std::uint32_t state);
std::string GetSamplerStateValueName(std::uint32_t state, std::uint32_t value);
std::string GetTransformStateName(std::uint32_t state);
std::string MatrixToString(const float *matrix);
void LogMatrix(CLogFile *log, const D3DXMATRIX &matrix);
