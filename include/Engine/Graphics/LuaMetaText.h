// Effect texts whose script blocks write part of the text, and the one script state that runs them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct lua_State;
namespace Storage {
class IStorage;
}

using StaticVariableMap = std::map<std::string, int *>;

class LuaHost {
public:
  using Function = int (*)(lua_State *);

  LuaHost();
  ~LuaHost();
  LuaHost(const LuaHost &) = delete;
  LuaHost &operator=(const LuaHost &) = delete;

  // The state, libraries, variable table and the host functions "PrintToLog", "require", "print".
  void InitStandard(Storage::IStorage *libraryStorage);
  void CreateVariableTable();
  void RegisterFunction(Function function, const std::string &name);
  // A new state with the allowed libraries, the variable table and every registered function.
  void Renew();

  lua_State *state = nullptr;
  std::vector<std::pair<Function, std::string>> functions;
  std::string variableTableName;

private:
  void OpenLibraries();
};

class CLuaMetaText {
public:
  struct ScriptBlock {
    std::string code;
    std::string output;
  };
  struct BlockRef {
    bool isScript;
    std::uint64_t index;
  };

  void Parse();
  const std::set<std::string> &Update(const StaticVariableMap *staticVariables);

  bool updated = false;
  LuaHost *host = nullptr;
  std::string openTag = "<lua>";
  std::string closeTag = "</lua>";
  std::string source;
  std::string output;
  std::vector<std::string> plainBlocks;
  std::vector<ScriptBlock> scriptBlocks;
  std::vector<BlockRef> order;

  // Process-wide state of the running update.
  static std::string &CurrentEffectFileName();
  static int CurrentBlockIndex();
  static void SetLibraryStorage(Storage::IStorage *storage);
  static int PrintToLog(lua_State *L);
  static int LoadLuaLibraries(lua_State *L);
  static int Print(lua_State *L);
  static int VariableIndex(lua_State *L);
};
