// What every script state of the player may do: the base, table, math and string libraries and the harmless
// part of os; chunks only as text, on every load path; and a bound on the instructions one run may execute.
// The effect texts and the scene scripts both run under it.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace LuaSandbox {

// Instructions one run may execute before it is stopped.
constexpr std::uint64_t DefaultInstructionLimit = 50000000;

// Opens the allowed libraries into a fresh state, replaces "load" and "loadstring" by text-only forms, turns
// the JIT compiler off (compiled loops would skip the count hook) and arms the instruction bound.
void Open(lua_State *L);

// luaL_loadbuffer for text only: a precompiled chunk is refused with a message left on the stack.
int LoadText(lua_State *L, const char *data, std::size_t size, const char *chunkName);

// lua_pcall under the bound. The outermost call starts a fresh budget; calls made by host functions while a run
// is going on share the budget of that run. A run that goes past the bound is stopped with one log line naming
// the chunk it was in.
int Call(lua_State *L, int argumentCount, int resultCount);

void SetInstructionLimit(lua_State *L, std::uint64_t limit);
// Whether the last outermost run was stopped by the bound.
bool WasStopped(lua_State *L);

}  // namespace LuaSandbox
