// GCC 12 reports a false maybe-uninitialized inside std::function when it inlines the regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

#include "Engine/Tuning/TuningControl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "Engine/Tuning/Node.h"
#include "Engine/Tuning/StructLoader.h"
#include "Engine/Tuning/VisibleFilter.h"

namespace {

// Calls f on every part of a dotted name; an empty part is a name of its own.
template <typename F> void ForEachPart(std::string_view name, F &&f) {
  // "A..b" gives "A", "" and "b", and an empty name gives one empty part. So f is called at least
  // once, and exactly one call has true as its second argument.
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    if (dot == std::string_view::npos) {
      f(name.substr(start), true);
      return;
    }
    f(name.substr(start, dot - start), false);
    start = dot + 1;
  }
}

// The replacement text of a redirect: "&" is the whole match, "\N" group N, "\x" the character x.
std::string FormatReplacement(const std::smatch &match, const std::string &replacement) {
  std::string out;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c == '&') {
      out += match.str(0);
    } else if (c == '\\' && i + 1 < replacement.size()) {
      // With the pattern "Old\.(.*)" and the replacement "New.\1", "Old.Speed" becomes
      // "New.Speed". A backslash at the very end has no character after it and is copied as it is.
      const char next = replacement[++i];
      if (next >= '0' && next <= '9') {
        const std::size_t group = static_cast<std::size_t>(next - '0');
        // A group number the pattern doesn't have adds nothing.
        if (group < match.size()) {
          out += match.str(group);
        }
      } else {
        out += next;
      }
    } else {
      out += c;
    }
  }
  return out;
}

// Kept compiled, because each AddRedirect runs the whole list again, in the order the rules were
// added.
struct RedirectRule {
  std::regex pattern;
  std::string replacement;
};

} // namespace

// One handler with its parameters. Each of its names has a map entry sharing this object, and the
// size of names is the handler's number of arguments.
struct TuningControl::Binding {
  std::function<void(const float *)> call;
  std::vector<std::string> names;
  // The parameters' leaves, found once: leaves never move.
  std::vector<CLeaf *> leaves;
};

// byArity[n - 1] holds the handlers of n parameters under each of their names, so a change to one
// name finds every handler that takes it.
struct TuningControl::Bindings {
  static constexpr std::size_t MAX_ARITY = 5;
  using Map = std::multimap<std::string, std::shared_ptr<Binding>, std::less<>>;

  Map byArity[MAX_ARITY];
  std::vector<RedirectRule> redirectRules;
};

// The loader and the filter are built from *m_Root, so m_Root must be declared before them in the
// class: members are initialised in the order of their declaration.
TuningControl::TuningControl()
    : m_Root(std::make_unique<CBranch>(std::string(), true)), m_Loader(std::make_unique<CStructLoader>(*m_Root)),
      m_Filter(std::make_unique<CVisibleFilter>(*m_Root)), m_Bindings(std::make_unique<Bindings>()) {}

TuningControl::~TuningControl() = default;

// "Car.Body.Mass" gets the branches Car and Body and the leaf Mass, each made if it is not there.
// Nothing is marked as used; Use does that.
TuningControl::CLeaf &TuningControl::FindOrCreate(std::string_view name) {
  CBranch *branch = m_Root.get();
  CLeaf *leaf = nullptr;
  ForEachPart(name, [&](std::string_view part, bool last) {
    if (last) {
      leaf = &branch->GetOrCreateLeaf(part);
    } else {
      branch = &branch->GetOrCreateBranch(part);
    }
  });
  return *leaf;
}

TuningControl::CLeaf *TuningControl::FindLeaf(std::string_view name) const {
  const CBranch *branch = m_Root.get();
  const CLeaf *leaf = nullptr;
  ForEachPart(name, [&](std::string_view part, bool last) {
    // A missing branch ends the search, and the parts that remain are passed over. Unlike
    // FindOrCreate, this adds nothing to the tree.
    if (branch == nullptr) {
      return;
    }
    if (last) {
      leaf = branch->FindLeaf(part);
    } else {
      branch = branch->FindBranch(part);
    }
  });
  return const_cast<CLeaf *>(leaf);
}

// Asking for a parameter through here brings a hidden one back and marks its first value as used.
TuningControl::CValue &TuningControl::Use(std::string_view name) {
  CLeaf &leaf = FindOrCreate(name);
  leaf.Description().hidden = false;
  CValue &first = leaf.Value(0);
  first.used = true;
  return first;
}

bool TuningControl::Exists(std::string_view name) const { return FindLeaf(name) != nullptr; }

float *TuningControl::GetValuePtr(std::string_view name, float defaultValue) {
  // The default goes only into a parameter that doesn't exist yet; a value already in the tree
  // wins over it.
  if (!Exists(name)) {
    FindOrCreate(name).Value(0).value = defaultValue;
  }
  return &Use(name).value;
}

// ---- Bindings --------------------------------------------------------------------------------------------

void TuningControl::AddBinding(std::vector<std::string> names, std::function<void(const float *)> call) {
  auto binding = std::make_shared<Binding>();
  binding->call = std::move(call);
  binding->names = std::move(names);
  const std::size_t arity = binding->names.size();
  // The Bind overloads pass one to five names. An empty list would make the index wrap around.
  Bindings::Map &map = m_Bindings->byArity[arity - 1];
  for (const std::string &name : binding->names) {
    map.emplace(name, binding);
  }
  binding->leaves.resize(arity);
  float values[Bindings::MAX_ARITY] = {};
  // The test comes before the decrement, so the unsigned counter runs from arity - 1 down to 0 and
  // then stops.
  for (std::size_t i = arity; i-- > 0;) {
    binding->leaves[i] = &FindOrCreate(binding->names[i]);
    values[i] = Use(binding->names[i]).value;
  }
  // The handler is called at once with the current values, so it needn't wait for the first
  // change.
  binding->call(values);
}

namespace {
template <typename Function> void RequireHandler(const Function &handler) {
  // Checked before anything is registered. The lambda that wraps the handler is never empty
  // itself, so an empty handler would otherwise show only when AddBinding calls it.
  if (!handler) {
    throw std::bad_function_call();
  }
}
} // namespace

void TuningControl::Bind(const std::string &name, std::function<void(float)> handler) {
  RequireHandler(handler);
  // Each overload wraps its handler to take an array, so that one Binding type serves every number
  // of arguments.
  AddBinding({name}, [h = std::move(handler)](const float *v) { h(v[0]); });
}

void TuningControl::Bind(const std::string &name1, const std::string &name2, std::function<void(float, float)> handler) {
  RequireHandler(handler);
  AddBinding({name1, name2}, [h = std::move(handler)](const float *v) { h(v[0], v[1]); });
}

void TuningControl::Bind(const std::string &name1, const std::string &name2, const std::string &name3,
                         std::function<void(float, float, float)> handler) {
  RequireHandler(handler);
  AddBinding({name1, name2, name3}, [h = std::move(handler)](const float *v) { h(v[0], v[1], v[2]); });
}

void TuningControl::Bind(const std::string &name1, const std::string &name2, const std::string &name3,
                         const std::string &name4, std::function<void(float, float, float, float)> handler) {
  RequireHandler(handler);
  AddBinding({name1, name2, name3, name4}, [h = std::move(handler)](const float *v) { h(v[0], v[1], v[2], v[3]); });
}

void TuningControl::Bind(const std::string &name1, const std::string &name2, const std::string &name3,
                         const std::string &name4, const std::string &name5,
                         std::function<void(float, float, float, float, float)> handler) {
  RequireHandler(handler);
  AddBinding({name1, name2, name3, name4, name5},
             [h = std::move(handler)](const float *v) { h(v[0], v[1], v[2], v[3], v[4]); });
}

namespace {
// The current first value of a bound parameter, which counts as asked for again.
float CurrentValue(TuningControl::CLeaf &leaf) {
  leaf.Description().hidden = false;
  TuningControl::CValue &first = leaf.Value(0);
  first.used = true;
  return first.value;
}
} // namespace

void TuningControl::NotifyName(const std::string &name, const float *firstArgument) {
  // Handlers may bind or unbind while they run: call from a snapshot.
  std::vector<std::shared_ptr<Binding>> calls;
  // Handlers of one parameter come first, then those of two, and so on; under the same name they
  // run in the order they were added. With the snapshot, a handler removed by an earlier one still
  // gets this call, and one just added does not.
  for (std::size_t arity = 0; arity < Bindings::MAX_ARITY; ++arity) {
    const auto range = m_Bindings->byArity[arity].equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
      calls.push_back(it->second);
    }
  }
  for (const std::shared_ptr<Binding> &binding : calls) {
    float values[Bindings::MAX_ARITY] = {};
    // The given value stands in only for a handler of a single parameter. A handler bound to
    // "Pos.x" and "Pos.y" reads both leaves, whichever of them changed.
    if (binding->names.size() == 1 && firstArgument != nullptr) {
      values[0] = *firstArgument;
    } else {
      for (std::size_t i = 0; i < binding->names.size(); ++i) {
        values[i] = CurrentValue(*binding->leaves[i]);
      }
    }
    binding->call(values);
  }
}

void TuningControl::NotifyChanged(const std::string &name, float value) {
  // The change handler hears of the change before the bound handlers do.
  if (m_ChangeHandler != nullptr) {
    m_ChangeHandler->OnTuningChanged(name, &value);
  }
  NotifyName(name, &value);
}

// Without a given value, the handlers get what the leaves hold now.
void TuningControl::Notify(const std::string &name) { NotifyName(name, nullptr); }

void TuningControl::NotifyAll() {
  std::vector<std::shared_ptr<Binding>> calls;
  for (const Bindings::Map &map : m_Bindings->byArity) {
    // There is one call for each map entry, so a handler bound to three names is called three
    // times.
    for (const auto &entry : map) {
      calls.push_back(entry.second);
    }
  }
  for (const std::shared_ptr<Binding> &binding : calls) {
    float values[Bindings::MAX_ARITY] = {};
    for (std::size_t i = 0; i < binding->names.size(); ++i) {
      values[i] = CurrentValue(*binding->leaves[i]);
    }
    binding->call(values);
  }
}

void TuningControl::AddRedirect(const std::string &pattern, const std::string &replacement) {
  // A pattern that doesn't compile throws here, before any rule or binding has changed.
  m_Bindings->redirectRules.push_back(RedirectRule{std::regex(pattern, std::regex::ECMAScript), replacement});

  Bindings::Map &singles = m_Bindings->byArity[0];
  // The names are collected first, because the loop below erases and adds entries in the same map.
  // upper_bound jumps to the next different name, so each is listed once. Only handlers of one
  // parameter are redirected.
  std::vector<std::string> oldNames;
  for (auto it = singles.begin(); it != singles.end(); it = singles.upper_bound(it->first)) {
    oldNames.push_back(it->first);
  }
  std::vector<std::string> newNames;
  for (const std::string &oldName : oldNames) {
    std::string newName = oldName;
    for (const RedirectRule &rule : m_Bindings->redirectRules) {
      std::smatch match;
      if (std::regex_match(oldName, match, rule.pattern)) {
        newName = FormatReplacement(match, rule.replacement);
        // The first rule that matches the whole name decides, so an older rule goes before the one
        // just added.
        break;
      }
    }
    // A rule that gives the same name moves nothing; hiding the name would hide a parameter in use.
    if (newName == oldName) {
      continue;
    }
    const auto range = singles.equal_range(oldName);
    // Erasing the entries ends the use of range, so the bindings are copied out before it.
    std::vector<std::shared_ptr<Binding>> moved;
    for (auto entry = range.first; entry != range.second; ++entry) {
      moved.push_back(entry->second);
    }
    singles.erase(range.first, range.second);
    CLeaf &newLeaf = FindOrCreate(newName);
    for (const std::shared_ptr<Binding> &binding : moved) {
      // The name, the leaf and the map key have to change together; otherwise the handler would be
      // found under the new name but read the old leaf.
      binding->names[0] = newName;
      binding->leaves[0] = &newLeaf;
      singles.emplace(newName, binding);
    }
    FindOrCreate(oldName).Hide();
    if (std::find(newNames.begin(), newNames.end(), newName) == newNames.end()) {
      newNames.push_back(newName);
    }
  }
  // Handlers run only after all the moves, since they may bind or unbind and so change the map.
  // Each new name is listed once, however many old names lead to it.
  for (const std::string &name : newNames) {
    Use(name);
    Notify(name);
  }
}

// The pattern must match a whole name. A handler of several parameters loses only the entries that
// match and is still called for its other names. The leaves stay in the tree.
void TuningControl::RemoveBindings(const std::string &pattern) {
  const std::regex expression(pattern, std::regex::ECMAScript);
  for (Bindings::Map &map : m_Bindings->byArity) {
    for (auto it = map.begin(); it != map.end();) {
      if (std::regex_match(it->first, expression)) {
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  }
}

bool TuningControl::AnyValueChanged() const {
  constexpr float EPSILON = 1.1920929e-7f;
  // A struct with a static method, because the walk has to call itself.
  struct Walker {
    static bool Changed(const CBranch &branch) {
      for (const CBranch &sub : branch.Branches()) {
        if (Changed(sub)) {
          return true;
        }
      }
      for (const CLeaf &leaf : branch.Leaves()) {
        // Leaves the filter hides are left out, so the answer depends on the filter in force.
        if (!leaf.IsFilterVisible()) {
          continue;
        }
        for (std::size_t i = 0; i < leaf.ValueCount(); ++i) {
          const CValue &v = leaf.Value(i);
          // The tolerance is absolute: a difference of up to about 1.2e-7 counts as no change,
          // whatever the size of the value.
          if (std::fabs(v.value - v.loadedValue) > EPSILON) {
            return true;
          }
        }
      }
      return false;
    }
  };
  return Walker::Changed(*m_Root);
}
