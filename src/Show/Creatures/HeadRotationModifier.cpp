/*
 * Turns an object towards a point in the world by a share of the way per Apply call. One look
 * timer runs backwards: above zero the head looks, from zero down to minus restInterval it rests
 * and drifts back to its unturned pose, and below that ChooseTarget picks anew. ChooseTarget and
 * GetTargetPoint are virtual, so the derived classes change what is looked at while Apply and
 * ComputeRotation stay the same. The camera pointer and the pitch generator are shared by all
 * modifiers.
 */
#include "Show/Creatures/HeadRotationModifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/Animation.h"
#include "Show/Creatures/MoveTiming.h"

namespace {

Object *g_creatureCamera = nullptr;

struct LookRandom {
  std::mt19937 generator{std::random_device{}()};
  std::normal_distribution<float> pitch{0.0f, 0.1f};
};

LookRandom &GetLookRandom() {
  static LookRandom random;
  return random;
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3 &v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) {
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &a, &b);
  return c;
}

float Dot(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) { return D3DXVec3Dot(&a, &b); }

D3DXVECTOR3 Turned(const D3DXVECTOR3 &v, const D3DXMATRIX &m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

// The angle from f to d about the axis, signed as a turn of f about it.
float AngleAbout(const D3DXVECTOR3 &f, const D3DXVECTOR3 &d, const D3DXVECTOR3 &axis) {
  // With f at right angles to the axis, the part of d along the axis adds nothing to either
  // argument, so d need not lie in the plane of the turn. For f = x, d = y and axis = z the
  // arguments are 1 and 0, which is a quarter turn.
  return std::atan2(Dot(Cross(f, d), axis), Dot(f, d));
}

}  // namespace

void SetCreatureCamera(Object *camera) { g_creatureCamera = camera; }
Object *GetCreatureCamera() { return g_creatureCamera; }

void SeedHeadLookRandom(std::uint32_t seed) {
  LookRandom &random = GetLookRandom();
  random.generator.seed(seed);
  // A normal distribution may keep a spare value from its last draw; dropping it makes equal seeds
  // give equal sequences.
  random.pitch.reset();
}

Object *PickNext(CRandomSelector<Object *> &selector) {
  const int index = selector.Pick();
  return selector.IsValidIndex(index) ? selector.m_Items[static_cast<std::size_t>(index)] : nullptr;
}

HeadRotationModifier::HeadRotationModifier(Object *viewDirection)
    : viewObject(viewDirection), hasViewObject(viewDirection != nullptr) {
  lookTimer.SetSpeed(-1.0f);
  // Together with a restInterval of 0 this lets the first target be chosen as soon as the timer
  // falls below zero.
  lookTimer.SetTime(0.0f);
}

HeadRotationModifier::Axes HeadRotationModifier::GetAxes(Object &view) const {
  const D3DXMATRIX &w = view.m_WorldMatrix;
  // The rows of the world matrix are the object's own axes in world space; normalising them below
  // removes any scale.
  const D3DXVECTOR3 x(w._11, w._12, w._13), y(w._21, w._22, w._23), z(w._31, w._32, w._33);
  Axes axes;
  axes.forward = Normalised(x);
  axes.up = Normalised(hasViewObject ? z : y);
  axes.side = Normalised(hasViewObject ? y : z);
  return axes;
}

bool HeadRotationModifier::PassesTargetTest(const D3DXVECTOR3 &position, const D3DXVECTOR3 &head,
                                            const D3DXVECTOR3 &forward, float angleLimit, float minDistance,
                                            float maxDistance) {
  const D3DXVECTOR3 e = position - head;
  const float distance = D3DXVec3Length(&e);
  // Written as a negated range test so that a distance that is not a number fails too.
  if (!(minDistance <= distance && distance <= maxDistance)) return false;
  const D3DXVECTOR3 direction = distance > 0.0f ? e / distance : D3DXVECTOR3(0, 0, 0);
  // Both vectors have unit length, so the dot product is the cosine of the angle between them: a
  // limit of 60 degrees asks for at least 0.5. At distance 0 the direction is the zero vector,
  // which passes only when the limit's cosine is not above 0.
  return Dot(direction, forward) >= std::cos(angleLimit * GlenUnits::DegreesToRadians);
}

void HeadRotationModifier::StartLook() { lookTimer.SetTime(GlenUnits::RandomBetween(minLookTime, maxLookTime)); }

void HeadRotationModifier::Apply(Object &object) {
  if (!object.IsVisible()) return;
  Object &view = viewObject ? *viewObject : object;
  // The marker hangs below the head, whose children are not updated yet.
  if (&view != &object) view.UpdateTransform(object.m_WorldMatrix);

  const float t = static_cast<float>(lookTimer.GetTime());
  looking = t > 0.0f;
  // With a restInterval of 2 a new target is due once the timer is below -2. The looking flag was
  // set before this, so the head first turns to the new target at the next call.
  if (t < -restInterval) {
    ChooseTarget(view);
    restInterval = GlenUnits::RandomBetween(nextTargetIntervalMin, nextTargetIntervalMax);
  }

  bool outOfLimits = false;
  const D3DXQUATERNION wanted = ComputeRotation(view, &outOfLimits);
  // Ends the look early: the next call finds looking false, and the rest interval runs from here.
  if (outOfLimits) lookTimer.SetTime(0.0f);
  // The step is a share per call, not per unit of time. At 0.02, 0.98 of the angle to a steady
  // goal remains after each call, or about 36 percent after 50 calls.
  D3DXQuaternionSlerp(&rotation, &rotation, &wanted, rotationSpeedFactor);

  D3DXMATRIX r, inverse;
  D3DXMatrixRotationQuaternion(&r, &rotation);
  const D3DXMATRIX world = object.m_WorldMatrix;
  D3DXMATRIX orientation = world;
  orientation._41 = orientation._42 = orientation._43 = 0.0f;
  if (!D3DXMatrixInverse(&inverse, nullptr, &orientation)) return;
  // The rotation is expressed in world axes, so it has to act after the object's orientation but
  // before its translation. The inverse orientation times world leaves just the translation, so
  // the head turns about its own origin and stays in place. An orientation that cannot be inverted
  // leaves the object unchanged.
  object.m_WorldMatrix = orientation * r * inverse * world;
  if (object.m_Static) object.MakeDynamic();
}

D3DXQUATERNION HeadRotationModifier::ComputeRotation(Object &view, bool *outOfLimits) {
  *outOfLimits = false;
  // The zero vector stands for no target and yields the identity, which eases the head back. A
  // real target within about 0.03 of the world origin is treated the same way.
  const D3DXVECTOR3 p = looking ? GetTargetPoint(view) : D3DXVECTOR3(0, 0, 0);
  D3DXQUATERNION result(0, 0, 0, 1);
  if (p.x * p.x + p.y * p.y + p.z * p.z < 0.001f) return result;

  const D3DXVECTOR3 d = Normalised(p - *view.GetPosition());
  Axes axes = GetAxes(view);
  const float yaw = AngleAbout(axes.forward, d, axes.up);
  D3DXQUATERNION q1, q2;
  D3DXQuaternionRotationAxis(&q1, &axes.up, yaw);
  // The limit only raises the flag and does not shorten the turn: a yaw of 90 degrees against a
  // limit of 80 is still returned in full, and Apply then ends the look.
  if (std::fabs(yaw) > horizAngleLimit * GlenUnits::DegreesToRadians) *outOfLimits = true;

  D3DXMATRIX turn;
  D3DXMatrixRotationQuaternion(&turn, &q1);
  // The pitch is measured from the axes after the yaw, because only then is the remaining angle to
  // the target a pure turn about the side axis.
  const D3DXVECTOR3 forward = Turned(axes.forward, turn), side = Turned(axes.side, turn);
  const float pitch = AngleAbout(forward, d, side);
  D3DXQuaternionRotationAxis(&q2, &side, pitch);
  if (std::fabs(pitch) > vertAngleLimit * GlenUnits::DegreesToRadians) *outOfLimits = true;

  // D3DX applies the first factor first: yaw, then pitch about the side axis already turned by it.
  D3DXQuaternionMultiply(&result, &q1, &q2);
  return result;
}

void HeadRotationModifier::ChooseTarget(Object &view) {
  const Axes axes = GetAxes(view);
  D3DXMATRIX turn;
  const float yaw = GlenUnits::RandomBetween(-horizAngleLimit, horizAngleLimit) * GlenUnits::DegreesToRadians;
  D3DXMatrixRotationAxis(&turn, &axes.up, yaw);
  D3DXVECTOR3 forward = Turned(axes.forward, turn);
  const D3DXVECTOR3 side = Turned(axes.side, turn);

  LookRandom &random = GetLookRandom();
  // The pitch favours looking nearly level: with a deviation of 0.1 and a limit of 60 degrees it
  // is typically about 6 degrees, and the clamp holds it to 57, inside the limit.
  const float n = std::clamp(random.pitch(random.generator), -0.95f, 0.95f);
  D3DXMatrixRotationAxis(&turn, &side, vertAngleLimit * n * GlenUnits::DegreesToRadians);
  forward = Turned(forward, turn);

  // Stored as a fixed world point, so the head keeps aiming at the same spot while the creature
  // moves.
  lookPoint = *view.GetPosition() + 100.0f * forward;
  StartLook();
}

D3DXVECTOR3 HeadRotationModifier::GetTargetPoint(Object &) { return lookPoint; }

void HeadRotationModifier::BindTuning(TuningControl &tuning, const std::string &prefix) {
  using namespace GlenUnits;
  const TuningOwner owner = weak_from_this();
  BindPair(tuning, owner, prefix + ".MinLookTime", prefix + ".MaxLookTime", minLookTime, maxLookTime);
  tuning.GetValuePtr(prefix + ".NextTargetIntervalMin", nextTargetIntervalMin);
  tuning.GetValuePtr(prefix + ".NextTargetIntervalMax", nextTargetIntervalMax);
  // Bound by hand and not through BindPair because the current rest has to be drawn again at once;
  // otherwise the old length would hold until the next target is chosen.
  tuning.Bind(prefix + ".NextTargetIntervalMin", prefix + ".NextTargetIntervalMax", [owner, this](float min, float max) {
    if (!owner.lock()) return;
    nextTargetIntervalMin = min;
    nextTargetIntervalMax = max;
    restInterval = RandomBetween(min, max);
  });
  BindSingle(tuning, owner, prefix + ".RotationSpeedFactor", rotationSpeedFactor);
  BindPair(tuning, owner, prefix + ".HorizAngleLimit", prefix + ".VertAngleLimit", horizAngleLimit, vertAngleLimit);
  tuning.Bind(prefix + ".DrawDebugInfo", [owner, this](float value) {
    if (owner.lock()) drawDebugInfo = value > 0.5f;
  });
}

Object *TargetedHeadRotationModifier::SearchGroup(int group, Object &view) {
  CRandomSelector<Object *> &selector = targetGroups[group];
  if (selector.m_Items.empty()) return nullptr;
  const D3DXVECTOR3 head = *view.GetPosition();
  const D3DXVECTOR3 forward = GetAxes(view).forward;
  // The bound on attempts keeps a group without an acceptable item from looping forever.
  for (int attempt = 0; attempt < 10; ++attempt) {
    Object *item = PickNext(selector);
    if (item && item->IsVisible() &&
        PassesTargetTest(*item->GetPosition(), head, forward, targetAngleLimit, targetMinDistance, targetMaxDistance))
      return item;
  }
  return nullptr;
}

bool TargetedHeadRotationModifier::ChooseGroupTarget(Object &view) {
  target = SearchGroup(0, view);
  // Group 2 gets its turn only when the draw exceeds the threshold, so 0.7 gives it a chance of
  // about 0.3.
  if (!target && static_cast<float>(std::rand()) / 32767.0f > lowPriorityThreshold) target = SearchGroup(2, view);
  if (!target) target = SearchGroup(1, view);
  if (target) return true;
  // The qualified name avoids virtual dispatch, which would lead back into this method. The base
  // version starts the look time itself, so false tells the caller not to start it again.
  HeadRotationModifier::ChooseTarget(view);
  return false;
}

void TargetedHeadRotationModifier::ChooseTarget(Object &view) {
  if (ChooseGroupTarget(view)) StartLook();
}

D3DXVECTOR3 TargetedHeadRotationModifier::GetTargetPoint(Object &view) {
  // Read anew at each call, so the head follows a moving target. The pointer is not owned, and the
  // object must outlive its use here.
  if (target) return *target->GetPosition();
  return HeadRotationModifier::GetTargetPoint(view);
}

void TargetedHeadRotationModifier::BindTuning(TuningControl &tuning, const std::string &prefix) {
  using namespace GlenUnits;
  HeadRotationModifier::BindTuning(tuning, prefix);
  const TuningOwner owner = weak_from_this();
  BindSingle(tuning, owner, prefix + ".TargetAngleLimit", targetAngleLimit);
  BindPair(tuning, owner, prefix + ".TargetMinDistance", prefix + ".TargetMaxDistance", targetMinDistance,
           targetMaxDistance);
  const std::string probability = prefix + ".LowPriorityGroupProbability";
  // The tuning key holds a probability while the field holds its complement: a threshold of 0.7
  // appears as 0.3, and the callback converts back.
  tuning.GetValuePtr(probability, 1.0f - lowPriorityThreshold);
  tuning.Bind(probability, [owner, this](float value) {
    if (owner.lock()) lowPriorityThreshold = 1.0f - value;
  });
}

void CameraAwareTargetedHeadRotationModifier::ChooseTarget(Object &view) {
  const float r = static_cast<float>(std::rand()) / 32767.0f;
  Object *camera = GetCreatureCamera();
  bool tracked = false;
  if (r < cameraTrackingProbability && camera)
    tracked = PassesTargetTest(*camera->GetPosition(), *view.GetPosition(), GetAxes(view).forward, targetAngleLimit,
                               cameraMinDistance, cameraMaxDistance);
  trackingCamera = tracked;
  // A tracked camera skips the group search, leaving target as it was; GetTargetPoint therefore
  // tests trackingCamera first.
  if (tracked || ChooseGroupTarget(view)) StartLook();
}

D3DXVECTOR3 CameraAwareTargetedHeadRotationModifier::GetTargetPoint(Object &view) {
  if (trackingCamera)
    if (Object *camera = GetCreatureCamera()) return *camera->GetPosition();
  return TargetedHeadRotationModifier::GetTargetPoint(view);
}

void CameraAwareTargetedHeadRotationModifier::BindTuning(TuningControl &tuning, const std::string &prefix) {
  using namespace GlenUnits;
  TargetedHeadRotationModifier::BindTuning(tuning, prefix);
  const TuningOwner owner = weak_from_this();
  BindPair(tuning, owner, prefix + ".CameraMinDistance", prefix + ".CameraMaxDistance", cameraMinDistance,
           cameraMaxDistance);
  BindSingle(tuning, owner, prefix + ".CameraTrackingProbability", cameraTrackingProbability);
}
