// The preview: the still picture of the module's resources, stretched over the host's preview window.
#pragma once

#include <windows.h>

// Runs the preview until the host destroys its window. 0 then; 1 (after a line on standard error) when the
// window handed over is not a window.
int RunPreview(HINSTANCE instance, HWND host);
