// A random choice among the least used items, never repeating the last choice while another exists.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

template <class T>
class CRandomSelector {
public:
  void Add(const T &item) {
    m_Items.push_back(item);
    m_UseCounts.push_back(0);
    m_Last = -1;
  }
  void Clear() {
    m_Items.clear();
    m_UseCounts.clear();
    m_Last = -1;
    m_Exclusions.clear();
  }

  // The least used items other than the last choice, or the last choice when nothing else is left.
  // The result is a buffer shared by all selectors of the same item type, overwritten by the next call.
  const std::vector<int> &GetCandidates() {
    m_Exclusions.push_back(m_Last);
    std::vector<int> &result = LeastUsedInto(Buffer());
    if (result.empty() && m_Last >= 0) result.push_back(m_Last);
    m_Exclusions.pop_back();
    return result;
  }

  // Indices, ascending, of the items with the smallest use count among those not excluded.
  const std::vector<int> &LeastUsed() { return LeastUsedInto(Buffer()); }

  // A fresh random value 0..32767 picks among the candidates; the pick's use count grows.
  int Pick() {
    const std::vector<int> &candidates = GetCandidates();
    const int r = std::rand();
    if (candidates.empty()) m_Last = m_Items.empty() ? -1 : r % static_cast<int>(m_Items.size());
    else m_Last = candidates[static_cast<size_t>(r) % candidates.size()];
    if (m_Last >= 0 && m_Last < static_cast<int>(m_UseCounts.size())) ++m_UseCounts[static_cast<size_t>(m_Last)];
    return m_Last;
  }

  bool IsValidIndex(int index) const { return index >= 0 && index < static_cast<int>(m_Items.size()); }

  std::vector<T> m_Items;
  std::vector<int> m_UseCounts;
  int m_Last = -1;
  std::vector<int> m_Exclusions;

private:
  static std::vector<int> &Buffer() {
    static std::vector<int> buffer;
    return buffer;
  }

  std::vector<int> &LeastUsedInto(std::vector<int> &out) const {
    out.clear();
    int least = 0;
    bool any = false;
    for (size_t i = 0; i < m_Items.size(); ++i) {
      if (std::find(m_Exclusions.begin(), m_Exclusions.end(), static_cast<int>(i)) != m_Exclusions.end()) continue;
      if (!any || m_UseCounts[i] < least) {
        least = m_UseCounts[i];
        any = true;
      }
    }
    if (!any) return out;
    for (size_t i = 0; i < m_Items.size(); ++i) {
      if (m_UseCounts[i] != least) continue;
      if (std::find(m_Exclusions.begin(), m_Exclusions.end(), static_cast<int>(i)) != m_Exclusions.end()) continue;
      out.push_back(static_cast<int>(i));
    }
    return out;
  }
};
