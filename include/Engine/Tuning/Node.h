// The nodes of the tuning tree: branches hold named sub-branches and named parameters (leaves).
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Tuning/TuningControl.h"

class TuningControl::CNode {
public:
  explicit CNode(std::string name) : m_Name(std::move(name)) {}
  // Nodes never move: values and the callers' pointers refer into them.
  CNode(const CNode &) = delete;
  CNode &operator=(const CNode &) = delete;
  virtual ~CNode() = default;

  virtual bool IsLeaf() const = 0;
  virtual void SetExpanded(bool expanded) { m_Expanded = expanded; }
  virtual bool IsExpanded() const { return m_Expanded; }
  // Lines the node takes on the panel.
  virtual int LineCount() const = 0;
  // Appends the node's parameter lines (tuning-file text, CR LF line ends).
  virtual void WriteValues(std::string &out, const std::string &fullName) const = 0;
  // Appends the "%" lines of the node's expanded entries.
  virtual void WriteExpanded(std::string &out, const std::string &fullName) const = 0;
  virtual bool IsHidden() const = 0;
  virtual bool IsVisible() const = 0;
  virtual void Hide() = 0;
  virtual void SetFilterVisible(bool visible) = 0;
  // The panel: the entry on a line of this node's list (line 0 is the node's own line), with its
  // component (-1 for a branch or a vector's own line) and full name; null when the line is not there.
  virtual CNode *NodeAtLine(int line, const std::string &fullName, int &component, std::string &entryName) = 0;
  // Draws the node's lines, its own on `line`, skipping those too far from the cursor line.
  virtual void Draw(CPanelText &font, const PanelStyle &style, int line, int depth, const std::string &name,
                    int cursorLine, bool showDetails) const = 0;

  const std::string &Name() const { return m_Name; }
  bool HasCursor() const { return m_Cursor; }
  void SetCursor(bool cursor) { m_Cursor = cursor; }

protected:
  bool ExpandedFlag() const { return m_Expanded; }

private:
  std::string m_Name;
  bool m_Expanded = false;
  bool m_Cursor = false;
};

class TuningControl::CLeaf final : public CNode {
public:
  // A new parameter: default description, one value 0, not used.
  explicit CLeaf(std::string name);

  bool IsLeaf() const override { return true; }
  int LineCount() const override;
  void WriteValues(std::string &out, const std::string &fullName) const override;
  void WriteExpanded(std::string &out, const std::string &fullName) const override;
  bool IsHidden() const override { return m_Description.hidden; }
  bool IsVisible() const override { return !m_Description.hidden && m_FilterVisible; }
  void Hide() override { m_Description.hidden = true; }
  void SetFilterVisible(bool visible) override { m_FilterVisible = visible; }
  CNode *NodeAtLine(int line, const std::string &fullName, int &component, std::string &entryName) override;
  void Draw(CPanelText &font, const PanelStyle &style, int line, int depth, const std::string &name, int cursorLine,
            bool showDetails) const override;
  bool IsFilterVisible() const { return m_FilterVisible; }

  ParameterDescription &Description() { return m_Description; }
  const ParameterDescription &Description() const { return m_Description; }
  std::size_t ValueCount() const { return m_Values.size(); }
  CValue &Value(std::size_t index) { return *m_Values.at(index); }
  const CValue &Value(std::size_t index) const { return *m_Values.at(index); }

  // One panel step up (+1) or down (-1): by the step, or to the next named value in candidate mode.
  void Step(std::size_t component, int direction);
  // Replaces the description and the values (as loaded, not used, not clamped).
  void Assign(const ParameterDescription &description, const std::vector<float> &values);
  // Inserts a component; the first component keeps its address, so pointers to it stay valid.
  void InsertValue(std::size_t position, float value);
  // Removes a component unless it is the only one; the first component keeps its address.
  bool RemoveValue(std::size_t position);

  int CursorComponent() const { return m_CursorComponent; }
  void SetCursorComponent(int component) { m_CursorComponent = component; }

private:
  ParameterDescription m_Description;
  // Each component lives on its own, so a growing list never moves one.
  std::vector<std::unique_ptr<CValue>> m_Values;
  int m_CursorComponent = -1;
  bool m_FilterVisible = true;
};

class TuningControl::CBranch final : public CNode {
public:
  explicit CBranch(std::string name, bool isRoot = false) : CNode(std::move(name)), m_IsRoot(isRoot) {}

  bool IsLeaf() const override { return false; }
  // Also closes the filter openings of this branch and of every branch below it.
  void SetExpanded(bool expanded) override;
  bool IsExpanded() const override;
  int LineCount() const override;
  void WriteValues(std::string &out, const std::string &fullName) const override;
  void WriteExpanded(std::string &out, const std::string &fullName) const override;
  bool IsHidden() const override;
  bool IsVisible() const override;
  void Hide() override;
  void SetFilterVisible(bool visible) override;
  CNode *NodeAtLine(int line, const std::string &fullName, int &component, std::string &entryName) override;
  void Draw(CPanelText &font, const PanelStyle &style, int line, int depth, const std::string &name, int cursorLine,
            bool showDetails) const override;

  // The panel line of the entry that parts[first..] name below this branch: 0 when a name is not found,
  // the lowest int when the entry is not visible.
  int LineOf(const std::vector<std::string> &parts, std::size_t first, int component) const;
  // Shows the parameters that the filter words (from `first` on) match; see CVisibleFilter::ApplyFilter.
  void ApplyFilter(const std::vector<std::string> &words, std::size_t first);
  // Clears the filter-open flag here and at every depth below.
  void ClearFilterOpen() { CloseFilterBelow(); }
  // Every branch below (not this one) and every parameter below.
  void ExpandAllBelow(bool expanded);
  // Clears the cursor flag of this branch and everything below.
  void ClearCursorBelow();

  bool IsRoot() const { return m_IsRoot; }
  bool IsFilterOpen() const { return m_FilterOpen; }
  void SetFilterOpen(bool open) { m_FilterOpen = open; }

  // Children by exact name; null when there is none.
  CBranch *FindBranch(std::string_view name);
  const CBranch *FindBranch(std::string_view name) const;
  CLeaf *FindLeaf(std::string_view name);
  const CLeaf *FindLeaf(std::string_view name) const;
  // Children by exact name, appended when missing.
  CBranch &GetOrCreateBranch(std::string_view name);
  CLeaf &GetOrCreateLeaf(std::string_view name);
  // Walks or creates the branches of all parts but the last, then creates or replaces the leaf.
  CLeaf &SetLeaf(const std::vector<std::string> &parts, const ParameterDescription &description,
                 const std::vector<float> &values);

  // Children in insertion order.
  std::list<CBranch> &Branches() { return m_Branches; }
  const std::list<CBranch> &Branches() const { return m_Branches; }
  std::list<CLeaf> &Leaves() { return m_Leaves; }
  const std::list<CLeaf> &Leaves() const { return m_Leaves; }

private:
  bool AnyFilterOpenBelow() const;
  void CloseFilterBelow();

  std::list<CBranch> m_Branches;
  std::list<CLeaf> m_Leaves;
  // Name indexes over the lists; the keys view the children's own names.
  std::unordered_map<std::string_view, CBranch *> m_BranchIndex;
  std::unordered_map<std::string_view, CLeaf *> m_LeafIndex;
  bool m_IsRoot = false;
  bool m_FilterOpen = false;
};
