// The player's show until the scene is built: the application with an empty scene, the night sky's clear colour.
#pragma once

#include "D3DApplication/ScreensaverApp.h"

class CEmptyScene : public CScreensaverApp {
public:
  explicit CEmptyScene(const std::string &commandLine);

  void SetDefaultSettings() override;
  HRESULT UpdateFrame() override;
  HRESULT InitScene() override;
  void DeleteSceneResources() override;
  void RenderScene() override;
};
