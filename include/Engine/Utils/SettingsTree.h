// The settings map: a tree of named, typed values addressed by "/"-separated paths, stored in the registry (one key
// per level, one "kind: value" text per setting) or in a plain text file. The player and the settings program both
// keep their settings in it, and its registry layout is the one both read and write.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <windows.h>

class SettingsTree;

// One typed value. Only the payload that matches the kind is meaningful; the others stay zero or empty.
class SettingsNode {
public:
  enum Kind : std::uint32_t { KIND_SUBTREE = 0, KIND_FLOAT = 1, KIND_INT = 2, KIND_TEXT = 3, KIND_EMPTY = 4 };

  // Thrown by SettingsTree::GetNode when a path runs through a value that is not a subtree; it carries no data.
  struct KeyNotFound {};

  SettingsNode() = default;
  SettingsNode(int value);
  SettingsNode(float value);
  // Stored as a float; there so that a double literal picks this form and not the integer one.
  SettingsNode(double value);
  SettingsNode(std::string value);
  SettingsNode(const char *value);
  // Takes the subtree over; a node that holds one destroys it with itself.
  explicit SettingsNode(SettingsTree *tree);

  // A copy of a subtree node is a deep copy, so no two nodes ever own the same level.
  SettingsNode(const SettingsNode &other);
  SettingsNode(SettingsNode &&other) noexcept;
  SettingsNode &operator=(const SettingsNode &other);
  SettingsNode &operator=(SettingsNode &&other) noexcept;
  ~SettingsNode();

  int GetInt() const { return kind == KIND_INT ? intValue : 0; }
  bool GetBool() const { return kind == KIND_INT && intValue != 0; }
  float GetFloat() const { return kind == KIND_FLOAT ? floatValue : 0.0f; }
  std::string GetString() const { return kind == KIND_TEXT ? text : std::string(); }
  SettingsTree *GetSubtree() const { return kind == KIND_SUBTREE ? subtree.get() : nullptr; }

  std::unique_ptr<SettingsTree> subtree;
  float floatValue = 0.0f;
  std::int32_t intValue = 0;
  std::string text;
  std::uint32_t kind = KIND_EMPTY;
};

// The player's name for a node.
using SettingsValue = SettingsNode;

// One level of the tree.
class SettingsTree {
public:
  using Node = SettingsNode;

  SettingsTree();
  SettingsTree(const SettingsTree &other);
  SettingsTree &operator=(const SettingsTree &other);
  ~SettingsTree();

  // The node at the path, creating what is missing (a missing last name becomes an empty node, missing names on the
  // way become subtrees). Throws Node::KeyNotFound when a name on the way holds a value that is not a subtree.
  SettingsNode &GetNode(const std::string &path);
  // GetNode (name) unless that node is empty, else GetNode (fallback). The first look-up may leave an empty node.
  SettingsNode &GetNodeOr(const std::string &name, const std::string &fallback);
  // True only when the path names an existing subtree; creates nothing.
  bool FindNode(const std::string &path) const;
  // True when the path names an existing node of that kind; creates nothing.
  bool FindNode(const std::string &path, std::uint32_t kind) const;

  // Writes every level below the key (values "%u: %i", "%u: %f", "%u: %s"; subtrees as subkeys). Empty nodes and
  // empty texts are not written. Stops at the first failure.
  bool SaveToRegistry(HKEY root, const std::string &subKey) const;
  // Merges the key into the tree: nodes the key does not mention stay. False when the key, or one of its subkeys,
  // cannot be read. A value that cannot be placed (its name runs through a value that is not a subtree) is logged
  // and skipped.
  bool LoadFromRegistry(HKEY root, const std::string &subKey);

  // The text form: per node its path, its kind and (but for empty nodes) its value, one a line, CR LF line ends.
  void SaveToFile(const std::string &path) const;
  // Reads the text form, lines of any length; false only when the file cannot be opened. A malformed record ends
  // the reading; a record that cannot be placed is logged and skipped.
  bool LoadFromFile(const std::string &path);

  std::map<std::string, SettingsNode> nodes;
  bool use64BitView;

private:
  // The node at the path, or null; creates nothing.
  const SettingsNode *Find(const std::string &path) const;
  void SaveToStream(std::string &out, const std::string &prefix) const;
};
