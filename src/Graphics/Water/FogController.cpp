/*
 * Works out a fog colour and density from the direction the camera faces. Init binds tuning
 * values, with angles in degrees, to eight points spaced 45 degrees apart in heading and to one
 * pitch band on either side of the horizon. Update reads heading and pitch from the view matrix,
 * blends the two points that enclose the heading, then fades the result towards a band as the
 * pitch leaves the horizon. The density is returned, while the colour stays in m_Colour.
 */
#include "Engine/Graphics/Water/FogController.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/Camera.h"
#include "Engine/Tuning/TuningControl.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterPi = 0.7853982f;
}  // namespace

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn: -90 degrees
// becomes 270.
float FogController::NormalizeAngle(float x) {
  float r = std::fmod(x, kTwoPi);
  if (r < 0.0f) r += kTwoPi;
  else if (r > kTwoPi) r -= kTwoPi;
  return r;
}

// Distance travelled from a up to b, wrapping past a full turn: from 350 to 10 degrees is 20, not
// -340. Equal angles give 0.
float FogController::ForwardAngle(float a, float b) {
  const float na = NormalizeAngle(a), nb = NormalizeAngle(b);
  return na <= nb ? nb - na : nb + kTwoPi - na;
}

void FogController::Init(TuningControl &tuning, const std::string &f, const std::string &x) {
  // SetPoint ignores an index past the end, so the points must exist before a callback can fill
  // them.
  m_Points.resize(8);
  tuning.Bind(f + ".StartAngle", [this](float v) { SetStartAngle(DegToRad(v)); });
  // With x empty a point's key is f.Points.45.R; with x "A" it is f.Points.45.Color_A.R, and the
  // density key ends in Density_A.
  const std::string c = x.empty() ? std::string() : ".Color_" + x;
  const std::string densitySuffix = x.empty() ? std::string() : "_" + x;
  for (int k = 0; k < 8; ++k) {
    const int d = k * 45;
    const std::string p = f + ".Points." + std::to_string(d);
    tuning.Bind(p + c + ".R", p + c + ".G", p + c + ".B", p + ".Density" + densitySuffix,
                [this, k, d](float r, float g, float b, float density) {
                  SetPoint(k, DegToRad(static_cast<float>(d)), D3DXVECTOR4(r, g, b, 1.0f), density);
                });
  }
  const std::string c2 = x.empty() ? std::string("Color.") : "Color_" + x + ".";
  const std::string dk = x.empty() ? std::string("Density") : "Density_" + x;
  const std::string h = f + ".HorizHiAngle.";
  tuning.Bind(h + "MinAngle", h + "MaxAngle", h + c2 + "R", h + c2 + "G", h + c2 + "B",
              [this](float mn, float mx, float r, float g, float b) {
                SetHorizHiAngle(DegToRad(mn), DegToRad(mx), D3DXVECTOR4(r, g, b, 1.0f));
              });
  tuning.Bind(h + dk, [this](float v) { SetHorizHiDensity(v); });
  const std::string l = f + ".HorizLowAngle.";
  tuning.Bind(l + "MinAngle", l + "MaxAngle", l + c2 + "R", l + c2 + "G", l + c2 + "B",
              [this](float mn, float mx, float r, float g, float b) {
                SetHorizLowAngle(DegToRad(mn), DegToRad(mx), D3DXVECTOR4(r, g, b, 1.0f));
              });
  tuning.Bind(l + dk, [this](float v) { SetHorizLowDensity(v); });
}

// Moves the whole ring but keeps colours and densities. SetPoint adds the same start angle, so the
// two may run in either order.
void FogController::SetStartAngle(float radians) {
  m_StartAngle = radians;
  float angle = radians;
  for (Point &point : m_Points) {
    point.angle = NormalizeAngle(angle);
    angle += kQuarterPi;
  }
}

void FogController::SetPoint(int index, float offset, const D3DXVECTOR4 &colour, float density) {
  if (index < 0 || static_cast<size_t>(index) >= m_Points.size()) return;
  Point &point = m_Points[static_cast<size_t>(index)];
  point.angle = NormalizeAngle(offset + m_StartAngle);
  point.colour = colour;
  point.density = density;
}

void FogController::SetHorizHiAngle(float min, float max, const D3DXVECTOR4 &colour) {
  m_HighMin = min;
  m_HighMax = max;
  m_HighColour = colour;
}

void FogController::SetHorizLowAngle(float min, float max, const D3DXVECTOR4 &colour) {
  m_LowMin = min;
  m_LowMax = max;
  m_LowColour = colour;
}

void FogController::AnglesFromDirection(float x, float y, float z, float &heading, float &pitch) {
  // asin covers only half a turn, so a negative x is mirrored through pi below. A vertical
  // direction divides 0 by 0, and the NaN becomes heading 0.
  double h = std::asin(static_cast<double>(y) / std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
  if (std::isnan(h)) h = 0.0;
  else if (x < 0.0f) h = 3.1415927410125732 - h;
  heading = NormalizeAngle(static_cast<float>(-h));
  // Looking up gives a negative pitch: z = 1 yields -90 degrees. Interpolate relies on this sign.
  const float p = -std::asin(z);
  pitch = std::isnan(p) ? 0.0f : p;
}

void FogController::GetCameraAngles(float &heading, float &pitch) {
  heading = 0.0f;
  pitch = 0.0f;
  if (!m_Camera) return;
  // The view is refreshed before its third column, the view depth axis in world space, is read.
  m_Camera->UpdateView();
  AnglesFromDirection(m_Camera->m_View._13, m_Camera->m_View._23, m_Camera->m_View._33, heading, pitch);
}

void FogController::Interpolate(float a, float b) {
  D3DXVECTOR4 colour(0, 0, 0, 0);
  float density = 0.0f;
  if (!m_Points.empty()) {
    colour = m_Points[0].colour;
    density = m_Points[0].density;
  }
  auto blend = [&](const Point &p, const Point &q) {
    const float span = ForwardAngle(p.angle, q.angle);
    // Two points at one angle: the first one's values rather than a division by zero.
    const float t = span > 0.0f ? ForwardAngle(p.angle, a) / span : 0.0f;
    colour = p.colour * (1.0f - t) + q.colour * t;
    density = p.density * (1.0f - t) + q.density * t;
  };
  bool found = false;
  for (size_t i = 0; i + 1 < m_Points.size() && !found; ++i) {
    const Point &p = m_Points[i], &q = m_Points[i + 1];
    const float g = p.angle;
    // A sector that crosses zero gets its end raised by a turn. From 350 to 35 degrees it ends at
    // 395, so heading 10 matches as 370 and blends at 20/45.
    const float l = q.angle < g ? q.angle + 6.2831855f : q.angle;
    if ((g <= a && a <= l) || (g <= a + 6.2831855f && a + 6.2831855f <= l)) {
      blend(p, q);
      found = true;
    }
  }
  // The loop covers neighbouring pairs only; what is left is the sector from the last point back
  // to the first.
  if (!found && m_Points.size() >= 2) blend(m_Points.back(), m_Points.front());

  float v = 0.0f;
  D3DXVECTOR4 targetColour(0, 0, 0, 0);
  float targetDensity = 0.0f;
  // The high band's limits are positive angles above the horizon, hence the negation. With limits
  // 10 and 30 degrees, pitch -20 gives v = 0.5. An empty or reversed band switches straight to
  // full strength.
  if (b < -m_HighMin) {
    const float span = m_HighMax - m_HighMin;
    v = span > 0.0f ? std::min((-b - m_HighMin) / span, 1.0f) : 1.0f;
    targetColour = m_HighColour;
    targetDensity = m_HighDensity;
  } else if (b > m_LowMin) {
    const float span = m_LowMax - m_LowMin;
    v = span > 0.0f ? std::min((b - m_LowMin) / span, 1.0f) : 1.0f;
    targetColour = m_LowColour;
    targetDensity = m_LowDensity;
  }
  m_Colour = colour * (1.0f - v) + targetColour * v;
  m_Density = density * (1.0f - v) + targetDensity * v;
}

float FogController::Update() {
  float heading = 0.0f, pitch = 0.0f;
  GetCameraAngles(heading, pitch);
  Interpolate(heading, pitch);
  return m_Density;
}
