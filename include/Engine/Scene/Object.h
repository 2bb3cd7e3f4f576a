#pragma once
// The base of everything placed in a scene: a node of the object tree with a local and a world transform,
// per-frame modifiers, a key-frame animation on its own timer with timed events and per-key callbacks, and
// billboard modes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <d3dx9math.h>
#include <nlohmann/json.hpp>

#include "Engine/Scene/AlignedAllocator.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/LocalTimer.h"

class ObjectModifier;

class Object {
public:
  // Kinds answered by GetType.
  static constexpr int TypeGeomObject = 0;
  static constexpr int TypeLight = 1;
  static constexpr int TypeCamera = 2;
  static constexpr int TypeObject = 3;

  // Key frames exported at 30 per second.
  static constexpr float RecordFrameDuration = 1.0f / 30.0f;
  // Slots of one animation at most (over a day at 30 per second); a record whose keys would need more is read
  // without its animation.
  static constexpr int MaxSlots = 1 << 22;

  using KeyMatrices = std::vector<D3DXMATRIX, AlignedAllocator<D3DXMATRIX, 64>>;
  using KeyCallback = std::function<void()>;
  using TimedEventCallback = std::function<void(void* userValue, Object* object, float time)>;

  struct KeyCallbackEntry {
    int key;
    KeyCallback callback;
  };
  struct TimedEvent {
    float time;  // seconds on the key timeline
    TimedEventCallback callback;
    void* userValue;
  };
  struct KeyFrame {
    float time;  // seconds
    D3DXMATRIX matrix;
  };

  explicit Object(const std::string& name);
  // From a scene-pack record: its name, parent name, animation times, key frames and properties.
  explicit Object(const ScenePack::ObjectProperties& record);
  // A copy of `other` under a new name, without children or modifiers, attached to the same parent.
  Object(const Object& other, const std::string& name);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  virtual int GetType();
  virtual void UpdateTransform(const D3DXMATRIX& parentWorld);
  // Called on each child before its UpdateTransform.
  virtual void PreUpdate();
  // True while the object is drawn; plain objects always are.
  virtual bool IsVisible();
  // The translations of the world and of the local matrix.
  virtual const D3DXVECTOR3* GetPosition();
  virtual const D3DXVECTOR3* GetLocalPosition();
  // Clears the static flag of the object and of all its descendants.
  virtual void MakeDynamic();
  virtual bool SetDebugDraw(bool draw);
  virtual bool GetDebugDraw();

  // Checks a record for what this class needs to read it: a transform key, and 16 values in every key matrix.
  static bool CheckRecord(const ScenePack::ObjectProperties& record, std::string* error);

  // Hierarchy.
  static void AttachTo(Object* parent, Object* child);
  void RemoveChild(Object* child);
  // Every child in order, then the descendants of each child in order.
  void ForEachDescendant(const std::function<void(Object*)>& callback);

  // Modifiers: owned by the object and applied in order each frame; one added while the object runs its
  // modifiers starts at the end of that pass.
  void AddModifier(std::shared_ptr<ObjectModifier> modifier);

  // Animation.
  void PlayAnimation(int startMs, int endMs, int startOffsetMs, float speed, int loopCount, bool recursive,
                     bool restAtStart);
  void SetAnimationSpeed(float speed);
  void SetAnimationEnabled(bool enabled, bool recursive);
  bool IsAnimating(bool recursive);
  float GetAnimationProgress();
  // A key's time and matrix; time 0 and the identity past the keys.
  KeyFrame GetKeyFrame(int index) const;
  int GetKeyCount() const { return static_cast<int>(m_KeyMatrices ? m_KeyMatrices->size() : 0); }
  void AddKeyCallback(int key, KeyCallback callback);
  void AddTimedEvent(float time, TimedEventCallback callback, void* userValue);
  void Animate();

  // The per-frame update of the object and its subtree.
  void Update();
  void DrawDebug();
  // The object's name and, one tab deeper each level, its subtree, into the log.
  void DumpTree(const std::string& prefix);

  D3DXMATRIX m_LocalMatrix;
  D3DXMATRIX m_WorldMatrix;
  D3DXMATRIX m_BlendStartPose;
  bool m_Playing = false;
  int m_LoopCount = 0;
  float m_Period = 0.0f;
  float m_Start = 0.0f;
  bool m_RestAtStart = false;
  float m_LastTime = 0.0f;
  CLocalTimer m_AnimationTimer;
  bool m_AnimationEnabled = true;
  bool m_Blending = false;
  float m_BlendDuration = 0.0f;
  std::vector<Object*> m_Children;
  bool m_Static = false;
  std::string m_Name;
  std::vector<std::shared_ptr<ObjectModifier>> m_Modifiers;
  std::vector<std::shared_ptr<ObjectModifier>> m_PendingModifiers;
  Object* m_Parent = nullptr;
  std::string m_ParentName;
  int m_KeyStartTime = 0;
  int m_KeyEndTime = 0;
  std::shared_ptr<KeyMatrices> m_KeyMatrices;
  std::shared_ptr<std::vector<float>> m_KeyTimes;
  float m_SlotDuration = 0.0f;
  std::vector<int> m_SlotTable;
  std::vector<KeyCallbackEntry> m_KeyCallbacks;
  bool m_HasChildren = false;
  bool m_Billboard = false;
  bool m_Axial = false;
  bool m_ViewAligned = false;
  float m_FrameDuration = 0.0f;
  float m_LastEventTime = 0.0f;
  std::vector<TimedEvent> m_TimedEvents;
  bool m_DebugDraw = false;
  nlohmann::json m_Properties;

protected:
  // Member-wise: for the named copy and for the temporary cameras made from a scene's camera.
  Object(const Object&) = default;

private:

  void ReadKeyFrames(const ScenePack::ObjectProperties& record);
  void FireTimedEvents(float keyTime);
  void ApplyBillboard();

  D3DXVECTOR3 m_Position;
  D3DXVECTOR3 m_LocalPosition;
  bool m_InModifierPass = false;
};
