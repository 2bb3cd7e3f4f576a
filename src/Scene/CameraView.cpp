/*
 * Keeps one process-wide pointer to the current camera view, not owned.
 */
#include "Engine/Scene/CameraView.h"

namespace {
ICameraView* g_CurrentCameraView = nullptr;
}

void SetCurrentCameraView(ICameraView* camera) { g_CurrentCameraView = camera; }

ICameraView* GetCurrentCameraView() { return g_CurrentCameraView; }
