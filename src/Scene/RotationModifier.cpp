/*
 * Turns an object about one axis by an angle equal to the timer's value in radians, and writes the
 * result into its world matrix.
 */
#include "Engine/Scene/RotationModifier.h"

#include <cmath>

#include <d3dx9math.h>

#include "Engine/Scene/Object.h"

void CRotationModifier::Apply(Object& object) {
  if (m_Off) return;
  m_Angle = std::fmod(m_Timer.GetTime(), 6.2831854820251465);
  // fmod keeps the sign of its input, so a negative time is moved up by a full turn: -1.0 becomes
  // about 5.28.
  if (m_Angle < 0.0) m_Angle += 6.2831854820251465;
  const float angle = static_cast<float>(m_Angle);

  D3DXMATRIX rotation;
  switch (m_Axis) {
    case AxisX: D3DXMatrixRotationX(&rotation, angle); break;
    case AxisY: D3DXMatrixRotationY(&rotation, angle); break;
    case AxisZ: D3DXMatrixRotationZ(&rotation, angle); break;
    default: return;
  }
  switch (m_Mode) {
    case ModeObject: object.m_WorldMatrix = rotation * object.m_WorldMatrix; break;
    case ModeWorld: object.m_WorldMatrix = object.m_WorldMatrix * rotation; break;
    case ModeParent: {
      D3DXMATRIX parentWorld;
      if (object.m_Parent)
        parentWorld = object.m_Parent->m_WorldMatrix;
      else
        D3DXMatrixIdentity(&parentWorld);
      // Built afresh from the local matrix, so the old world matrix is dropped here, while the
      // other two modes multiply onto it.
      object.m_WorldMatrix = object.m_LocalMatrix * rotation * parentWorld;
      break;
    }
    default: return;
  }
  if (object.m_Static) object.MakeDynamic();
}
