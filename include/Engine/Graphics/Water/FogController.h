// The fog's colour and density by where the camera looks: eight tunable points around the horizon blended by
// the heading, and a band above and one below the horizon blended in by the pitch.
#pragma once

#include <string>
#include <vector>

#include <d3dx9math.h>

class Camera;
class TuningControl;

class FogController {
public:
  struct Point {
    float angle = 0.0f;
    D3DXVECTOR4 colour{0, 0, 0, 0};
    float density = 0.0f;
  };

  static float NormalizeAngle(float x);
  static float ForwardAngle(float a, float b);
  static float DegToRad(float x) { return x * 0.017453292f; }

  void Init(TuningControl &tuning, const std::string &prefix, const std::string &suffix);
  void SetStartAngle(float radians);
  void SetPoint(int index, float offset, const D3DXVECTOR4 &colour, float density);
  void SetHorizHiAngle(float min, float max, const D3DXVECTOR4 &colour);
  void SetHorizLowAngle(float min, float max, const D3DXVECTOR4 &colour);
  void SetHorizHiDensity(float density) { m_HighDensity = density; }
  void SetHorizLowDensity(float density) { m_LowDensity = density; }
  void SetCamera(Camera *camera) { m_Camera = camera; }

  // From the camera's viewing direction; heading in [0, 2 pi), pitch positive looking down.
  void GetCameraAngles(float &heading, float &pitch);
  // Heading and pitch from a viewing direction (x, y, z), z up.
  static void AnglesFromDirection(float x, float y, float z, float &heading, float &pitch);
  void Interpolate(float heading, float pitch);
  float Update();

  const std::vector<Point> &GetPoints() const { return m_Points; }
  const D3DXVECTOR4 &GetColour() const { return m_Colour; }
  float GetDensity() const { return m_Density; }
  float GetStartAngle() const { return m_StartAngle; }

private:
  std::vector<Point> m_Points;
  float m_LowMin = 0.0f;
  float m_HighMin = 0.0f;
  float m_LowMax = 0.0f;
  D3DXVECTOR4 m_LowColour{0, 0, 0, 0};
  float m_LowDensity = 0.0f;
  float m_HighMax = 0.0f;
  D3DXVECTOR4 m_HighColour{0, 0, 0, 0};
  float m_HighDensity = 0.0f;
  Camera *m_Camera = nullptr;
  D3DXVECTOR4 m_Colour{0, 0, 0, 0};
  float m_Density = 0.0f;
  float m_StartAngle = 0.0f;
};
