/*
 * Implements the tuning tree: a CBranch holds further branches and leaves, and a CLeaf holds one
 * parameter as a description and one or more values. Questions such as LineCount, IsVisible and
 * IsHidden are answered by recursion from a branch into its children. WriteValues and
 * WriteExpanded walk the tree the same way, passing the dotted name down, and write text in the
 * form that CStructLoader parses. The values of a leaf point to its description, so the two must
 * stay together.
 */
#include "Engine/Tuning/Node.h"

#include <algorithm>
#include <cmath>

#include "TextScan.h"

namespace {

constexpr const char *kLineEnd = "\r\n";

// The root passes an empty name, so its children get no leading dot: "" and "a" give "a", then "a"
// and "b" give "a.b".
std::string ChildName(const std::string &fullName, const std::string &name) {
  if (fullName.empty()) {
    return name;
  }
  std::string child;
  child.reserve(fullName.size() + 1 + name.size());
  child.append(fullName).append(1, '.').append(name);
  return child;
}

} // namespace

// ---- CLeaf -----------------------------------------------------------------------------------------------

TuningControl::CLeaf::CLeaf(std::string name) : CNode(std::move(name)) {
  // A leaf has at least one value from the start. Assign and RemoveValue keep it so, and
  // WriteValues relies on it when it takes the front.
  m_Values.push_back(std::make_unique<CValue>(&m_Description, 0.0f));
}

int TuningControl::CLeaf::LineCount() const {
  if (!IsVisible()) {
    return 0;
  }
  // An expanded vector takes one line for its name and one for each component, so three components
  // make four lines.
  if (m_Description.isVector && IsExpanded()) {
    return 1 + static_cast<int>(m_Values.size());
  }
  return 1;
}

void TuningControl::CLeaf::WriteValues(std::string &out, const std::string &fullName) const {
  const ParameterDescription &d = m_Description;
  // The loader reads '#' as the hidden mark, so a parameter that was not used comes back hidden.
  if (d.hidden || !m_Values.front()->used) {
    out += '#';
  }
  out += fullName;
  if (d.isVector) {
    out += "[]";
  }
  for (std::size_t i = 0; i < m_Values.size(); ++i) {
    out += i == 0 ? " " : "; ";
    TuningText::AppendFixed(out, m_Values[i]->value, 10);
  }
  if (d.stepExponent != 0) {
    // The text holds the step itself and not its exponent: -2 is written as 0.01.
    out += ' ';
    TuningText::AppendFixed(out, static_cast<float>(std::pow(10.0, d.stepExponent)), 10);
  }
  if (d.hasMin || d.hasMax) {
    out += " <";
    if (d.hasMin) {
      TuningText::AppendFixed(out, d.min, 10);
    }
    // The comma is written even when one bound is missing, because the loader needs it to tell a
    // lone minimum from a lone maximum.
    out += ", ";
    if (d.hasMax) {
      TuningText::AppendFixed(out, d.max, 10);
    }
    out += '>';
  }
  switch (d.type) {
  case ValueType::Float:
    // Type and precision share the same place in the text, so a precision is written just for
    // floats.
    if (d.precision != ParameterDescription::NO_PRECISION) {
      out += " (" + std::to_string(d.precision) + ")";
    }
    break;
  case ValueType::Int:
    out += " (int)";
    break;
  case ValueType::Bool:
    out += " (bool)";
    break;
  }
  for (const Candidate &candidate : d.candidates) {
    out += " {" + candidate.name + " = ";
    TuningText::AppendFixed(out, candidate.value, 6);
    out += '}';
  }
  out += kLineEnd;
}

void TuningControl::CLeaf::WriteExpanded(std::string &out, const std::string &fullName) const {
  if (m_Description.isVector && ExpandedFlag()) {
    out.append(1, '%').append(fullName).append("[] ").append(kLineEnd);
  }
}

void TuningControl::CLeaf::Step(std::size_t component, int direction) {
  CValue &v = Value(component);
  if (!v.candidateMode) {
    // Outside candidate mode the step is a power of ten: with exponent -1 and direction 1, a value
    // of 1.5 becomes 1.6.
    v.Set(static_cast<float>(v.value + direction * std::pow(10.0, m_Description.stepExponent)));
    return;
  }
  const int count = static_cast<int>(m_Description.candidates.size());
  if (count == 0) {
    return;
  }
  // The remainder keeps the sign of the left side. With three candidates, stepping back from index
  // 0 gives -1, which the correction below turns into 2, the last one.
  int index = (v.CandidateIndex() + direction) % count;
  if (index < 0) {
    index += count;
  }
  v.Set(m_Description.candidates[static_cast<std::size_t>(index)].value);
}

void TuningControl::CLeaf::Assign(const ParameterDescription &description, const std::vector<float> &values) {
  m_Description = description;
  // An integer cannot step by less than 1, so a negative exponent is raised to 0.
  if (m_Description.type == ValueType::Int) {
    m_Description.stepExponent = std::max(m_Description.stepExponent, 0);
    m_Description.precision = std::max(m_Description.precision, 0);
  } else if (m_Description.type == ValueType::Bool) {
    m_Description.stepExponent = 0;
  }
  // An empty list still yields one component, with the value 0.
  const std::size_t count = std::max<std::size_t>(values.size(), 1);
  // Existing components are reused in place so that pointers to them stay valid.
  if (m_Values.size() > count) {
    m_Values.resize(count);
  }
  while (m_Values.size() < count) {
    m_Values.push_back(std::make_unique<CValue>(&m_Description, 0.0f));
  }
  for (std::size_t i = 0; i < count; ++i) {
    CValue &v = *m_Values[i];
    const float x = i < values.size() ? values[i] : 0.0f;
    // Overwrites the object in its slot. The description was set first, because the candidate
    // index looked up next refers to its list.
    v = CValue(&m_Description, x);
    v.candidateMode = v.CandidateIndex() >= 0;
  }
}

// A position past the end appends. Inserting 9 at position 0 of 1, 2 copies the 1 into a new
// second slot and then overwrites the front, giving 9, 1, 2 with the front object at its old
// address.
void TuningControl::CLeaf::InsertValue(std::size_t position, float value) {
  position = std::min(position, m_Values.size());
  auto inserted = std::make_unique<CValue>(&m_Description, value);
  inserted->candidateMode = inserted->CandidateIndex() >= 0;
  if (position == 0) {
    // The first slot stays first: its contents move one place on instead.
    m_Values.insert(m_Values.begin() + 1, std::make_unique<CValue>(*m_Values.front()));
    *m_Values.front() = *inserted;
  } else {
    m_Values.insert(m_Values.begin() + static_cast<std::ptrdiff_t>(position), std::move(inserted));
  }
}

bool TuningControl::CLeaf::RemoveValue(std::size_t position) {
  // The last remaining value cannot be removed.
  if (m_Values.size() < 2 || position >= m_Values.size()) {
    return false;
  }
  if (position == 0) {
    *m_Values.front() = *m_Values[1];
    // The front has taken over the second value, so the second slot goes instead: 1, 2, 3 becomes
    // 2, 3 and the front object survives.
    position = 1;
  }
  m_Values.erase(m_Values.begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}

// ---- CBranch ---------------------------------------------------------------------------------------------

void TuningControl::CBranch::SetExpanded(bool expanded) {
  CNode::SetExpanded(expanded);
  // An explicit choice ends what the filter had opened here and below. Otherwise IsExpanded would
  // go on returning true after a collapse.
  CloseFilterBelow();
}

void TuningControl::CBranch::CloseFilterBelow() {
  m_FilterOpen = false;
  for (CBranch &branch : m_Branches) {
    branch.CloseFilterBelow();
  }
}

bool TuningControl::CBranch::AnyFilterOpenBelow() const {
  for (const CBranch &branch : m_Branches) {
    if (branch.m_FilterOpen || branch.AnyFilterOpenBelow()) {
      return true;
    }
  }
  return false;
}

bool TuningControl::CBranch::IsExpanded() const {
  // A branch also counts as expanded when the filter has opened one further down, since the way to
  // that one must be shown.
  return ExpandedFlag() || m_FilterOpen || AnyFilterOpenBelow();
}

int TuningControl::CBranch::LineCount() const {
  if (!IsVisible()) {
    return 0;
  }
  // A collapsed branch takes its own line alone. Expanded, with two plain visible leaves and one
  // collapsed visible branch, it takes four.
  if (!IsExpanded()) {
    return 1;
  }
  int lines = 1;
  for (const CBranch &branch : m_Branches) {
    lines += branch.LineCount();
  }
  for (const CLeaf &leaf : m_Leaves) {
    lines += leaf.LineCount();
  }
  return lines;
}

void TuningControl::CBranch::WriteValues(std::string &out, const std::string &fullName) const {
  for (const CBranch &branch : m_Branches) {
    branch.WriteValues(out, ChildName(fullName, branch.Name()));
  }
  for (const CLeaf &leaf : m_Leaves) {
    leaf.WriteValues(out, ChildName(fullName, leaf.Name()));
  }
}

void TuningControl::CBranch::WriteExpanded(std::string &out, const std::string &fullName) const {
  // The saved flag decides, so branches opened just by the filter are not written. The unnamed
  // root is left out, as the loader needs a name after '%'.
  if (ExpandedFlag() && !Name().empty()) {
    out.append(1, '%').append(fullName).append(" ").append(kLineEnd);
  }
  for (const CBranch &branch : m_Branches) {
    branch.WriteExpanded(out, ChildName(fullName, branch.Name()));
  }
  for (const CLeaf &leaf : m_Leaves) {
    leaf.WriteExpanded(out, ChildName(fullName, leaf.Name()));
  }
}

bool TuningControl::CBranch::IsHidden() const {
  if (m_IsRoot) {
    return false;
  }
  // With no children both tests are true, so an empty branch counts as hidden; the root is exempt.
  return std::all_of(m_Branches.begin(), m_Branches.end(), [](const CBranch &b) { return b.IsHidden(); }) &&
         std::all_of(m_Leaves.begin(), m_Leaves.end(), [](const CLeaf &l) { return l.IsHidden(); });
}

bool TuningControl::CBranch::IsVisible() const {
  if (m_IsRoot) {
    return true;
  }
  // An empty branch is not visible either, since there is no child to make it so.
  return std::any_of(m_Branches.begin(), m_Branches.end(), [](const CBranch &b) { return b.IsVisible(); }) ||
         std::any_of(m_Leaves.begin(), m_Leaves.end(), [](const CLeaf &l) { return l.IsVisible(); });
}

void TuningControl::CBranch::Hide() {
  for (CBranch &branch : m_Branches) {
    branch.Hide();
  }
  for (CLeaf &leaf : m_Leaves) {
    leaf.Hide();
  }
}

void TuningControl::CBranch::SetFilterVisible(bool visible) {
  for (CBranch &branch : m_Branches) {
    branch.SetFilterVisible(visible);
  }
  for (CLeaf &leaf : m_Leaves) {
    leaf.SetFilterVisible(visible);
  }
}

// Returns null for an unknown name and creates nothing, unlike GetOrCreateBranch.
TuningControl::CBranch *TuningControl::CBranch::FindBranch(std::string_view name) {
  const auto found = m_BranchIndex.find(name);
  return found != m_BranchIndex.end() ? found->second : nullptr;
}

const TuningControl::CBranch *TuningControl::CBranch::FindBranch(std::string_view name) const {
  const auto found = m_BranchIndex.find(name);
  return found != m_BranchIndex.end() ? found->second : nullptr;
}

TuningControl::CLeaf *TuningControl::CBranch::FindLeaf(std::string_view name) {
  const auto found = m_LeafIndex.find(name);
  return found != m_LeafIndex.end() ? found->second : nullptr;
}

const TuningControl::CLeaf *TuningControl::CBranch::FindLeaf(std::string_view name) const {
  const auto found = m_LeafIndex.find(name);
  return found != m_LeafIndex.end() ? found->second : nullptr;
}

TuningControl::CBranch &TuningControl::CBranch::GetOrCreateBranch(std::string_view name) {
  if (CBranch *existing = FindBranch(name)) {
    return *existing;
  }
  CBranch &created = m_Branches.emplace_back(std::string(name));
  // The index keeps the address of the new branch, so the container must not move its elements
  // when it grows. The key comes from the branch's own name, so it cannot refer to the caller's
  // text.
  m_BranchIndex.emplace(created.Name(), &created);
  return created;
}

TuningControl::CLeaf &TuningControl::CBranch::GetOrCreateLeaf(std::string_view name) {
  if (CLeaf *existing = FindLeaf(name)) {
    return *existing;
  }
  CLeaf &created = m_Leaves.emplace_back(std::string(name));
  // The same holds here: leaves must keep their addresses for as long as the index refers to them.
  m_LeafIndex.emplace(created.Name(), &created);
  return created;
}

// The parts "a", "b", "c" create the branches a and b where needed and set the leaf c. An empty
// list sets a leaf with an empty name directly under this branch.
TuningControl::CLeaf &TuningControl::CBranch::SetLeaf(const std::vector<std::string> &parts,
                                                      const ParameterDescription &description,
                                                      const std::vector<float> &values) {
  CBranch *branch = this;
  const std::size_t branches = parts.empty() ? 0 : parts.size() - 1;
  for (std::size_t i = 0; i < branches; ++i) {
    branch = &branch->GetOrCreateBranch(parts[i]);
  }
  CLeaf &leaf = branch->GetOrCreateLeaf(parts.empty() ? std::string_view() : std::string_view(parts.back()));
  leaf.Assign(description, values);
  return leaf;
}
