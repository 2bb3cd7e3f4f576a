#include "Engine/Utils/SettingsTree.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "Engine/Utils/Log.h"
#include "Engine/Utils/RegistryHelpers.h"

// ---------------------------------------------------------------------------------------------------------------
// Nodes

SettingsNode::SettingsNode(int value) : intValue(value), kind(KIND_INT) {}
SettingsNode::SettingsNode(float value) : floatValue(value), kind(KIND_FLOAT) {}
SettingsNode::SettingsNode(double value) : floatValue(static_cast<float>(value)), kind(KIND_FLOAT) {}
SettingsNode::SettingsNode(std::string value) : text(std::move(value)), kind(KIND_TEXT) {}
SettingsNode::SettingsNode(const char *value) : text(value != nullptr ? value : ""), kind(KIND_TEXT) {}
SettingsNode::SettingsNode(SettingsTree *tree) : subtree(tree), kind(KIND_SUBTREE) {}

SettingsNode::SettingsNode(const SettingsNode &other)
    : subtree(other.subtree ? std::make_unique<SettingsTree>(*other.subtree) : nullptr),
      floatValue(other.floatValue),
      intValue(other.intValue),
      text(other.text),
      kind(other.kind) {}

SettingsNode::SettingsNode(SettingsNode &&other) noexcept = default;

SettingsNode &SettingsNode::operator=(const SettingsNode &other) {
  if (this != &other) *this = SettingsNode(other);
  return *this;
}

SettingsNode &SettingsNode::operator=(SettingsNode &&other) noexcept {
  if (this == &other) return *this;
  // The old subtree may hold `other` itself (a node assigned from its own child): keep it alive until the move.
  std::unique_ptr<SettingsTree> old = std::move(subtree);
  subtree = std::move(other.subtree);
  floatValue = other.floatValue;
  intValue = other.intValue;
  text = std::move(other.text);
  kind = other.kind;
  return *this;
}

SettingsNode::~SettingsNode() = default;

// ---------------------------------------------------------------------------------------------------------------
// Paths

namespace {

// Cuts the path at its first "/": the name looked up at this level and the rest below it.
void SplitPath(const std::string &path, std::string &first, std::string &rest) {
  const std::size_t slash = path.find('/');
  if (slash == std::string::npos) {
    first = path;
    rest.clear();
  } else {
    first = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
}

REGSAM ViewFlag(bool use64BitView) { return use64BitView ? KEY_WOW64_64KEY : 0; }

}  // namespace

SettingsTree::SettingsTree() : use64BitView(IsWow64()) {}

SettingsTree::SettingsTree(const SettingsTree &other) = default;

SettingsTree &SettingsTree::operator=(const SettingsTree &other) {
  if (this != &other) {
    // Copied first, so that assigning a tree from one of its own subtrees works.
    std::map<std::string, SettingsNode> copy = other.nodes;
    nodes = std::move(copy);
    use64BitView = other.use64BitView;
  }
  return *this;
}

SettingsTree::~SettingsTree() = default;

SettingsNode &SettingsTree::GetNode(const std::string &path) {
  std::string first;
  std::string rest;
  SplitPath(path, first, rest);
  auto found = nodes.find(first);
  if (found == nodes.end()) {
    if (rest.empty()) return nodes[first];
    SettingsNode &branch = nodes[first];
    branch = SettingsNode(new SettingsTree());
    return branch.subtree->GetNode(rest);
  }
  if (rest.empty()) return found->second;
  if (found->second.kind != SettingsNode::KIND_SUBTREE || !found->second.subtree) throw SettingsNode::KeyNotFound();
  return found->second.subtree->GetNode(rest);
}

SettingsNode &SettingsTree::GetNodeOr(const std::string &name, const std::string &fallback) {
  SettingsNode &node = GetNode(name);
  if (node.kind != SettingsNode::KIND_EMPTY) return node;
  return GetNode(fallback);
}

const SettingsNode *SettingsTree::Find(const std::string &path) const {
  std::string first;
  std::string rest;
  SplitPath(path, first, rest);
  auto found = nodes.find(first);
  if (found == nodes.end()) return nullptr;
  if (rest.empty()) return &found->second;
  if (found->second.kind != SettingsNode::KIND_SUBTREE || !found->second.subtree) return nullptr;
  return found->second.subtree->Find(rest);
}

bool SettingsTree::FindNode(const std::string &path) const { return FindNode(path, SettingsNode::KIND_SUBTREE); }

bool SettingsTree::FindNode(const std::string &path, std::uint32_t kind) const {
  const SettingsNode *node = Find(path);
  return node != nullptr && node->kind == kind;
}

// ---------------------------------------------------------------------------------------------------------------
// Registry form

namespace {

std::string FormatForRegistry(const SettingsNode &node) {
  char number[64];
  switch (node.kind) {
    case SettingsNode::KIND_FLOAT:
      std::snprintf(number, sizeof number, "%u: %f", node.kind, static_cast<double>(node.floatValue));
      return number;
    case SettingsNode::KIND_INT:
      std::snprintf(number, sizeof number, "%u: %i", node.kind, node.intValue);
      return number;
    default:
      return std::to_string(node.kind) + ": " + node.text;
  }
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// As "%u: %[^\t]" splits the data behind a known prefix: white space skipped, then the text up to the next tab.
std::string ValueText(const std::string &data) {
  std::size_t start = 3;
  while (start < data.size() && IsSpace(data[start])) ++start;
  const std::size_t tab = data.find('\t', start);
  return data.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
}

// "%i": decimal, hexadecimal after "0x", octal after a leading "0"; what does not scan reads as 0, what does not
// fit is clamped.
std::int32_t ScanInteger(const std::string &text) {
  errno = 0;
  char *end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (end == text.c_str()) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

float ScanFloat(const std::string &text) {
  char *end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  return end == text.c_str() ? 0.0f : value;
}

// A registry value's data as the setting it stores, or an empty node when it is not one.
SettingsNode ParseRegistryData(const std::string &data) {
  if (data.size() < 3 || data[1] != ':' || data[2] != ' ') return SettingsNode();
  const std::string value = ValueText(data);
  switch (data[0]) {
    case '1':
      return SettingsNode(ScanFloat(value));
    case '2':
      return SettingsNode(static_cast<int>(ScanInteger(value)));
    case '3':
      return SettingsNode(value);
    default:
      return SettingsNode();
  }
}

}  // namespace

bool SettingsTree::SaveToRegistry(HKEY root, const std::string &subKey) const {
  HKEY key = nullptr;
  char emptyClass[] = "";
  // Subtrees are subkeys made through this key, so it is opened to make them as well as to set values.
  if (RegCreateKeyExA(root, subKey.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ViewFlag(use64BitView), nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  for (const auto &[name, node] : nodes) {
    if (node.kind == SettingsNode::KIND_SUBTREE) {
      if (node.subtree && !node.subtree->SaveToRegistry(key, name)) {
        RegCloseKey(key);
        return false;
      }
      continue;
    }
    if (node.kind < SettingsNode::KIND_FLOAT || node.kind > SettingsNode::KIND_TEXT) continue;
    if (node.kind == SettingsNode::KIND_TEXT && node.text.empty()) continue;
    const std::string text = FormatForRegistry(node);
    if (RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS) {
      RegCloseKey(key);
      return false;
    }
  }
  RegFlushKey(key);
  RegCloseKey(key);
  return true;
}

bool SettingsTree::LoadFromRegistry(HKEY root, const std::string &subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ | ViewFlag(use64BitView), &key) != ERROR_SUCCESS) return false;
  DWORD valueCount = 0;
  DWORD longestName = 0;
  DWORD longestData = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, &longestName,
                       &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return false;
  }

  // Subkeys first: each one a subtree, replacing a value of the same name.
  std::vector<char> name(std::max<DWORD>(2048, longestName + 1));
  for (DWORD index = 0;; ++index) {
    if (RegEnumKeyA(key, index, name.data(), static_cast<DWORD>(name.size())) != ERROR_SUCCESS) break;
    const std::string child(name.data());
    SettingsNode &node = nodes[child];
    if (node.kind != SettingsNode::KIND_SUBTREE || !node.subtree) node = SettingsNode(new SettingsTree());
    if (!node.subtree->LoadFromRegistry(key, child)) {
      RegCloseKey(key);
      return false;
    }
  }

  // Then the values. Data of any length are read whole, so a long text that was saved also loads.
  std::vector<char> data(std::max<DWORD>(2048, longestData + 1));
  for (DWORD index = 0; index < valueCount; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size() - 1);
    DWORD type = 0;
    LONG status = RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type,
                                reinterpret_cast<LPBYTE>(data.data()), &dataSize);
    if (status == ERROR_MORE_DATA) {
      // Grown since the count was taken: once more with room for it.
      name.resize(std::max<std::size_t>(name.size(), 32768));
      data.resize(std::max<std::size_t>(data.size(), dataSize + 1));
      nameLength = static_cast<DWORD>(name.size());
      dataSize = static_cast<DWORD>(data.size() - 1);
      status = RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type,
                             reinterpret_cast<LPBYTE>(data.data()), &dataSize);
    }
    if (status != ERROR_SUCCESS) continue;
    const std::string valueName(name.data(), nameLength);
    const std::string text(data.data(), strnlen(data.data(), dataSize));
    SettingsNode value = ParseRegistryData(text);
    if (value.kind == SettingsNode::KIND_EMPTY) continue;
    try {
      GetNode(valueName) = std::move(value);
    } catch (const SettingsNode::KeyNotFound &) {
      CLog::Print("Warning: settings value \"%s\" of \"%s\" skipped: a part of its name is a value, not a key\n",
                  valueName.c_str(), subKey.c_str());
    }
  }
  RegCloseKey(key);
  return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Text form

void SettingsTree::SaveToStream(std::string &out, const std::string &prefix) const {
  for (const auto &[name, node] : nodes) {
    const std::string path = prefix + name;
    if (node.kind == SettingsNode::KIND_SUBTREE) {
      if (node.subtree) node.subtree->SaveToStream(out, path + "/");
      continue;
    }
    if (node.kind > SettingsNode::KIND_EMPTY) continue;
    out += path + "\r\n" + std::to_string(node.kind) + "\r\n";
    if (node.kind == SettingsNode::KIND_FLOAT) {
      std::ostringstream number;
      number << node.floatValue;
      out += number.str() + "\r\n";
    } else if (node.kind == SettingsNode::KIND_INT) {
      out += std::to_string(node.intValue) + "\r\n";
    } else if (node.kind == SettingsNode::KIND_TEXT) {
      out += node.text + "\r\n";
    }
  }
}

void SettingsTree::SaveToFile(const std::string &path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return;
  std::string text;
  SaveToStream(text, "");
  file << text;
  file.flush();
}

namespace {

// One line of the text form, without its CR LF or LF; false at the end of the file.
bool ReadLine(std::istream &in, std::string &line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A number that fills its line but for white space around it.
template <class T, class Scan>
bool ScanWhole(const std::string &line, T &value, Scan scan) {
  const char *begin = line.c_str();
  char *end = nullptr;
  errno = 0;
  value = scan(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  while (*end != '\0' && IsSpace(*end)) ++end;
  return *end == '\0';
}

}  // namespace

bool SettingsTree::LoadFromFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  unsigned lineNumber = 0;
  std::string nodePath;
  std::string line;
  while (ReadLine(file, nodePath)) {
    const unsigned recordLine = ++lineNumber;
    if (!ReadLine(file, line)) break;
    ++lineNumber;
    unsigned long kind = 0;
    if (!ScanWhole(line, kind, [](const char *s, char **e) { return std::strtoul(s, e, 10); }) ||
        kind < SettingsNode::KIND_FLOAT || kind > SettingsNode::KIND_EMPTY) {
      CLog::Print("Settings file %s, line %u: \"%s\" is not the kind of a value; reading ends\n", path.c_str(),
                  lineNumber, line.c_str());
      break;
    }
    SettingsNode value;
    if (kind != SettingsNode::KIND_EMPTY) {
      if (!ReadLine(file, line)) break;
      ++lineNumber;
    }
    if (kind == SettingsNode::KIND_FLOAT) {
      float number = 0.0f;
      if (!ScanWhole(line, number, [](const char *s, char **e) { return std::strtof(s, e); })) {
        CLog::Print("Settings file %s, line %u: \"%s\" is not a float; reading ends\n", path.c_str(), lineNumber,
                    line.c_str());
        break;
      }
      value = SettingsNode(number);
    } else if (kind == SettingsNode::KIND_INT) {
      long number = 0;
      if (!ScanWhole(line, number, [](const char *s, char **e) { return std::strtol(s, e, 10); }) ||
          number > INT32_MAX || number < INT32_MIN) {
        CLog::Print("Settings file %s, line %u: \"%s\" is not an integer; reading ends\n", path.c_str(),
                    lineNumber, line.c_str());
        break;
      }
      value = SettingsNode(static_cast<int>(number));
    } else if (kind == SettingsNode::KIND_TEXT) {
      value = SettingsNode(line);
    }
    try {
      GetNode(nodePath) = std::move(value);
    } catch (const SettingsNode::KeyNotFound &) {
      CLog::Print("Warning: settings file %s, line %u: \"%s\" skipped: a part of its path is a value\n",
                  path.c_str(), recordLine, nodePath.c_str());
    }
  }
  return true;
}
