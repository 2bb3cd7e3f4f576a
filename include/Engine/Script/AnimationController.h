#pragma once
// Named animations for scripts: frame ranges of key data a scene already holds (an object's transform keys, a
// geometry object's vertex frames, or a skeleton root's keys driving a skinned object), started, stopped,
// re-timed and polled by name. Failures are logged; none reaches the script.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct lua_State;
class GeomObject;
class Object;
class Scene;
class SkeletalAnimationModifierSSE;

class AnimationController {
public:
  static constexpr int FirstKey = -10000000;
  static constexpr int LastKey = -10000001;
  static constexpr int KindObject = 1;
  static constexpr int KindMesh = 2;
  static constexpr int KindSkeletal = 3;

  // Finds a scene object by exact name and kind (Object::TypeObject: any kind); null when there is none.
  using ObjectLookup = std::function<Object *(const std::string &name, int kind)>;

  struct AnimationEntry {
    std::string name;
    Object *target = nullptr;
    int startFrame = FirstKey;
    int endFrame = LastKey;
    float speed = 1.0f;
    int kind = KindObject;
  };
  struct SkeletalEntry {
    std::string geometryName;
    GeomObject *geometry = nullptr;
    std::shared_ptr<SkeletalAnimationModifierSSE> modifier;
  };

  AnimationController() = default;
  AnimationController(const AnimationController &) = delete;
  AnimationController &operator=(const AnimationController &) = delete;
  ~AnimationController();

  void AddObjectAnimation(const std::string &name, Object *object, int startFrame, int endFrame);
  void AddMeshAnimation(const std::string &name, GeomObject *object, int startFrame, int endFrame);
  void AddSkeletalAnimation(const std::string &name, int startFrame, int endFrame, Scene *scene,
                            const std::string &rootName, const std::string &geometryName);
  void AddSkeletalAnimation(const std::string &name, int startFrame, int endFrame, const ObjectLookup &lookup,
                            const std::string &rootName, const std::string &geometryName);
  bool Start(const std::string &name, int loops, bool recursive, bool rewindAtEnd);
  void Stop(const std::string &name);
  void SetAnimationSpeed(const std::string &name, float speed);
  bool IsAnimationStarted(const std::string &name);

  // Script-facing: the arguments are read from the top of the stack down and removed as they are read.
  void AddAnimation(lua_State *state, Object *object);
  void Start(lua_State *state);
  void Stop(lua_State *state);

  const std::vector<std::unique_ptr<AnimationEntry>> &GetEntries() const { return m_Entries; }
  const std::vector<std::unique_ptr<SkeletalEntry>> &GetSkeletalEntries() const { return m_SkeletalEntries; }
  const AnimationEntry *GetCurrent() const { return m_Current; }

private:
  AnimationEntry *Find(const std::string &name);
  void Append(const std::string &name, Object *target, int startFrame, int endFrame, int kind);
  // The entry's range in milliseconds.
  void Range(const AnimationEntry &entry, int &startMs, int &endMs) const;
  bool IsPlaying(const AnimationEntry &entry) const;

  AnimationEntry *m_Current = nullptr;
  std::vector<std::unique_ptr<AnimationEntry>> m_Entries;
  std::vector<std::unique_ptr<SkeletalEntry>> m_SkeletalEntries;
};
