// The on-screen tuning panel: cursor, filter, keys and drawing of the tree as an indented list.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include <windows.h>

#include "Engine/Tuning/Node.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningPanel.h"
#include "Engine/Tuning/VisibleFilter.h"

namespace {

// The panel's own switches are parameters of the tree it shows.
constexpr const char *kEnableDraw = "Tuning.EnableDraw";
constexpr const char *kEnableBackground = "Tuning.EnableBackground";

std::string ChildName(const std::string &fullName, const std::string &name) {
  // The root's name is empty, so its children get no leading dot: "" and "Car" give "Car", then
  // "Car" and "Mass" give "Car.Mass".
  return fullName.empty() ? name : fullName + "." + name;
}

std::vector<std::string> SplitName(const std::string &name) {
  std::vector<std::string> parts;
  // The root's empty name gives no parts, and SelectPath then leaves the cursor as it is.
  if (name.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::string Upper(const std::string &text) {
  std::string upper = text;
  // The cast matters: toupper is undefined for a negative char other than EOF.
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The high bit of GetKeyState tells that the key is down; the low bit is only its toggle state.
bool KeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// One panel line: pieces of text in their colours, drawn one after the other from (x, y).
class CLine {
public:
  // The position is relative to the cursor's line, which therefore stays at style.position[1]
  // while the list scrolls around it. With tabShift 20, an entry at depth 2 starts 40 to the right
  // of style.position[0].
  CLine(TuningControl::CPanelText &font, const TuningControl::PanelStyle &style, int line, int depth, int cursorLine,
        bool underCursor)
      : m_Font(font), m_Style(style), m_UnderCursor(underCursor),
        m_X(static_cast<float>(depth) * style.tabShift + style.position[0]),
        m_Y(static_cast<float>(line - cursorLine) * font.LineHeight() * style.scale + style.position[1]) {}
  CLine(TuningControl::CPanelText &font, const TuningControl::PanelStyle &style, float x, float y)
      : m_Font(font), m_Style(style), m_UnderCursor(false), m_X(x), m_Y(y) {}

  CLine &Add(const std::string &text, const float colour[4]) {
    // The fourth component of colour is not used; text is drawn with 1.0 there.
    Piece piece{text, {colour[0], colour[1], colour[2], 1.0f}};
    if (m_UnderCursor) {
      // Under the cursor the highlight is added and held at 1: 0.8 with 0.5 added gives 1.0, not
      // 1.3.
      for (int i = 0; i < 3; ++i) piece.colour[i] = std::min(1.0f, colour[i] + m_Style.activeAdd[i]);
    }
    m_Pieces.push_back(std::move(piece));
    return *this;
  }

  void Draw() {
    // All pieces are measured before anything is drawn, because the background needs the total
    // width and must lie beneath the text.
    std::vector<float> widths;
    float total = 0;
    for (const Piece &piece : m_Pieces) {
      widths.push_back(m_Font.TextWidth(piece.text, m_Style.scale));
      total += widths.back();
    }
    if (m_Style.backgroundOn) {
      const float *margin = m_Style.backgroundMargin;
      m_Font.DrawRect(static_cast<int>(m_X - margin[0]), static_cast<int>(m_Y - margin[1]),
                      static_cast<int>(m_X + total + margin[0]),
                      static_cast<int>(m_Y + m_Font.LineHeight() * m_Style.scale + margin[1]),
                      m_Style.backgroundColour);
    }
    float x = m_X;
    for (std::size_t i = 0; i < m_Pieces.size(); ++i) {
      m_Font.DrawText(m_Pieces[i].text, x, m_Y, m_Pieces[i].colour, m_Style.scale);
      x += widths[i];
    }
  }

private:
  struct Piece {
    std::string text;
    float colour[4];
  };
  // The font and the style are held by reference, so a CLine must not outlive them.
  TuningControl::CPanelText &m_Font;
  const TuningControl::PanelStyle &m_Style;
  bool m_UnderCursor;
  float m_X, m_Y;
  std::vector<Piece> m_Pieces;
};

bool LineShown(const TuningControl::PanelStyle &style, int line, int cursorLine) {
  // A visibleRange of 10 shows the cursor's line with up to 10 lines above and 10 below. The
  // difference is taken in long long so that it can't overflow.
  return std::abs(static_cast<long long>(line) - cursorLine) <= style.visibleRange;
}

// A number written as a value of the parameter would be.
std::string AsValueText(const TuningControl::ParameterDescription &description, float number) {
  // A temporary value tied to the description, so that steps and limits are formatted by the same
  // code as the values.
  TuningControl::CValue value(&description, number);
  return value.ToText();
}

}  // namespace

// ---- Cursor ----------------------------------------------------------------------------------------------

TuningControl::CNode *TuningControl::CBranch::NodeAtLine(int line, const std::string &fullName, int &component,
                                                         std::string &entryName) {
  // line counts from this branch's own line, which is 0; the children follow, branches before
  // leaves. LineOf and Draw keep the same order, and the three must agree or the cursor would act
  // on another entry than the one highlighted.
  if (line == 0) {
    component = -1;
    entryName = fullName;
    return this;
  }
  int rest = line - 1;
  for (CBranch &branch : Branches()) {
    const int lines = branch.LineCount();
    if (rest < lines) return branch.NodeAtLine(rest, ChildName(fullName, branch.Name()), component, entryName);
    rest -= lines;
  }
  for (CLeaf &leaf : Leaves()) {
    const int lines = leaf.LineCount();
    if (rest < lines) return leaf.NodeAtLine(rest, ChildName(fullName, leaf.Name()), component, entryName);
    rest -= lines;
  }
  // Past the last line. component and entryName are not set on this path, so the caller must test
  // the result.
  return nullptr;
}

TuningControl::CNode *TuningControl::CLeaf::NodeAtLine(int line, const std::string &fullName, int &component,
                                                       std::string &entryName) {
  // A vector's heading is component -1 and the line after it component 0. A plain leaf has a
  // single line, which is component 0.
  component = m_Description.isVector ? line - 1 : 0;
  entryName = fullName;
  return this;
}

// The reverse of NodeAtLine: finds the line of the entry whose path continues at parts[first],
// counted from this branch's own line.
int TuningControl::CBranch::LineOf(const std::vector<std::string> &parts, std::size_t first, int component) const {
  if (first >= parts.size()) return 0;
  const std::string &name = parts[first];
  int count = 0;
  for (const CBranch &branch : Branches()) {
    if (branch.Name() == name) {
      if (!branch.IsVisible()) return INT_MIN;
      return 1 + count + branch.LineOf(parts, first + 1, component);
    }
    count += branch.LineCount();
  }
  // A leaf can match only the last part. When nothing matches, 0 stands for this branch's own
  // line, so for "Car.Gone" the cursor lands on Car.
  if (first + 1 != parts.size()) return 0;
  for (const CLeaf &leaf : Leaves()) {
    if (leaf.Name() == name) {
      if (!leaf.IsVisible()) return INT_MIN;
      // One line for this branch and one for the vector's heading come first, so component 0 is at
      // count + 2.
      if (leaf.Description().isVector && component >= 0) return count + 2 + component;
      return count + 1;
    }
    count += leaf.LineCount();
  }
  return 0;
}

// Clears the mark in the whole subtree, so that MoveCursor can set it again on a single node.
void TuningControl::CBranch::ClearCursorBelow() {
  SetCursor(false);
  for (CBranch &branch : Branches()) branch.ClearCursorBelow();
  for (CLeaf &leaf : Leaves()) leaf.SetCursor(false);
}

// The branch's own state is left alone, so the root stays as it is when everything below it is
// closed.
void TuningControl::CBranch::ExpandAllBelow(bool expanded) {
  for (CBranch &branch : Branches()) {
    branch.SetExpanded(expanded);
    branch.ExpandAllBelow(expanded);
  }
  for (CLeaf &leaf : Leaves()) leaf.SetExpanded(expanded);
}

// Besides moving, this sets the cursor right after the tree has changed: with delta 0 the line is
// held within the list and the node, component and name are looked up again.
void TuningControl::MoveCursor(int delta) {
  m_Root->ClearCursorBelow();
  const long long moved = static_cast<long long>(m_CursorLine) + delta;
  // The lower bound is applied last, so the line is 0 even if the root has no lines and the upper
  // bound is -1. The sum is taken in long long, because m_CursorLine may hold INT_MIN from LineOf.
  m_CursorLine = static_cast<int>(std::max<long long>(std::min<long long>(moved, m_Root->LineCount() - 1), 0));
  int component = -1;
  std::string name;
  m_CursorNode = m_Root->NodeAtLine(m_CursorLine, std::string(), component, name);
  m_CursorComponent = m_CursorNode ? component : -1;
  m_CursorName = m_CursorNode ? name : std::string();
  if (!m_CursorNode) return;
  m_CursorNode->SetCursor(true);
  // A leaf also has to know which of its components to highlight when it draws itself.
  if (m_CursorNode->IsLeaf()) static_cast<CLeaf *>(m_CursorNode)->SetCursorComponent(component);
}

void TuningControl::SelectPath(const std::vector<std::string> &parts, int component) {
  if (parts.empty()) return;
  CBranch *branch = m_Root.get();
  // Opens the branches that lead to the entry but not the entry itself, and stops at the first one
  // that is missing.
  for (std::size_t i = 0; i + 1 < parts.size() && branch; ++i) {
    branch = branch->FindBranch(parts[i]);
    if (branch) branch->SetExpanded(true);
  }
  // The line is worked out only after the branches are open, since opening them shifts the lines
  // below.
  m_CursorLine = m_Root->LineOf(parts, 0, component);
  MoveCursor(0);
}

void TuningControl::ExpandAll(bool expanded) { m_Root->ExpandAllBelow(expanded); }

// ---- Filter ----------------------------------------------------------------------------------------------

bool TuningControl::CVisibleFilter::ApplyFilter() {
  m_Words.clear();
  std::size_t at = 0;
  bool whole = true;
  while (at < m_Text.size()) {
    const char c = m_Text[at];
    if (c == '.') {
      // Dots only separate words, so leading or repeated dots make no empty word.
      ++at;
    } else if (IsWordCharacter(c)) {
      const std::size_t start = at;
      while (at < m_Text.size() && IsWordCharacter(m_Text[at])) ++at;
      m_Words.push_back(m_Text.substr(start, at - start));
    } else {
      // The first character that fits neither a word nor a dot ends the filter; it and what
      // follows are dropped, and the caller gets false.
      whole = false;
      break;
    }
  }
  // Read before m_Text is rewritten below. The final dot is kept, so that the next letter typed
  // starts a new word instead of extending the last one.
  const bool endsWithDot = !m_Text.empty() && m_Text.back() == '.';
  // The open marks of the previous filter must go first, because the walk below only sets them.
  m_Root.ClearFilterOpen();
  m_Root.ApplyFilter(m_Words, 0);

  std::string text;
  for (const std::string &word : m_Words) {
    if (!text.empty()) text += '.';
    text += word;
  }
  if (!text.empty() && endsWithDot) text += '.';
  // The text is stored back in its plain form: "CAR..MASS." becomes "CAR.MASS.", and dots alone
  // become an empty text.
  m_Text = text;
  return whole;
}

void TuningControl::CBranch::ApplyFilter(const std::vector<std::string> &words, std::size_t first) {
  // No words left, either because the filter is empty or because the branches above matched them
  // all: this branch is marked visible without comparing names below it.
  if (first >= words.size()) {
    SetFilterVisible(true);
    return;
  }
  const std::size_t remaining = words.size() - first;
  for (CBranch &branch : Branches()) {
    // A word matches anywhere in a name. Names are raised to upper case because the filter's
    // letters are typed as key codes 'A' to 'Z'.
    if (Upper(branch.Name()).find(words[first]) != std::string::npos) {
      branch.ApplyFilter(words, first + 1);
      // The last word matched this child, so this branch is opened to show it.
      if (remaining == 1) SetFilterOpen(true);
    } else {
      // A branch that doesn't match passes the same words down, so levels may be left out:
      // "CAR.MAS" also finds "Car.Body.Mass".
      branch.ApplyFilter(words, first);
    }
  }
  for (CLeaf &leaf : Leaves()) {
    // A leaf has nothing below it, so it can match only when one word is left. With "CAR.MAS", a
    // leaf Mass directly under the root is not shown.
    const bool visible = remaining == 1 && Upper(leaf.Name()).find(words[first]) != std::string::npos;
    leaf.SetFilterVisible(visible);
    if (visible) SetFilterOpen(true);
  }
}

// ---- Drawing ---------------------------------------------------------------------------------------------

void TuningControl::CBranch::Draw(CPanelText &font, const PanelStyle &style, int line, int depth,
                                  const std::string &name, int cursorLine, bool showDetails) const {
  if (!IsVisible()) return;
  const bool expanded = IsExpanded();
  // Only the drawing is skipped for a line out of range; the walk goes on, because the children
  // may be within it.
  if (LineShown(style, line, cursorLine)) {
    CLine(font, style, line, depth, cursorLine, HasCursor())
        .Add(std::string(expanded ? "- " : "+ ") + name, style.branchColour)
        .Draw();
  }
  if (!expanded) return;
  int next = line + 1;
  for (const CBranch &branch : Branches()) {
    branch.Draw(font, style, next, depth + 1, branch.Name(), cursorLine, showDetails);
    // Moves on by the child's whole height, even where none of its lines were drawn, so that the
    // numbers match those of NodeAtLine.
    next += branch.LineCount();
  }
  for (const CLeaf &leaf : Leaves()) {
    leaf.Draw(font, style, next, depth + 1, leaf.Name(), cursorLine, showDetails);
    next += leaf.LineCount();
  }
}

void TuningControl::CLeaf::Draw(CPanelText &font, const PanelStyle &style, int line, int depth,
                                const std::string &name, int cursorLine, bool showDetails) const {
  if (!IsVisible()) return;
  const ParameterDescription &d = m_Description;
  // The text in parentheses after an entry: ".." normally, and under the cursor with details on,
  // the step and limits. A Bool has none.
  auto details = [&](CLine &text, bool underCursor) {
    if (d.type == ValueType::Bool) return;
    std::string inside = "..";
    if (showDetails && underCursor) {
      // The step is a power of ten: a stepExponent of -2 gives 0.01. If only one limit is set, the
      // other side shows "..".
      inside = AsValueText(d, static_cast<float>(std::pow(10.0, d.stepExponent)));
      if (d.hasMin || d.hasMax) {
        inside += " [" + (d.hasMin ? AsValueText(d, d.min) : std::string("..")) + " - " +
                  (d.hasMax ? AsValueText(d, d.max) : std::string("..")) + "]";
      }
    }
    text.Add("(" + inside + ")", style.detailColour);
  };

  if (!d.isVector) {
    if (!LineShown(style, line, cursorLine)) return;
    // NodeAtLine gives a plain leaf component 0, so that is what is tested here.
    const bool underCursor = HasCursor() && m_CursorComponent == 0;
    CLine text(font, style, line, depth, cursorLine, underCursor);
    text.Add(name + " = ", style.leafColour).Add(m_Values.front()->ToText(), style.valueColour).Add(" ", style.valueColour);
    details(text, underCursor);
    text.Draw();
    return;
  }

  const bool expanded = IsExpanded();
  if (LineShown(style, line, cursorLine)) {
    // Component -1 is the vector's heading, which is highlighted apart from its components.
    const bool underCursor = HasCursor() && m_CursorComponent == -1;
    CLine text(font, style, line, depth, cursorLine, underCursor);
    text.Add(std::string(expanded ? "- " : "+ ") + name + " ", style.leafColour);
    details(text, underCursor);
    text.Draw();
  }
  if (!expanded) return;
  for (std::size_t i = 0; i < m_Values.size(); ++i) {
    const int componentLine = line + 1 + static_cast<int>(i);
    // Goes on rather than stopping, because components above the visible range may be followed by
    // some within it.
    if (!LineShown(style, componentLine, cursorLine)) continue;
    const bool underCursor = HasCursor() && m_CursorComponent == static_cast<int>(i);
    char index[32];
    std::snprintf(index, sizeof index, "[%i] = ", static_cast<int>(i));
    CLine(font, style, componentLine, depth + 1, cursorLine, underCursor)
        .Add(index, style.leafColour)
        .Add(m_Values[i]->ToText(), style.valueColour)
        .Draw();
  }
}

void TuningControl::DrawHeader(CPanelText &font, const PanelStyle &style) {
  // The highest list line is visibleRange lines above the cursor's, so two more leave one empty
  // line beneath the header.
  const float y = style.position[1] -
                  static_cast<float>(style.visibleRange + 2) * font.LineHeight() * style.scale;
  CLine header(font, style, style.position[0], y);
  header.Add(m_CursorName, style.pathColour);
  if (!m_Filter->Text().empty()) header.Add(" (" + m_Filter->Text() + ")", style.filterColour);
  header.Draw();
}

void TuningControl::Draw(CPanelText &font, const PanelStyle &style) {
  // The root has an empty name, so a row of dashes is shown for it.
  m_Root->Draw(font, style, 0, 0, " --------", m_CursorLine, m_ShowDetails);
}

// The style is read from the tree on each call, so the panel can change its own look. GetValuePtr
// creates what is missing with the default given here, and also brings a hidden parameter back.
TuningControl::PanelStyle TuningControl::ReadPanelStyle(float fontScale) {
  PanelStyle style;
  auto colour = [this](const std::string &name, float out[4]) {
    out[0] = *GetValuePtr(name + ".r", 0);
    out[1] = *GetValuePtr(name + ".g", 0);
    out[2] = *GetValuePtr(name + ".b", 0);
    out[3] = 1;
  };
  colour("Tuning.Colors.ActiveAdd", style.activeAdd);
  colour("Tuning.Colors.Branches", style.branchColour);
  colour("Tuning.Colors.Leaves", style.leafColour);
  colour("Tuning.Colors.Values", style.valueColour);
  colour("Tuning.Colors.Details", style.detailColour);
  colour("Tuning.Colors.BackgroundColor", style.backgroundColour);
  colour("Tuning.Colors.Filter", style.filterColour);
  colour("Tuning.Colors.Path", style.pathColour);
  // The switch is kept as a float; anything above 0.5 counts as on.
  style.backgroundOn = *GetValuePtr(kEnableBackground, 0) > 0.5f;
  style.backgroundMargin[0] = *GetValuePtr("Tuning.BackgroundDispl.x", 0);
  style.backgroundMargin[1] = *GetValuePtr("Tuning.BackgroundDispl.y", 0);
  style.tabShift = *GetValuePtr("Tuning.TabShift", 0);
  style.scale = fontScale * *GetValuePtr("Tuning.FontScale", 1);
  style.position[0] = *GetValuePtr("Tuning.Pos.x", 0);
  style.position[1] = *GetValuePtr("Tuning.Pos.y", 0);
  // The cast drops the fraction: 7.9 gives 7 lines on each side.
  style.visibleRange = static_cast<int>(*GetValuePtr("Tuning.ShowedParametersDispl", 0));
  return style;
}

// ---- Keys ------------------------------------------------------------------------------------------------

void TuningControl::HandleKey(int key) {
  // A missing parameter reads as 0 and is not created by the question.
  auto valueOf = [this](const char *name) { return Exists(name) ? FindOrCreate(name).Value(0).value : 0.0f; };
  // While the panel is off, only X gets past this point, since it is the key that turns the panel
  // on.
  if (valueOf(kEnableDraw) == 0 && key != 'X') return;

  CLeaf *leaf = m_CursorNode && m_CursorNode->IsLeaf() ? static_cast<CLeaf *>(m_CursorNode) : nullptr;
  // True on a plain leaf as well as on a component of a vector, but not on a vector's heading.
  const bool onComponent = leaf && m_CursorComponent >= 0;
  // Needs a leaf, so it is called only where one has been checked. It passes on the first value,
  // even when another component was changed.
  auto notify = [&] { NotifyChanged(m_CursorName, leaf->Value(0).value); };
  // Finds the entry again by name, for when a change of filter has moved it to another line.
  auto stayOnEntry = [&] { SelectPath(SplitName(m_CursorName), m_CursorComponent); };

  // With Ctrl held, keys type into the filter. The minus key gives "_", since a minus can't be
  // part of a filter word.
  if (KeyHeld(VK_CONTROL)) {
    char typed = 0;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) typed = static_cast<char>(key);
    else if (key == VK_OEM_PERIOD) typed = '.';
    else if (key == VK_OEM_MINUS) typed = '_';
    if (typed == 0) return;
    m_Filter->Append(typed);
    m_Filter->ApplyFilter();
    // This keeps the line number, not the entry, as the entry may no longer be shown.
    MoveCursor(0);
    return;
  }

  if (KeyHeld(VK_SHIFT)) {
    if (key != VK_DELETE) return;
    if (onComponent && leaf->Description().isVector) {
      // The last component is never removed, so notify can still read Value(0).
      if (leaf->ValueCount() >= 2) leaf->RemoveValue(static_cast<std::size_t>(m_CursorComponent));
      leaf->Description().hidden = false;
      notify();
    } else if (m_CursorNode) {
      // On a branch, a plain leaf or a vector's heading, Shift+Delete hides the entry instead of
      // removing a value.
      m_CursorNode->Hide();
    }
    MoveCursor(0);
    return;
  }

  auto typeCharacter = [&](char c) {
    if (!onComponent) return;
    leaf->Description().hidden = false;
    // Typed characters only collect in editText; the value is left alone until Enter calls
    // ApplyText.
    leaf->Value(static_cast<std::size_t>(m_CursorComponent)).editText += c;
  };

  if (key >= '0' && key <= '9') {
    typeCharacter(static_cast<char>(key));
    return;
  }
  switch (key) {
  case 'A':
    MoveCursor(+1);
    break;
  case 'Q':
    MoveCursor(-1);
    break;
  case VK_TAB:
    // leaf is read only after IsLeaf has held, so it is not null there. Plain leaves and single
    // components have nothing to open.
    if (m_CursorNode && (!m_CursorNode->IsLeaf() || (leaf->Description().isVector && m_CursorComponent == -1))) {
      m_CursorNode->SetExpanded(!m_CursorNode->IsExpanded());
    }
    // Closing an entry may leave the cursor beyond the end of the list.
    MoveCursor(0);
    break;
  case VK_BACK:
    if (!m_Filter->Text().empty()) {
      m_Filter->RemoveLast();
      m_Filter->ApplyFilter();
    }
    stayOnEntry();
    break;
  case VK_DELETE:
    // Delete drops the whole filter, while Backspace takes off its last character.
    m_Filter->SetText(std::string());
    m_Filter->ApplyFilter();
    stayOnEntry();
    break;
  case VK_OEM_MINUS:
  case VK_SUBTRACT:
    typeCharacter('-');
    break;
  case VK_OEM_PERIOD:
    typeCharacter('.');
    break;
  case VK_RETURN:
    if (!onComponent) break;
    leaf->Description().hidden = false;
    leaf->Value(static_cast<std::size_t>(m_CursorComponent)).ApplyText();
    notify();
    break;
  case 'W':
  case 'S':
    if (!onComponent) break;
    leaf->Step(static_cast<std::size_t>(m_CursorComponent), key == 'W' ? +1 : -1);
    leaf->Description().hidden = false;
    notify();
    break;
  case 'N':
    if (!onComponent) break;
    {
      CValue &value = leaf->Value(static_cast<std::size_t>(m_CursorComponent));
      // The mode can be turned on only if there are candidates, but it can be turned off in any
      // case.
      value.candidateMode = !value.candidateMode && !leaf->Description().candidates.empty();
    }
    leaf->Description().hidden = false;
    notify();
    break;
  case 'E':
  case 'D':
    if (!leaf) break;
    {
      ParameterDescription &d = leaf->Description();
      // E makes the step ten times larger and D ten times smaller. This needs only a leaf, so it
      // works on a vector's heading too.
      d.stepExponent += key == 'E' ? 1 : -1;
      if (d.type == ValueType::Int) {
        // An exponent of at least 0 keeps the step of an Int at 1 or more.
        d.stepExponent = std::max(d.stepExponent, 0);
        d.precision = std::max(d.precision, 0);
      } else if (d.type == ValueType::Bool) {
        d.stepExponent = 0;
        d.precision = 0;
      }
    }
    break;
  case 'I':
    m_ShowDetails = !m_ShowDetails;
    break;
  case 'Z': {
    CValue &value = FindOrCreate(kEnableBackground).Value(0);
    // Zero becomes 1, and any other value becomes 0.
    value.Set(value.value == 0 ? 1.0f : 0.0f);
    break;
  }
  case 'X': {
    CValue &value = FindOrCreate(kEnableDraw).Value(0);
    value.Set(value.value == 0 ? 1.0f : 0.0f);
    NotifyChanged(kEnableDraw, value.value);
    break;
  }
  case VK_ADD:
    if (!leaf || !leaf->Description().isVector || !leaf->IsExpanded()) break;
    // From the heading the new value goes to the front; from component 2 it goes in as component
    // 3.
    leaf->InsertValue(m_CursorComponent < 0 ? 0 : static_cast<std::size_t>(m_CursorComponent) + 1, 0.0f);
    leaf->Description().hidden = false;
    notify();
    break;
  case VK_F5:
  case VK_F6:
    ExpandAll(key == VK_F5);
    // Opening or closing everything renumbers the lines, so the cursor returns to the root.
    m_CursorLine = 0;
    MoveCursor(0);
    break;
  default:
    break;
  }
}
