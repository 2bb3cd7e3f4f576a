#pragma once
// The renderable parts of a frame: prepared, sorted by key and order, and drawn in that order.

#include <cstdint>
#include <vector>

class RenderQueueObjectPart {
public:
  virtual void Render() = 0;
  // Refreshes the sort key and order before the queue sorts.
  virtual void PrepareSort() = 0;
  virtual ~RenderQueueObjectPart() = default;

  int32_t m_SortKey = 0;
  // The geometry keeps the bits of a float distance here.
  int32_t m_SortOrder = 0;
};

class RenderQueueObject {
public:
  virtual int GetPartCount() = 0;
  virtual RenderQueueObjectPart* GetPart(int index) = 0;
  virtual ~RenderQueueObject() = default;
};

class RenderQueue {
public:
  // Appends every part of the object, part 0 first.
  void AddObject(RenderQueueObject& object);
  // Removes the first entry of each of the object's parts, keeping the order of the rest.
  void RemoveObject(RenderQueueObject& object);
  // Prepares every part, sorts by ComparePartsLess and draws them in that order.
  void Render();

  // Key first, then order; both signed. Not stable: equal parts may come in either order.
  static bool ComparePartsLess(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b);

  const std::vector<RenderQueueObjectPart*>& GetParts() const { return m_Parts; }

private:
  std::vector<RenderQueueObjectPart*> m_Parts;
};
