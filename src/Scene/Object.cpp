/*
 * Implements the scene node: its place in the tree, key animation, billboarding and modifiers. On
 * loading, the keys are laid on a uniform grid of time slots, so that playback finds the current
 * key by a division instead of a search. For each child, a parent's Update calls PreUpdate, then
 * UpdateTransform, then Update. UpdateTransform animates the local matrix, multiplies it by the
 * parent's world matrix and turns billboards; Update then lets modifiers change the world matrix
 * before the next level inherits it. Static objects skip UpdateTransform and keep their world
 * matrix until MakeDynamic releases them.
 */
#include "Engine/Scene/Object.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/CameraView.h"
#include "Engine/Scene/Metadata.h"
#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/Log.h"

namespace {

// The grid step of keys exported at 30 per second with whole-millisecond times.
constexpr float ThirtyPerSecondStep = 33.333332f;

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Nearest integer, halves away from zero.
float Nearest(float x) { return std::round(x); }

// Blends element by element, which is not a true rotation between the two. Halfway between the
// identity and a half turn about Z, the X and Y rows are zero, so keys should lie close together.
D3DXMATRIX Blend(const D3DXMATRIX& a, const D3DXMATRIX& b, float f) {
  D3DXMATRIX m;
  for (int i = 0; i < 16; ++i) m[i] = (1.0f - f) * a[i] + f * b[i];
  return m;
}

D3DXVECTOR3 Normalised(float x, float y, float z) {
  D3DXVECTOR3 v(x, y, z), n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

}  // namespace

Object::Object(const std::string& name) : m_Name(name) {
  m_LocalMatrix = m_WorldMatrix = m_BlendStartPose = Identity();
  // Keys are held through shared pointers, so a copied object plays the same keys without
  // duplicating them.
  m_KeyMatrices = std::make_shared<KeyMatrices>();
  m_KeyTimes = std::make_shared<std::vector<float>>();
}

Object::Object(const ScenePack::ObjectProperties& record) : Object(record.name()) {
  m_ParentName = record.parentname();
  m_FrameDuration = RecordFrameDuration;
  m_Axial = true;
  // Tests for a name that starts with "bb3". Such an object uses the view-aligned branch of
  // ApplyBillboard, which is tried before the axial one set above.
  if (m_Name.rfind("bb3", 0) == 0) {
    m_Billboard = true;
    m_ViewAligned = true;
  }
  // The end time must be set before ReadKeyFrames, which derives the slot duration from it.
  m_KeyStartTime = record.animtimestart();
  m_KeyEndTime = record.animtimeend();
  ReadKeyFrames(record);
  if (record.has_metadata()) m_Properties = ScenePack::ParseMetadata(record.metadata(), m_Name);
}

// Makes a sibling of the original without children or modifiers. The member-wise copy also takes
// over the tree links, and these must be undone: the listed children still belong to the original,
// and the parent does not know the copy until AttachTo.
Object::Object(const Object& other, const std::string& name) : Object(other) {
  m_Name = name;
  m_Children.clear();
  m_HasChildren = false;
  m_Modifiers.clear();
  m_InModifierPass = false;
  m_Parent = nullptr;
  if (other.m_Parent) AttachTo(other.m_Parent, this);
}

Object::~Object() = default;

// Tests only that there is a key and that each matrix has 16 values; key times are judged later,
// in ReadKeyFrames.
bool Object::CheckRecord(const ScenePack::ObjectProperties& record, std::string* error) {
  if (record.matrixframe_size() == 0) {
    if (error) *error = "object \"" + record.name() + "\" has no transform key";
    return false;
  }
  for (int i = 0; i < record.matrixframe_size(); ++i) {
    const int count = record.matrixframe(i).matrix().values_size();
    if (count != 16) {
      if (error)
        *error = "key " + std::to_string(i) + " of object \"" + record.name() + "\" has a matrix of " +
                 std::to_string(count) + " values, not 16";
      return false;
    }
  }
  return true;
}

void Object::ReadKeyFrames(const ScenePack::ObjectProperties& record) {
  // One slot that points to key 0, so the table is never empty even when reading stops early.
  m_SlotTable.assign(1, 0);
  std::string error;
  if (!CheckRecord(record, &error)) {
    // Without a sound key the object stands at the identity and does not animate.
    CLog::Print("Warning: %s; its keys are not read\n", error.c_str());
    return;
  }
  const int n = record.matrixframe_size();
  KeyMatrices& matrices = *m_KeyMatrices;
  matrices.resize(n);
  for (int i = 0; i < n; ++i)
    for (int v = 0; v < 16; ++v) matrices[i][v] = record.matrixframe(i).matrix().values(v);
  m_KeyTimes->assign(n, 0.0f);
  // The first key is the pose shown until an animation plays.
  m_LocalMatrix = matrices[0];
  if (n == 1) return;

  // The keys on a uniform grid of slots.
  int64_t smallest = INT64_MAX;
  for (int i = 1; i < n; ++i)
    smallest = std::min<int64_t>(smallest, int64_t(record.matrixframe(i).time()) - record.matrixframe(i - 1).time());
  // Key times in whole milliseconds at 30 per second run 0, 33, 67, 100, with gaps of 33 and 34.
  // Dividing by the exact step keeps long gaps right: 2000 ms is 60 steps, whereas dividing by 33
  // would round to 61.
  const float step = std::llabs(smallest - 33) <= 1 ? ThirtyPerSecondStep : static_cast<float>(smallest);
  std::vector<int> steps(n - 1);
  int slots = 1;
  // A smallest gap above zero proves that the times strictly ascend, and it keeps the step from
  // being a zero divisor.
  bool sound = smallest > 0;
  for (int i = 1; sound && i < n; ++i) {
    const float diff =
        static_cast<float>(int64_t(record.matrixframe(i).time()) - record.matrixframe(i - 1).time());
    steps[i - 1] = static_cast<int>(Nearest(diff / step));
    slots = static_cast<int>(static_cast<float>(slots) + static_cast<float>(steps[i - 1]));
    sound = slots <= MaxSlots;
  }
  if (!sound) {
    CLog::Print("Warning: keys of object \"%s\" are not in ascending time or span too long; only its first key is "
                "used\n",
                m_Name.c_str());
    // With one key left, the one-entry slot table from the start still fits.
    matrices.resize(1);
    m_KeyTimes->assign(1, 0.0f);
    return;
  }

  m_SlotTable.assign(slots, 0);
  // Only a smallest gap of exactly 33 keeps the fixed step. Otherwise the end time is spread over
  // the intervals: 1000 ms over 11 slots gives 100 ms each.
  if (smallest == 33)
    m_SlotDuration = step;
  else
    m_SlotDuration = slots >= 2 ? static_cast<float>(m_KeyEndTime) / static_cast<float>(slots - 1) : 0.0f;

  // Each slot gets the last key at or before it. Keys at 0, 100 and 300 ms on a 100 ms grid have
  // steps 1 and 2 and fill the table with 0, 1, 1, 2. Key times are taken from the grid too, here
  // 0.1 and 0.3 s, so that they agree with the slot lookup in Animate.
  float t = m_SlotDuration;
  int slot = 1;
  for (int j = 0; j + 1 < n; ++j) {
    for (int r = 1; r < steps[j]; ++r) {
      m_SlotTable[slot++] = j;
      t += m_SlotDuration;
    }
    m_SlotTable[slot++] = j + 1;
    (*m_KeyTimes)[j + 1] = Nearest(t) * 0.001f;
    t += m_SlotDuration;
  }
}

int Object::GetType() { return TypeObject; }

void Object::PreUpdate() {}

bool Object::IsVisible() { return true; }

// The pointer leads to a member that the next call overwrites; copy the value to keep it.
const D3DXVECTOR3* Object::GetPosition() {
  m_Position = D3DXVECTOR3(m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43);
  return &m_Position;
}

const D3DXVECTOR3* Object::GetLocalPosition() {
  m_LocalPosition = D3DXVECTOR3(m_LocalMatrix._41, m_LocalMatrix._42, m_LocalMatrix._43);
  return &m_LocalPosition;
}

// Passes down the whole subtree, because a static child would stay in place while its parent
// moves.
void Object::MakeDynamic() {
  m_Static = false;
  for (Object* child : m_Children) child->MakeDynamic();
}

bool Object::SetDebugDraw(bool draw) {
  m_DebugDraw = draw;
  return true;
}

bool Object::GetDebugDraw() { return m_DebugDraw; }

// The parent must not be a descendant of the child, or the recursive walks would never end. The
// local matrix is kept, so the child takes its place relative to the new parent at the next
// transform update.
void Object::AttachTo(Object* parent, Object* child) {
  if (!parent || !child || parent == child) return;
  if (child->m_Parent) child->m_Parent->RemoveChild(child);
  parent->m_HasChildren = true;
  child->m_Parent = parent;
  child->m_ParentName = parent->m_Name;
  parent->m_Children.push_back(child);
}

// Leaves the child's own parent pointer as it is; AttachTo overwrites it right afterwards.
void Object::RemoveChild(Object* child) {
  const auto found = std::find(m_Children.begin(), m_Children.end(), child);
  if (found != m_Children.end()) m_Children.erase(found);
  m_HasChildren = !m_Children.empty();
}

// Visits all direct children before going deeper. The callback must not attach or detach children
// of the objects being walked, since that would invalidate the loops.
void Object::ForEachDescendant(const std::function<void(Object*)>& callback) {
  for (Object* child : m_Children) callback(child);
  for (Object* child : m_Children) child->ForEachDescendant(callback);
}

void Object::AddModifier(std::shared_ptr<ObjectModifier> modifier) {
  if (!modifier) return;
  // Appending during the pass is put off, so a modifier added by another one first runs in the
  // next Update.
  if (m_InModifierPass)
    m_PendingModifiers.push_back(std::move(modifier));
  else
    m_Modifiers.push_back(std::move(modifier));
}

void Object::PlayAnimation(int startMs, int endMs, int startOffsetMs, float speed, int loopCount, bool recursive,
                           bool restAtStart) {
  // An object with too few keys or an empty range keeps its state but still passes the call on, so
  // a plain group can start the animations below it.
  if (GetKeyCount() >= 2 && startMs != endMs) {
    m_LoopCount = loopCount;
    m_Start = static_cast<float>(startMs) / 1000.0f;
    if (startMs < endMs)
      m_Period = static_cast<float>(endMs - startMs) / 1000.0f;
    else
      m_Period = m_KeyTimes->back() - static_cast<float>(startMs - endMs) / 1000.0f;
    m_AnimationTimer.SetSpeed(speed);
    m_Playing = true;
    m_AnimationTimer.SetTime(static_cast<float>(startOffsetMs) / 1000.0f);
    // Events are counted from the start of the range. With a start offset, those between the start
    // and the offset therefore fire in the first Animate.
    m_LastEventTime = m_Start;
    m_RestAtStart = restAtStart;
    m_Blending = false;
  }
  if (recursive) {
    // A child with animation disabled also shuts off everything below it for this call.
    for (Object* child : m_Children)
      if (child->m_AnimationEnabled)
        child->PlayAnimation(startMs, endMs, startOffsetMs, speed, loopCount, recursive, restAtStart);
  }
  if (m_Static) MakeDynamic();
}

void Object::SetAnimationSpeed(float speed) {
  m_AnimationTimer.SetSpeed(speed);
  ForEachDescendant([speed](Object* o) { o->m_AnimationTimer.SetSpeed(speed); });
}

void Object::SetAnimationEnabled(bool enabled, bool recursive) {
  m_AnimationEnabled = enabled;
  if (recursive) ForEachDescendant([enabled](Object* o) { o->m_AnimationEnabled = enabled; });
}

bool Object::IsAnimating(bool recursive) {
  if (m_Playing) return true;
  if (!recursive) return false;
  for (Object* child : m_Children)
    if (child->IsAnimating(true)) return true;
  return false;
}

float Object::GetAnimationProgress() {
  // Written as a negated comparison so that a NaN period is caught along with zero and negative
  // ones.
  if (!m_Playing || !(m_Period > 0.0f)) return 0.0f;
  const float t = static_cast<float>(m_AnimationTimer.GetTime());
  return std::clamp(std::fmod(t, m_Period) / m_Period, 0.0f, 1.0f);
}

Object::KeyFrame Object::GetKeyFrame(int index) const {
  // An index out of range gives an identity key at time 0 instead of failing.
  if (index < 0 || index >= GetKeyCount()) return {0.0f, Identity()};
  return {(*m_KeyTimes)[index], (*m_KeyMatrices)[index]};
}

void Object::AddKeyCallback(int key, KeyCallback callback) { m_KeyCallbacks.push_back({key, std::move(callback)}); }

void Object::AddTimedEvent(float time, TimedEventCallback callback, void* userValue) {
  m_TimedEvents.push_back({time, std::move(callback), userValue});
}

// Fires the events passed since the last call. Going forward, these lie after h and up to e. If e
// is smaller than h, the loop has wrapped: in a range of 0 to 2 s, going from 1.9 to 0.1 fires
// events at 1.95 and at 0.05. A callback must not add timed events to this object, since the list
// is being walked.
void Object::FireTimedEvents(float e) {
  const float h = m_LastEventTime;
  for (const TimedEvent& event : m_TimedEvents) {
    const float et = event.time;
    if (et < m_Start || et > m_Start + m_Period) continue;
    // An exact hit fires even if no time has passed, which lets an event at the very start of the
    // range fire.
    bool fire = et == e;
    if (e > h)
      fire = fire || (h < et && et <= e);
    else if (e < h)
      fire = fire || et > h || et <= e;
    if (fire && event.callback) event.callback(event.userValue, this, e);
  }
  m_LastEventTime = e;
}

void Object::Animate() {
  if (!m_Playing) return;
  float t = static_cast<float>(m_AnimationTimer.GetTime());
  // An unchanged clock leaves the pose as it is and fires no events or key callbacks.
  if (std::fabs(m_LastTime - t) <= 0.00001f) return;
  m_LastTime = t;

  // During a blend the timer measures the blend itself. At its end only the overshoot is kept:
  // 0.53 s with a blend of 0.5 s starts the animation at 0.03 s.
  if (m_Blending && t > m_BlendDuration) {
    m_AnimationTimer.SetTime(t - m_BlendDuration);
    m_Blending = false;
    m_BlendStartPose = Identity();
    t = static_cast<float>(m_AnimationTimer.GetTime());
  }

  float c = 0.0f;
  // While blending, c stays 0, so the pose to blend towards is looked up at the start of the
  // range.
  if (!m_Blending && m_Period > 0.0f) {
    c = std::fmod(t, m_Period);
    if (c < 0.0f) c += m_Period;
    // A loop count of -1 runs endlessly; 2 loops of 1.5 s end at 3.0 s. The code below still sets
    // the final pose, because later calls return at the top.
    if (m_LoopCount != -1 && std::floor(t / m_Period) >= static_cast<float>(m_LoopCount)) {
      m_Playing = false;
      c = m_RestAtStart ? 0.0f : m_Period;
    }
  }
  const float e = c + m_Start;
  // Events fire before the new pose is set, so their callbacks still see the previous local
  // matrix.
  FireTimedEvents(e);

  const KeyMatrices& keys = *m_KeyMatrices;
  const std::vector<float>& times = *m_KeyTimes;
  const int last = static_cast<int>(keys.size()) - 1;
  if (last < 0) return;
  // From the end time on, the last key holds, and key callbacks are not run.
  if (e >= static_cast<float>(m_KeyEndTime) * 0.001f) {
    m_LocalMatrix = keys[last];
    return;
  }

  // A key end time past the last key on the grid gives slots beyond the table: they show its last entry.
  int slot = 0;
  if (m_SlotDuration > 0.0f) {
    // Slots are measured in milliseconds, e in seconds: 0.25 s on a 100 ms grid is 2.5, which
    // falls in slot 2.
    const float position = e / m_SlotDuration * 1000.0f;
    slot = position > 0.0f ? static_cast<int>(std::min(position, static_cast<float>(m_SlotTable.size() - 1))) : 0;
  }
  const int h = std::clamp(m_SlotTable[slot], 0, last);

  if (h == last) {
    m_LocalMatrix = keys[last];
  } else if (m_Blending) {
    const float b = m_BlendDuration > 0.0f
                        ? std::clamp(static_cast<float>(m_AnimationTimer.GetTime()) / m_BlendDuration, 0.0f, 1.0f)
                        : 1.0f;
    m_LocalMatrix = Blend(m_BlendStartPose, keys[h + 1], b);
  } else {
    // With keys at 0.1 and 0.3 s, e at 0.25 s gives a share of 0.75 for the later key.
    const float span = times[h + 1] - times[h];
    const float f = span > 0.0f ? (e - times[h]) / span : 0.0f;
    m_LocalMatrix = Blend(keys[h], keys[h + 1], f);
  }
  // Runs on each animated frame while key h is current, not just once on reaching it.
  for (const KeyCallbackEntry& entry : m_KeyCallbacks)
    if (entry.key == h && entry.callback) entry.callback();
}

void Object::UpdateTransform(const D3DXMATRIX& parentWorld) {
  if (m_Static) return;
  Animate();
  // The local matrix comes first, as vectors are rows: a point goes to the parent's space, then to
  // the world.
  D3DXMatrixMultiply(&m_WorldMatrix, &m_LocalMatrix, &parentWorld);
  if (m_Billboard && GetCurrentCameraView()) ApplyBillboard();
}

// Turns the freshly built world matrix towards the camera, in one of three ways. It relies on
// UpdateTransform rebuilding that matrix each time, otherwise the turns would add up.
void Object::ApplyBillboard() {
  ICameraView& camera = *GetCurrentCameraView();
  if (m_ViewAligned) {
    D3DXMATRIX inverse;
    // A matrix without an inverse, such as one scaled to zero, is left unturned.
    if (!D3DXMatrixInverse(&inverse, nullptr, &m_WorldMatrix)) return;
    const D3DXVECTOR3 eye = camera.GetViewPosition();
    const D3DXVECTOR3 above = eye + D3DXVec3Length(&eye) * camera.GetViewUp();
    D3DXVECTOR3 a0, a1;
    D3DXVec3TransformCoord(&a0, &eye, &inverse);
    D3DXVec3TransformCoord(&a1, &above, &inverse);
    // The camera's up direction as seen from the object. Only its X and Y parts are used, so the
    // turn is about the object's own Z axis.
    D3DXVECTOR3 d = a1 - a0;
    D3DXVec3Normalize(&d, &d);
    const D3DXVECTOR3 a = Normalised(-d.y, d.x, 0.0f);
    const D3DXVECTOR3 b = Normalised(-a.y, a.x, 0.0f);
    const D3DXMATRIX rotation(a.x, b.x, 0, 0, a.y, b.y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXMATRIX undo;
    if (!D3DXMatrixInverse(&undo, nullptr, &rotation)) return;
    m_WorldMatrix = undo * m_WorldMatrix;
  } else if (m_Axial) {
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &m_WorldMatrix)) return;
    // The camera's place in object space. Its X and Y parts give the new Y row, so the object
    // turns about its Z axis until Y faces the camera: at (3, 4) the rows are (0.8, -0.6) and
    // (0.6, 0.8).
    const D3DXMATRIX local = camera.GetViewWorldMatrix() * inverse;
    const float x = local._41, y = local._42;
    const D3DXVECTOR3 row0 = Normalised(y, -x, 0.0f), row1 = Normalised(x, y, 0.0f);
    const D3DXMATRIX rotation(row0.x, row0.y, 0, 0, row1.x, row1.y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    m_WorldMatrix = rotation * m_WorldMatrix;
  } else {
    // This way drops the object's rotation altogether and rebuilds the matrix with Y facing the
    // camera, keeping only scale and position.
    camera.RefreshView();
    const D3DXVECTOR3 position(m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43);
    D3DXVECTOR3 direction = camera.GetViewPosition() - position;
    D3DXVec3Normalize(&direction, &direction);
    D3DXVECTOR3 up = camera.GetViewUp();
    if (camera.IsViewAxisSwapped()) std::swap(up.y, up.z);
    D3DXVECTOR3 side, newUp;
    D3DXVec3Cross(&side, &direction, &up);
    D3DXVec3Normalize(&side, &side);
    D3DXVec3Cross(&newUp, &side, &direction);
    D3DXVec3Normalize(&newUp, &newUp);
    const D3DXMATRIX rotation(side.x, side.y, side.z, 0, direction.x, direction.y, direction.z, 0, newUp.x, newUp.y,
                              newUp.z, 0, 0, 0, 0, 1);
    // A row's length is the scale along that axis; it must be read before the world matrix is
    // overwritten below.
    auto rowLength = [this](int r) {
      return std::sqrt(m_WorldMatrix(r, 0) * m_WorldMatrix(r, 0) + m_WorldMatrix(r, 1) * m_WorldMatrix(r, 1) +
                       m_WorldMatrix(r, 2) * m_WorldMatrix(r, 2));
    };
    D3DXMATRIX scale, translation;
    D3DXMatrixScaling(&scale, rowLength(0), rowLength(1), rowLength(2));
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    m_WorldMatrix = rotation * scale * translation;
  }
}

void Object::Update() {
  if (m_DebugDraw) DrawDebug();

  m_InModifierPass = true;
  // By index: a modifier may add modifiers, which wait in the pending list until the pass ends.
  for (std::size_t i = 0; i < m_Modifiers.size(); ++i) {
    // Holding a share keeps the modifier alive while it runs, even if the list lets go of it
    // meanwhile.
    const std::shared_ptr<ObjectModifier> modifier = m_Modifiers[i];
    modifier->Apply(*this);
  }
  m_InModifierPass = false;
  for (auto& modifier : m_PendingModifiers) m_Modifiers.push_back(std::move(modifier));
  m_PendingModifiers.clear();

  if (!m_HasChildren) return;
  // By index, since an update may attach or detach objects.
  for (std::size_t i = 0; i < m_Children.size(); ++i) {
    Object* child = m_Children[i];
    child->PreUpdate();
    child->UpdateTransform(m_WorldMatrix);
    child->Update();
  }
}

void Object::DrawDebug() {}

// Prints one name per line, each level a tab further in than its parent.
void Object::DumpTree(const std::string& prefix) {
  CLog::Print("%s%s\n", prefix.c_str(), m_Name.c_str());
  const std::string deeper = prefix + "\t";
  for (Object* child : m_Children) child->DumpTree(deeper);
}
