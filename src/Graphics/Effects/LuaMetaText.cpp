/*
 * Expands a text with embedded Lua: Parse cuts it into plain and script blocks, then Update runs
 * the scripts in order and joins their output with the plain text. LuaHost owns the Lua state and
 * can rebuild it with the same globals. The host functions are bare C callbacks, so they reach the
 * running update through file-level variables, which allows one update at a time. Names that
 * scripts read but the caller's map lacks are collected and returned.
 */
#include "Engine/Graphics/LuaMetaText.h"

#include <regex>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "Engine/Graphics/LuaSandbox.h"
#include "Engine/Storage/Storage.h"
#include "Engine/Storage/StorageFile.h"
#include "Engine/Utils/Log.h"

namespace {
// State shared by the host functions and the update that runs them.
const StaticVariableMap *g_StaticVariables = nullptr;
std::set<std::string> g_NewAccessedVariables;
std::set<std::string> g_LoadedLibraryNames;
std::string g_BlockOutput;
int g_CurrentBlockIndex = -1;
Storage::IStorage *g_LibraryStorage = nullptr;
// Both patterns are tried for each argument: "noise" gives "noise.lua" and then "noise".
const char *const g_LibraryTemplates[] = {"?.lua", "?"};

bool ArgumentText(lua_State *L, int index, std::string *text) {
  int type = lua_type(L, index);
  // The type is tested first because lua_tolstring returns null for anything but a string or
  // number.
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
  std::size_t length = 0;
  const char *data = lua_tolstring(L, index, &length);
  text->assign(data, length);
  return true;
}

// Runs a chunk of text under the sandbox's bound; on failure leaves the message in *error.
bool RunChunk(lua_State *L, const std::string &code, const std::string &chunkName, std::string *error) {
  // Both steps leave an error message on the stack when they fail, so one exit below serves both.
  int status = LuaSandbox::LoadText(L, code.data(), code.size(), chunkName.c_str());
  if (status == 0) status = LuaSandbox::Call(L, 0, LUA_MULTRET);
  if (status == 0) {
    lua_settop(L, 0);
    return true;
  }
  // Null when the script raised a value such as a table. The text is copied before the stack is
  // emptied, since Lua may collect the string afterwards.
  const char *message = lua_tostring(L, -1);
  *error = message ? message : "(no message)";
  lua_settop(L, 0);
  return false;
}

std::string CrLf(const std::string &text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a line feed without a carriage return before it gains one: "a\nb\r\n" becomes
    // "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The body of "require"; false with *error set when a Lua error must be raised.
bool LoadLibraries(lua_State *L, std::string *error) {
  int count = lua_gettop(L);
  std::vector<std::string> arguments;
  // All arguments are checked and copied before any library runs, so one bad argument loads
  // nothing. The copies are needed because RunChunk empties this call's stack.
  for (int i = 1; i <= count; ++i) {
    std::string text;
    if (!ArgumentText(L, i, &text)) {
      *error = "incorrect argument";
      return false;
    }
    arguments.push_back(text);
  }
  lua_settop(L, 0);
  for (const std::string &argument : arguments) {
    for (const char *pattern : g_LibraryTemplates) {
      std::string fileName;
      for (const char *p = pattern; *p; ++p) {
        if (*p == '?')
          fileName += argument;
        else
          fileName += *p;
      }
      // The name is recorded before its files run, so a library that requires itself, directly or
      // through another, finds it here and the recursion ends.
      if (!g_LoadedLibraryNames.insert(fileName).second) continue;
      if (!g_LibraryStorage) continue;
      // The name is searched as a regular expression; a malformed one must not throw through Lua.
      try {
        // Compiled only as a test: the argument "a(" gives "a(.lua", whose open group is rejected
        // here and turned into a Lua error.
        std::regex check(fileName, std::regex::ECMAScript | std::regex::icase);
      } catch (const std::regex_error &) {
        *error = "bad library name '" + fileName + "'";
        return false;
      }
      std::vector<std::string> found;
      try {
        if (!g_LibraryStorage->FindFiles(fileName, &found)) found.clear();
      } catch (const std::exception &) {
        found.clear();
      }
      for (const std::string &name : found) {
        Storage::IStorageFile *file = g_LibraryStorage->Open(name);
        if (!file) continue;
        unsigned size = file->GetSize();
        const char *data = static_cast<const char *>(file->GetData(size));
        // The bytes are copied while the file still holds them; ReleaseData and Close follow at
        // once, before the chunk can run. Null data becomes an empty chunk.
        std::string code = data ? std::string(data, size) : std::string();
        file->ReleaseData();
        g_LibraryStorage->Close(file);
        std::string message;
        // A failing library is logged and the loop goes on, so the script's "require" call still
        // succeeds. Whatever a library prints lands in the output of the block that required it.
        if (!RunChunk(L, code, "=" + name, &message)) {
          CLog::Print("Error LoadLuaLibraries in file '%s' = %i \n", name.c_str(), 1);
          CLog::Print("Error message: %s\n", message.c_str());
        }
      }
    }
  }
  return true;
}
}  // namespace

// ---- LuaHost ----

LuaHost::LuaHost() = default;

LuaHost::~LuaHost() {
  if (state) lua_close(state);
}

void LuaHost::OpenLibraries() { LuaSandbox::Open(state); }

// The function list is emptied so that a second call doesn't register the same entries twice. The
// host's "print" must come after OpenLibraries, which would otherwise put the standard one back
// over it.
void LuaHost::InitStandard(Storage::IStorage *libraryStorage) {
  if (state) lua_close(state);
  state = luaL_newstate();
  OpenLibraries();
  CLuaMetaText::SetLibraryStorage(libraryStorage);
  variableTableName = "Variable";
  CreateVariableTable();
  functions.clear();
  RegisterFunction(&CLuaMetaText::PrintToLog, "PrintToLog");
  RegisterFunction(&CLuaMetaText::LoadLuaLibraries, "require");
  RegisterFunction(&CLuaMetaText::Print, "print");
}

// The table itself stays empty, so reading a name from it falls to VariableIndex through the
// metatable. A value that a script assigns is stored in the table and then read without that call.
void LuaHost::CreateVariableTable() {
  if (variableTableName.empty() || !state) return;
  lua_newtable(state);
  lua_pushvalue(state, -1);
  lua_setglobal(state, variableTableName.c_str());
  lua_pushcfunction(state, &CLuaMetaText::VariableIndex);
  lua_setglobal(state, "__variable_index");
  lua_newtable(state);
  lua_pushcfunction(state, &CLuaMetaText::VariableIndex);
  lua_setfield(state, -2, "__index");
  lua_setmetatable(state, -2);
  lua_pop(state, 1);
}

// The pair is recorded even without a state, so that Renew can install it later.
void LuaHost::RegisterFunction(Function function, const std::string &name) {
  functions.emplace_back(function, name);
  if (!state) return;
  lua_pushcfunction(state, function);
  lua_setglobal(state, name.c_str());
}

// Globals left by earlier scripts vanish with the old state. Any lua_State pointer taken from the
// host before this call is dead afterwards.
void LuaHost::Renew() {
  if (state) lua_close(state);
  state = luaL_newstate();
  OpenLibraries();
  CreateVariableTable();
  for (const auto &[function, name] : functions) {
    lua_pushcfunction(state, function);
    lua_setglobal(state, name.c_str());
  }
}

// ---- CLuaMetaText ----

std::string &CLuaMetaText::CurrentEffectFileName() {
  static std::string name;
  return name;
}

int CLuaMetaText::CurrentBlockIndex() { return g_CurrentBlockIndex; }

void CLuaMetaText::SetLibraryStorage(Storage::IStorage *storage) { g_LibraryStorage = storage; }

// A source of "a", opening tag, "b", closing tag, "c" yields plain "a", script "b", plain "c". An
// opening tag that is never closed stays in the trailing plain text.
void CLuaMetaText::Parse() {
  plainBlocks.clear();
  scriptBlocks.clear();
  order.clear();
  std::size_t position = 0;
  // Shortest stretch from an opening tag to the next closing tag, across line ends.
  while (position < source.size()) {
    std::size_t open = source.find(openTag, position);
    if (open == std::string::npos) break;
    std::size_t codeStart = open + openTag.size();
    std::size_t close = source.find(closeTag, codeStart);
    if (close == std::string::npos) break;
    if (open > position) {
      order.push_back({false, plainBlocks.size()});
      plainBlocks.push_back(source.substr(position, open - position));
    }
    order.push_back({true, scriptBlocks.size()});
    scriptBlocks.push_back({source.substr(codeStart, close - codeStart), std::string()});
    position = close + closeTag.size();
  }
  if (position < source.size()) {
    order.push_back({false, plainBlocks.size()});
    plainBlocks.push_back(source.substr(position));
  }
}

// Needs the blocks from Parse. The returned set is the shared one, so the next Update of any
// object clears it; copy it to keep it.
const std::set<std::string> &CLuaMetaText::Update(const StaticVariableMap *staticVariables) {
  // Renewed once per update, not per block, so a global set in block 0 is visible in block 1.
  if (!scriptBlocks.empty() && host) host->Renew();
  // The renewed state has lost its libraries, so their names must be forgotten too, or "require"
  // would skip them.
  g_LoadedLibraryNames.clear();
  g_StaticVariables = staticVariables;
  g_NewAccessedVariables.clear();
  for (std::size_t n = 0; n < scriptBlocks.size(); ++n) {
    g_CurrentBlockIndex = int(n);
    g_BlockOutput.clear();
    std::string error;
    std::string chunkName = "=" + CurrentEffectFileName() + " block " + std::to_string(n);
    // Without a state the comma expression sets the message and yields false, which sends the
    // block down the same error path.
    bool ok = host && host->state ? RunChunk(host->state, scriptBlocks[n].code, chunkName, &error)
                                  : (error = "no script host", false);
    if (!ok) {
      CLog::Print("Error CLuaMetaText::Update in block:\n");
      CLog::Print("%s", scriptBlocks[n].code.c_str());
      CLog::Print("\n");
      CLog::Print("Error message: %s\n", error.c_str());
    }
    // Text printed before an error is kept, so a failed block may still contribute part of its
    // output.
    scriptBlocks[n].output = CrLf(g_BlockOutput);
  }
  output.clear();
  for (const BlockRef &ref : order)
    output += ref.isScript ? scriptBlocks[ref.index].output : plainBlocks[ref.index];
  // The map belongs to the caller, so the pointer is dropped once no script can read it.
  g_StaticVariables = nullptr;
  updated = true;
  return g_NewAccessedVariables;
}

// The host functions raise Lua errors only once every C++ object of theirs is gone.

int CLuaMetaText::PrintToLog(lua_State *L) {
  // luaL_error doesn't return and may jump past destructors, so the flag carries the failure out
  // of the scope that holds the strings.
  bool failed = false;
  {
    int count = lua_gettop(L);
    for (int i = 1; i <= count && !failed; ++i) {
      std::string text;
      if (!ArgumentText(L, i, &text)) {
        failed = true;
        break;
      }
      CLog::Print("%s(%i) ", CurrentEffectFileName().c_str(), g_CurrentBlockIndex);
      CLog::Print("- %s \n", text.c_str());
    }
  }
  if (failed) return luaL_error(L, "incorrect argument");
  return 0;
}

// Pieces are joined with no separator or line end, unlike Lua's own print: print("a", 1) adds
// "a1".
int CLuaMetaText::Print(lua_State *L) {
  bool failed = false;
  {
    int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
      std::string text;
      if (!ArgumentText(L, i, &text)) {
        failed = true;
        break;
      }
      g_BlockOutput += text;
    }
  }
  if (failed) return luaL_error(L, "incorrect argument");
  return 0;
}

int CLuaMetaText::LoadLuaLibraries(lua_State *L) {
  bool failed = false;
  {
    std::string error;
    failed = !LoadLibraries(L, &error);
    if (failed) {
      lua_settop(L, 0);
      // Lua takes its own copy of the message here, before the std::string is destroyed at the end
      // of the scope.
      lua_pushstring(L, error.c_str());
    }
  }
  if (failed) return lua_error(L);
  return 0;
}

int CLuaMetaText::VariableIndex(lua_State *L) {
  int value = 0;
  {
    std::string key;
    if (ArgumentText(L, 2, &key)) {
      auto found = g_StaticVariables ? g_StaticVariables->find(key) : StaticVariableMap::const_iterator();
      if (g_StaticVariables && found != g_StaticVariables->end()) {
        value = found->second ? *found->second : 0;
      } else {
        g_NewAccessedVariables.insert(key);
      }
    }
  }
  lua_pushnumber(L, value);
  return 1;
}
