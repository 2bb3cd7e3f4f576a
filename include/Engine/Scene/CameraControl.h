// Which camera path comes next and for how long: cameras in numbered groups, groups in two lists (static
// cameras and moving ones), each choice random among the least used candidates and never a group barred after
// the last one; the running shot, its play direction and the fade around each switch.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Engine/Scene/RandomSelector.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/LocalTimer.h"

class Object;

enum class CameraKind : unsigned int { Normal = 0, Static = 1, Cycled = 2, Reversive = 3 };

struct CameraInfo {
  Object *camera = nullptr;
  // Clip length / shot length: the rate that plays the whole clip in one shot.
  float playSpeed = 1.0f;
  // Seconds of one shot at speed factor 1.
  float duration = 0.0f;
  int group = 0;  // counted from 1
  int uses = 0;
  CameraKind kind = CameraKind::Normal;  // static cameras go to the first list
  // Reversive cameras: the direction the next showing prefers (true: forward).
  bool flag = false;
};

// The scene logic's camera-group table, as far as the choice reads it.
struct CameraGroupTable {
  // Group index -> group indices that must not be chosen right after it.
  std::map<int, std::set<int>> followBar;
};

class CameraControl {
public:
  using CameraPtr = std::shared_ptr<CameraInfo>;
  using Group = CRandomSelector<CameraPtr>;
  using GroupPtr = std::shared_ptr<Group>;
  using List = CRandomSelector<GroupPtr>;
  using ListPtr = std::shared_ptr<List>;

  CameraControl();
  virtual List *ChooseList();
  virtual Group *ChooseGroup();
  virtual CameraPtr ChooseCamera();
  virtual ~CameraControl();
  virtual void RegisterTuning(TuningControl &tuning);
  // The camera of this frame: the running shot's, or at its end the next one, started in its direction.
  virtual Object *Update();
  // Every camera once, in the order they were added.
  virtual Object *UpdateInOrder();
  // Brightness 0..1 around a switch: 0 at the cut, 1 one black time away from it.
  virtual float GetFadeFactor();

  void AddCamera(const CameraInfo &record);
  void SetGroupTable(const CameraGroupTable *table) { m_GroupTable = table; }
  // The groups of one lock line (counted from 1) must not follow each other directly.
  void AddMutualLocks(std::vector<int> groups);
  // A new global speed; the running shot keeps its relative progress and its direction.
  void SetSpeedFactor(float factor);
  // Holds the camera being left (and its children) nearly still where its animation got to.
  void FreezeCurrentCamera();

  std::vector<ListPtr> m_Lists;
  const CameraGroupTable *m_GroupTable = nullptr;
  std::vector<CameraPtr> m_AllCameras;
  int m_ListTurn = 0;
  int m_LastGroup = -1;
  CRandomSelector<int> m_InitialGroup;
  int m_MinForwards = 0;
  int m_MaxForwards = 3;
  int m_MinBackwards = 0;
  int m_MaxBackwards = 2;

  // The running shot.
  CameraPtr m_Current;
  CLocalTimer m_ShotTimer;
  float m_ShotDuration = 0.0f;
  int m_SwitchCount = 0;
  float m_BlackTime = 1.0f;
  float m_SpeedFactor = 1.0f;
  // n > 0: the last n plays went forward; n < 0: the last -n plays of reversive cameras went backward.
  int m_Streak = 0;
  // The locks AddMutualLocks records; the group table points here once a lock is added.
  CameraGroupTable m_MutualLocks;

protected:
  // Plays the current camera's clip from its start: forward, or backward from just before its start.
  void PlayCurrent(bool forward, int loopCount);
};
