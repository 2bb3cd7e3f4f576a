#include "Engine/Graphics/RenderQueue.h"

#include <algorithm>

void RenderQueue::AddObject(RenderQueueObject& object) {
  const int count = object.GetPartCount();
  for (int i = 0; i < count; ++i) m_Parts.push_back(object.GetPart(i));
}

void RenderQueue::RemoveObject(RenderQueueObject& object) {
  const int count = object.GetPartCount();
  for (int i = 0; i < count; ++i) {
    const auto found = std::find(m_Parts.begin(), m_Parts.end(), object.GetPart(i));
    if (found != m_Parts.end()) m_Parts.erase(found);
  }
}

bool RenderQueue::ComparePartsLess(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b) {
  if (a->m_SortKey != b->m_SortKey) return a->m_SortKey < b->m_SortKey;
  return a->m_SortOrder < b->m_SortOrder;
}

void RenderQueue::Render() {
  for (RenderQueueObjectPart* part : m_Parts) part->PrepareSort();
  std::sort(m_Parts.begin(), m_Parts.end(), ComparePartsLess);
  // By index: a part that draws may remove objects from the queue.
  for (std::size_t i = 0; i < m_Parts.size(); ++i) m_Parts[i]->Render();
}
