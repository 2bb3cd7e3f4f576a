// Which camera path comes next: cameras in numbered groups, groups in two lists (by direction),
// each choice random among the least used candidates and never a group barred after the last one.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Engine/Scene/RandomSelector.h"
#include "Engine/Tuning/TuningControl.h"

class Object;

struct CameraInfo {
  Object *camera = nullptr;
  float playSpeed = 1.0f;
  float duration = 0.0f;
  int group = 0;  // counted from 1
  int uses = 0;
  int direction = 1;  // 1: the first list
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

  void AddCamera(const CameraInfo &record);
  void SetGroupTable(const CameraGroupTable *table) { m_GroupTable = table; }

  std::vector<ListPtr> m_Lists;
  const CameraGroupTable *m_GroupTable = nullptr;
  std::vector<CameraPtr> m_AllCameras;
  int m_ListTurn = 0;
  int m_LastGroup = -1;
  CRandomSelector<int> m_InitialGroup;
  int m_MinForwards = 0;
  int m_MaxForwards = 0;
  int m_MinBackwards = 0;
  int m_MaxBackwards = 0;
};
