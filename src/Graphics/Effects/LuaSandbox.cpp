#include "Engine/Graphics/LuaSandbox.h"

#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#if __has_include(<luajit.h>)
extern "C" {
#include <luajit.h>
}
#define FERNMOOR_LUAJIT 1
#endif

#include "Engine/Utils/Log.h"

namespace {

// Instructions between two looks at the budget.
constexpr int Step = 1000;

// Functions of the opened libraries that reach outside the process.
const char *const g_RemovedBase[] = {"dofile", "loadfile"};
const char *const g_RemovedOs[] = {"execute", "remove", "rename", "exit", "getenv", "tmpname"};

// The registry key of a state's budget.
char g_BudgetKey;

struct Budget {
  std::uint64_t limit;
  std::uint64_t used;
  int depth;
  bool stopped;
};

Budget *GetBudget(lua_State *L) {
  lua_pushlightuserdata(L, &g_BudgetKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto *budget = static_cast<Budget *>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return budget;
}

void Hook(lua_State *L, lua_Debug *ar) {
  Budget *budget = GetBudget(L);
  if (!budget) return;
  if (!budget->stopped) {
    // A thread left stepping one by one by a stopped run starts the new run at the usual pace.
    if (lua_gethookcount(L) != Step) {
      lua_sethook(L, Hook, LUA_MASKCOUNT, Step);
      return;
    }
    budget->used += Step;
    if (budget->used <= budget->limit) return;
  }
  lua_getinfo(L, "Sl", ar);
  if (!budget->stopped) {
    budget->stopped = true;
    CLog::Print("LUA: script \"%s\" stopped at line %d: it ran past %llu instructions\n", ar->short_src,
                ar->currentline, static_cast<unsigned long long>(budget->limit));
  }
  // From here on every instruction fails, so that no pcall or coroutine of the script can swallow the stop.
  lua_sethook(L, Hook, LUA_MASKCOUNT, 1);
  lua_pushfstring(L, "%s:%d: instruction limit reached", ar->short_src, ar->currentline);
  lua_error(L);
}

int LoadResult(lua_State *L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// loadstring (text [, chunk name])
int TextLoadString(lua_State *L) {
  std::size_t size = 0;
  const char *text = luaL_checklstring(L, 1, &size);
  const char *name = luaL_optstring(L, 2, text);
  return LoadResult(L, LuaSandbox::LoadText(L, text, size, name));
}

// load (text or reader function [, chunk name]); a mode argument is ignored: always text.
int TextLoad(lua_State *L) {
  if (lua_type(L, 1) == LUA_TSTRING) return TextLoadString(L);
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const char *name = luaL_optstring(L, 2, "=(load)");
  lua_settop(L, 2);
  lua_pushliteral(L, "");
  for (;;) {
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1) || (lua_isstring(L, -1) && lua_objlen(L, -1) == 0)) {
      lua_pop(L, 1);
      break;
    }
    if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
    lua_concat(L, 2);
  }
  std::size_t size = 0;
  const char *text = lua_tolstring(L, 3, &size);
  return LoadResult(L, LuaSandbox::LoadText(L, text, size, name));
}

}  // namespace

namespace LuaSandbox {

void Open(lua_State *L) {
  static const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_math, luaopen_string, luaopen_os};
  for (lua_CFunction open : openers) {
    lua_pushcfunction(L, open);
    if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);
  }
  for (const char *name : g_RemovedBase) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  lua_getglobal(L, "os");
  if (lua_istable(L, -1))
    for (const char *name : g_RemovedOs) {
      lua_pushnil(L);
      lua_setfield(L, -2, name);
    }
  lua_pop(L, 1);
  lua_pushcfunction(L, TextLoad);
  lua_setglobal(L, "load");
  lua_pushcfunction(L, TextLoadString);
  lua_setglobal(L, "loadstring");
#ifdef FERNMOOR_LUAJIT
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
#endif
  lua_pushlightuserdata(L, &g_BudgetKey);
  auto *budget = static_cast<Budget *>(lua_newuserdata(L, sizeof(Budget)));
  *budget = Budget{DefaultInstructionLimit, 0, 0, false};
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_sethook(L, Hook, LUA_MASKCOUNT, Step);
  lua_settop(L, 0);
}

int LoadText(lua_State *L, const char *data, std::size_t size, const char *chunkName) {
#ifdef FERNMOOR_LUAJIT
  // LuaJIT also takes a dump behind a byte-order mark and a "#" line: its own mode check sees them all.
  const int status = luaL_loadbufferx(L, data, size, chunkName, "t");
  if (status != LUA_ERRSYNTAX || !lua_isstring(L, -1) || std::strstr(lua_tostring(L, -1), "wrong mode") == nullptr)
    return status;
  lua_pop(L, 1);
#else
  if (size == 0 || data[0] != LUA_SIGNATURE[0]) return luaL_loadbuffer(L, data, size, chunkName);
#endif
  // A chunk named by its own text would put the dump into the message.
  const bool named = chunkName && (*chunkName == '=' || *chunkName == '@');
  lua_pushfstring(L, "%s: attempt to load a binary chunk", named ? chunkName + 1 : "[string]");
  return LUA_ERRSYNTAX;
}

int Call(lua_State *L, int argumentCount, int resultCount) {
  Budget *budget = GetBudget(L);
  if (!budget) return lua_pcall(L, argumentCount, resultCount, 0);
  if (budget->depth == 0) {
    budget->used = 0;
    budget->stopped = false;
    lua_sethook(L, Hook, LUA_MASKCOUNT, Step);
  }
  ++budget->depth;
  const int status = lua_pcall(L, argumentCount, resultCount, 0);
  --budget->depth;
  return status;
}

void SetInstructionLimit(lua_State *L, std::uint64_t limit) {
  if (Budget *budget = GetBudget(L)) budget->limit = limit;
}

bool WasStopped(lua_State *L) {
  Budget *budget = GetBudget(L);
  return budget && budget->stopped;
}

}  // namespace LuaSandbox
