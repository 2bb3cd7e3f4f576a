// What the effect objects ask of the scene they are set up in: its objects in name order, lookup by name, and
// taking an object out of the scene. The scene logic hands over its scene's table; tests hand over a table of
// their own.
#pragma once

#include <functional>
#include <map>
#include <string>

class Object;
class RenderQueue;

class ISceneObjects {
public:
  virtual ~ISceneObjects() = default;
  // Every object of the name table, in name order.
  virtual void ForEachObject(const std::function<void(const std::string &name, Object *object)> &callback) = 0;
  // The first object of that name and kind (Object::TypeObject: any kind), or null.
  virtual Object *FindObject(const std::string &name, int kind) = 0;
  // Takes the object out of the name table and, for a geometric object, its parts out of the render queue.
  virtual void RemoveObject(Object *object) = 0;
  // The world position of the scene's current camera, or null without one.
  virtual const float *GetCameraPosition() = 0;
};

// Over a name table and a render queue that live elsewhere (a scene's own members).
class CSceneObjectTable : public ISceneObjects {
public:
  CSceneObjectTable(std::multimap<std::string, Object *> *objects, RenderQueue *queue);
  CSceneObjectTable(std::map<std::string, Object *> *objects, RenderQueue *queue);

  void ForEachObject(const std::function<void(const std::string &name, Object *object)> &callback) override;
  Object *FindObject(const std::string &name, int kind) override;
  void RemoveObject(Object *object) override;
  const float *GetCameraPosition() override;

  // The object whose world position is the camera's, or null.
  Object *m_Camera = nullptr;

private:
  std::multimap<std::string, Object *> *m_Multi = nullptr;
  std::map<std::string, Object *> *m_Unique = nullptr;
  RenderQueue *m_Queue = nullptr;
};

// Takes a geometric object out of the scene, its parent's children and the culling structures, then deletes it.
void DeleteSceneObject(ISceneObjects &scene, Object *object);
