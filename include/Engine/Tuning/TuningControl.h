// The tuning tree: every adjustable number of the program, addressed by a dotted name, and its values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TuningControl {
public:
  enum class ValueType : std::int32_t { Float = 0, Int = 1, Bool = 2 };

  struct Candidate;
  struct ParameterDescription;
  class CValue;
  class CNode;
  class CBranch;
  class CLeaf;
  class CStructLoader;
  class CVisibleFilter;
  struct PanelStyle;
  class CPanelText;

  // Told about every change made on the tuning panel, before the bindings run.
  class CChangeHandler {
  public:
    virtual bool OnTuningChanged(const std::string &name, float *value) = 0;
    virtual ~CChangeHandler() = default;
  };

  // The resource that holds the program's built-in tuning file.
  static constexpr std::uint16_t BUILT_IN_RESOURCE_ID = 108;
  static constexpr const char *RESOURCE_TYPE = "CONTROLFILE";

  TuningControl();
  TuningControl(const TuningControl &) = delete;
  TuningControl &operator=(const TuningControl &) = delete;
  virtual ~TuningControl();

  CBranch &Root() { return *m_Root; }
  const CBranch &Root() const { return *m_Root; }
  CStructLoader &Loader() { return *m_Loader; }
  CVisibleFilter &Filter() { return *m_Filter; }

  // Lookups never fail: missing branches and the leaf are created (one value 0, not marked used).
  CLeaf &FindOrCreate(std::string_view name);
  // FindOrCreate, then the parameter counts as in use: not hidden, first value used.
  CValue &Use(std::string_view name);
  // True when the whole path names an existing parameter; creates nothing.
  bool Exists(std::string_view name) const;
  // The live value of the parameter; a parameter the tree lacks gets defaultValue. The address stays valid
  // for the life of the tree.
  float *GetValuePtr(std::string_view name, float defaultValue);

  // Calls the handler at once with the current values, in name order, and again on every change of any of
  // them. An empty handler throws std::bad_function_call and registers nothing.
  void Bind(const std::string &name, std::function<void(float)> handler);
  void Bind(const std::string &name1, const std::string &name2, std::function<void(float, float)> handler);
  void Bind(const std::string &name1, const std::string &name2, const std::string &name3,
            std::function<void(float, float, float)> handler);
  void Bind(const std::string &name1, const std::string &name2, const std::string &name3,
            const std::string &name4, std::function<void(float, float, float, float)> handler);
  void Bind(const std::string &name1, const std::string &name2, const std::string &name3,
            const std::string &name4, const std::string &name5,
            std::function<void(float, float, float, float, float)> handler);

  // A change made on the panel: the change handler first, then every binding of the name.
  void NotifyChanged(const std::string &name, float value);
  // Every binding of the name with the current values; the change handler is not told.
  void Notify(const std::string &name);
  // Every stored binding entry once (an n-parameter binding n times) with the current values.
  void NotifyAll();

  // Moves the one-parameter bindings whose name the pattern matches as a whole to the name that the
  // replacement gives ("&" the whole match, "\N" group N, "\x" the character x).
  void AddRedirect(const std::string &pattern, const std::string &replacement);
  // Removes every binding entry whose name the pattern matches as a whole.
  void RemoveBindings(const std::string &pattern);

  // True when a filter-visible parameter differs from its loaded value.
  bool AnyValueChanged() const;
  void SetChangeHandler(CChangeHandler *handler) { m_ChangeHandler = handler; }
  CChangeHandler *GetChangeHandler() const { return m_ChangeHandler; }

  // Loading. Each returns true when every line handed to the line parser was accepted; all end with
  // FinishLoad, so what was read before a bad line stays. Lines of any length are read whole; CR LF, CR
  // and LF end them; messages name the file or resource and the line.
  bool LoadFromResource();
  bool LoadResourceById(std::uint16_t id, int mode);
  bool LoadFileOrResource(const std::string &path, std::uint16_t id, int mode);
  bool LoadFileReportingLines(const std::string &path, int mode);
  bool LoadStringsFile(const std::string &name, int mode);
  // The closing step of every load: the root is expanded; the remembered cursor path is kept.
  void FinishLoad();

  // The whole tree as tuning-file text (CR LF line ends), as Save writes it.
  std::string ToText() const;
  // Writes the tree to fileName through fileName + ".tmp", keeping five backups (".bak1" the newest).
  // False when the new file could not be written completely; the file under the name is then untouched.
  bool Save(const std::string &fileName);

  // The on-screen panel.
  // Moves the cursor by delta lines, limited to the list, and takes the entry on that line.
  void MoveCursor(int delta);
  // Opens the branches on the way to the entry and puts the cursor on it.
  void SelectPath(const std::vector<std::string> &parts, int component);
  // Sets the expanded flag of every branch but the root, and of every parameter.
  void ExpandAll(bool expanded);
  // One key press (a virtual-key code); Ctrl and Shift are read from the key state.
  void HandleKey(int virtualKey);
  // The cursor's name and the filter above the list.
  void DrawHeader(CPanelText &font, const PanelStyle &style);
  // The whole list, from the root.
  void Draw(CPanelText &font, const PanelStyle &style);
  // The style from the "Tuning." parameters; scale is the application's font scale.
  PanelStyle ReadPanelStyle(float fontScale);

  // Panel state.
  CNode *CursorNode() const { return m_CursorNode; }
  const std::string &CursorName() const { return m_CursorName; }
  void SetCursorName(const std::string &name) { m_CursorName = name; }
  int CursorComponent() const { return m_CursorComponent; }
  int CursorLine() const { return m_CursorLine; }
  bool ShowDetails() const { return m_ShowDetails; }

private:
  struct Binding;
  struct Bindings;

  // Hands the lines of text to the line parser, messages naming source. After a refused line the rest is
  // left unparsed, unless readOnAfterBad, when each refused line is logged and the next one read.
  bool ParseText(std::string_view text, const std::string &source, int mode, bool readOnAfterBad);
  void AddBinding(std::vector<std::string> names, std::function<void(const float *)> call);
  // Calls the bindings of every arity stored under name; a one-parameter handler gets *firstArgument when
  // it is given, every other the current values.
  void NotifyName(const std::string &name, const float *firstArgument);
  CLeaf *FindLeaf(std::string_view name) const;

  std::unique_ptr<CBranch> m_Root;
  std::unique_ptr<CStructLoader> m_Loader;
  std::unique_ptr<CVisibleFilter> m_Filter;
  CChangeHandler *m_ChangeHandler = nullptr;

  CNode *m_CursorNode = nullptr;
  int m_CursorComponent = -1;
  std::string m_CursorName;
  int m_CursorLine = 0;
  bool m_ShowDetails = true;

  // The bindings of every arity and the redirect rules.
  std::unique_ptr<Bindings> m_Bindings;
};

// A named value of a parameter, such as D3DFOG_LINEAR = 3.
struct TuningControl::Candidate {
  std::string name;
  float value = 0.0f;

  bool operator==(const Candidate &) const = default;
};

struct TuningControl::ParameterDescription {
  // Precision that means "none was given".
  static constexpr std::int32_t NO_PRECISION = -5;

  std::int32_t stepExponent = 0;             // the panel step is 10 to this power
  std::int32_t precision = NO_PRECISION;     // candidates match within 0.5 * 10^precision
  float max = 0.0f;
  bool hasMax = false;
  float min = 0.0f;
  bool hasMin = false;
  std::vector<Candidate> candidates;
  ValueType type = ValueType::Float;
  bool isVector = false;
  bool hidden = false;                       // written with "#": not in use

  bool operator==(const ParameterDescription &) const = default;
};

class TuningControl::CValue {
public:
  // Bool values above this magnitude count as true.
  static constexpr float BOOL_EPSILON = 1e-10f;

  // A value without a description behaves as a plain float.
  explicit CValue(const ParameterDescription *description = nullptr, float initial = 0.0f)
      : loadedValue(initial), value(initial), description(description) {}

  // Stores x limited to the range (the maximum wins over a larger minimum); Bool becomes 0 or 1.
  void Set(float x);
  // Index of the first named value within the precision of the value; -1 when none matches.
  int CandidateIndex() const;
  // The text the panel shows: the typed text, the candidate's name, or the value by its type.
  std::string ToText() const;
  // Applies a real number at the start of the typed text; false when nothing was typed or the text was
  // not exactly one number. The typed text and candidate mode are cleared either way.
  bool ApplyText();

  const ParameterDescription &Description() const;

  float loadedValue = 0.0f;
  float value = 0.0f;
  bool used = false;
  const ParameterDescription *description = nullptr;
  bool candidateMode = false;
  std::string editText;
};

// The rest of the tree; each of these needs the types above.
#include "Engine/Tuning/Node.h"
#include "Engine/Tuning/StructLoader.h"
#include "Engine/Tuning/VisibleFilter.h"
#include "Engine/Tuning/TuningPanel.h"
