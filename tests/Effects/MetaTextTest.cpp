/*
 * Checks how effect descriptions with embedded Lua are expanded to plain text and compiled into
 * effects. CLuaMetaText splits a source into plain and script blocks, runs the scripts in a
 * LuaHost and joins the results in source order. Scripts read static variables through the
 * Variable table, and Update returns the names it could not find. Much of the rest covers what
 * scripts may not do: reach files or the system, load precompiled chunks, or run without end. The
 * last tests follow an Effect from its meta text to compiled techniques.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/LuaMetaText.h"
#include "Engine/Graphics/LuaSandbox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

using effects_test::LogCapture;
using effects_test::MemoryStorage;

namespace {
class MetaText : public ::testing::Test {
protected:
  void SetUp() override {
    host.InitStandard(&storage);
    text.host = &host;
    // This name appears in the messages of failing blocks, such as "TEST.XML block 0", which the
    // tests look for.
    CLuaMetaText::CurrentEffectFileName() = "TEST.XML";
  }
  // Runs a source through both steps: Parse splits it into blocks, and Update runs the scripts and
  // fills output. The names Update reports go to accessed. The updated flag is cleared first, so a
  // test can see Update set it.
  std::string Expand(const std::string &source, const StaticVariableMap *map = nullptr) {
    text.source = source;
    text.updated = false;
    text.Parse();
    accessed = text.Update(map);
    return text.output;
  }
  MemoryStorage storage;
  LuaHost host;
  CLuaMetaText text;
  std::set<std::string> accessed;
};
}  // namespace

TEST_F(MetaText, BlocksJoinInOrder) {
  EXPECT_EQ(Expand("A<lua>print('B')</lua>C"), "ABC");
  EXPECT_EQ(text.plainBlocks, (std::vector<std::string>{"A", "C"}));
  ASSERT_EQ(text.order.size(), 3u);
  EXPECT_TRUE(text.order[1].isScript);
  // Values are joined with no separator and no line end, so print(1, 2) gives "12". A lone \n
  // becomes \r\n, while an existing \r\n is not doubled.
  EXPECT_EQ(Expand("<lua>print(1, 2)</lua><lua>print('x\\ny', 'a\\r\\nb')</lua>"), "12x\r\nya\r\nb");
  EXPECT_TRUE(text.plainBlocks.empty());
  // An opening tag without a closing one stays plain text.
  EXPECT_EQ(Expand("x<lua>print(1)"), "x<lua>print(1)");
  EXPECT_TRUE(text.scriptBlocks.empty());
}

TEST_F(MetaText, WithoutScriptsTheStateIsUntouched) {
  // A source without script blocks must not replace the Lua state.
  lua_State *before = host.state;
  EXPECT_EQ(Expand("<Effect/>"), "<Effect/>");
  EXPECT_EQ(host.state, before);
  EXPECT_TRUE(text.updated);
  Expand("<lua>print('a')</lua>");
  EXPECT_NE(host.state, nullptr);
}

TEST_F(MetaText, BlockErrorsAreLoggedAndKeepEarlierOutput) {
  // Each case checks what a failing block leaves behind. Output printed before the error stays, as
  // in "kept", while a syntax error yields nothing because no line ran. The "|" after the block
  // shows that the following text is still added.
  struct Case {
    const char *code;
    const char *output;
    const char *logged;
  } cases[] = {
      {"print('kept') print({})", "kept", "incorrect argument"},
      {"print('a' ..", "", "TEST.XML block 0:1:"},
      {"os.execute('true')", "", "attempt to call field 'execute'"},
      {"io.open('x')", "", "attempt to index global 'io'"},
      {"dofile('x')", "", "attempt to call global 'dofile'"},
      {"print(os.getenv)", "", "incorrect argument"},
      {"require({})", "", "incorrect argument"},
      {"require('(')", "", "bad library name"},
  };
  for (const Case &c : cases) {
    LogCapture log;
    EXPECT_EQ(Expand(std::string("<lua>") + c.code + "</lua>|"), std::string(c.output) + "|") << c.code;
    EXPECT_TRUE(log.Has("Error CLuaMetaText::Update in block:\n")) << c.code;
    EXPECT_TRUE(log.Has(c.code)) << c.code;
    EXPECT_TRUE(log.Has("Error message: ")) << c.code;
    EXPECT_TRUE(log.Has(c.logged)) << c.code << "\n" << log.Text();
  }
  // The allowed parts of the libraries still work.
  EXPECT_EQ(Expand("<lua>print(string.format('%d', math.max(2, 3)), type(os.setlocale), type(os.time))</lua>"),
            "3functionfunction");
}

TEST_F(MetaText, VariableTableReadsStaticVariables) {
  int eight = 8;
  // A null pointer counts as a known variable with the value 0. Missing names and numeric keys
  // also read as 0, so the four values print as "8000".
  StaticVariableMap map{{"SpecularPow", &eight}, {"Zero", nullptr}};
  EXPECT_EQ(Expand("<lua>print(Variable.SpecularPow, Variable.Zero, Variable.Missing, Variable[3])</lua>", &map),
            "8000");
  // Only names absent from the map are reported, so Zero is not listed. With no map at all, as
  // below, every name read is reported.
  EXPECT_EQ(accessed, (std::set<std::string>{"3", "Missing"}));
  EXPECT_EQ(Expand("<lua>print(Variable.SpecularPow)</lua>"), "0");
  EXPECT_EQ(accessed, std::set<std::string>{"SpecularPow"});
}

TEST_F(MetaText, RequireRunsEachLibraryOncePerUpdate) {
  storage.Put("Utils.lua", "count = (count or 0) + 1 function Twice(s) return s .. s end");
  storage.Put("Broken.lua", "this is not lua");
  // The library adds 1 to count each time it runs. Three require calls across two blocks still
  // print 1 both times, so blocks of one update share the state and the library runs once.
  std::string source = "<lua>require('Utils') print(count)</lua><lua>require('Utils', 'Utils') print(Twice('x'), count)</lua>";
  EXPECT_EQ(Expand(source), "1xx1");
  EXPECT_EQ(Expand(source), "1xx1");  // a new state, and the library runs again
  LogCapture log;
  // Neither a library that fails to compile nor one that is not found stops the block. The first
  // is logged, the second is passed over silently.
  EXPECT_EQ(Expand("<lua>require('Broken') require('Absent') print('on')</lua>"), "on");
  EXPECT_TRUE(log.Has("Error LoadLuaLibraries in file 'Broken.lua' = 1 \n")) << log.Text();
  EXPECT_FALSE(log.Has("Absent"));
  // Every library file was closed again, including the one that failed to load.
  EXPECT_EQ(storage.openCount, 0);
}

namespace {
// The precompiled form of a chunk, as another state dumps it.
int AppendDump(lua_State *, const void *data, size_t size, void *out) {
  static_cast<std::string *>(out)->append(static_cast<const char *>(data), size);
  return 0;
}
// Returns an empty string if the code does not compile, so callers check for that before relying
// on the dump.
std::string Precompiled(const std::string &code) {
  lua_State *L = luaL_newstate();
  std::string dump;
  if (luaL_loadstring(L, code.c_str()) == 0) lua_dump(L, AppendDump, &dump);
  lua_close(L);
  return dump;
}
}  // namespace

TEST_F(MetaText, ChunksLoadOnlyAsText) {
  // Text still loads through both functions, from a string or from a reader.
  EXPECT_EQ(Expand("<lua>print(loadstring('return 1 + 1')(), load('return 3')(), "
                   "load((function() local n = 0 return function() n = n + 1 "
                   "if n == 1 then return 'return ' elseif n == 2 then return 4 end end end)())())</lua>"),
            "234");
  // A dumped function comes back as an error, never as code, however it is handed over.
  EXPECT_EQ(Expand("<lua>local f, e = loadstring(string.dump(function() return 1 end), '=dumped') "
                   "print(tostring(f), e)</lua>"),
            "nildumped: attempt to load a binary chunk");
  // The same dump is handed over as a string, with an explicit 'b' mode, in pieces from a reader
  // function, and behind a leading "#!" line. Each must yield nil.
  const char *const paths[] = {
      "local f = loadstring(string.dump(function() end), 'x') print(type(f))",
      "local f = load(string.dump(function() end), 'x', 'b') print(type(f))",
      "local d = string.dump(function() end) local f = load(function() local s = d d = nil return s end) print(type(f))",
      "local f = loadstring('\\xEF\\xBB\\xBF#!\\n' .. string.dump(function() end)) print(type(f))",
  };
  for (const char *code : paths) EXPECT_EQ(Expand(std::string("<lua>") + code + "</lua>"), "nil") << code;
  // The storage's loader refuses a precompiled library and the block goes on.
  const std::string dump = Precompiled("planted = 'yes'");
  ASSERT_FALSE(dump.empty());
  storage.Put("Planted.lua", dump);
  LogCapture log;
  EXPECT_EQ(Expand("<lua>require('Planted') print(tostring(planted))</lua>"), "nil");
  EXPECT_TRUE(log.Has("Error LoadLuaLibraries in file 'Planted.lua' = 1 \n")) << log.Text();
  EXPECT_TRUE(log.Has("binary chunk")) << log.Text();
}

TEST_F(MetaText, ABlockThatNeverEndsIsStoppedAndTheNextOneRuns) {
  struct Case {
    const char *code;
    int line;
  } cases[] = {
      {"while true do end", 1},
      {"local n = 0\nwhile true do n = n + 1 end", 2},
      // The script's own protected calls and coroutines cannot swallow the stop.
      {"while true do pcall(function() while true do end end) end", 1},
      {"while true do coroutine.resume(coroutine.create(function() while true do end end)) end", 1},
      {"local function f() return f() end f()", 1},
  };
  for (const Case &c : cases) {
    LogCapture log;
    // "ab" shows that output from before the stop is kept and that the second block starts with a
    // fresh allowance.
    EXPECT_EQ(Expand(std::string("<lua>print('a') ") + c.code + "</lua><lua>print('b')</lua>"), "ab") << c.code;
    const std::string line = "LUA: script \"TEST.XML block 0\" stopped at line " + std::to_string(c.line) +
                             ": it ran past " + std::to_string(LuaSandbox::DefaultInstructionLimit) + " instructions\n";
    // Exactly one line per stopped block, even where the script catches the error itself and loops
    // on.
    EXPECT_EQ(log.Count(line), 1u) << c.code << "\n" << log.Text();
    EXPECT_TRUE(log.Has("instruction limit reached")) << c.code;
    EXPECT_FALSE(log.Has("block 1\"")) << c.code;
  }
}

TEST_F(MetaText, PrintToLogNamesFileAndBlock) {
  LogCapture log;
  // The number in parentheses counts script blocks only: the "-" between them is skipped, so the
  // second script is 1.
  Expand("<lua>PrintToLog('x')</lua>-<lua>PrintToLog('y', 2)</lua>");
  EXPECT_TRUE(log.Has("TEST.XML(0) ")) << log.Text();
  EXPECT_TRUE(log.Has("- x \n"));
  EXPECT_TRUE(log.Has("TEST.XML(1) "));
  EXPECT_TRUE(log.Has("- 2 \n"));
}

TEST_F(MetaText, GlobalsDoNotReachTheNextUpdate) {
  Expand("<lua>leak = 'yes'</lua>");
  EXPECT_EQ(Expand("<lua>print(tostring(leak))</lua>"), "nil");
}

namespace {
// The name and the condition each sit within a single line, where they can be read before any
// script runs. The only script supplies the AlphaRef value.
const char *const kMeta =
    "<Effect><Name>Meta.One</Name>\n<Condition><Texture Type=\"t\">Diffuse</Texture></Condition>\n"
    "<Technique><Name>T</Name><Pass><RenderState State=\"AlphaRef\" Value=\"<lua>print(Variable.Ref)</lua>\"/>"
    "</Pass></Technique></Effect>";
}

TEST_F(MetaText, MetaEffectNameConditionsAndCompile) {
  Effect effect;
  effect.metaText.host = &host;
  effect.name = "before";
  // Text without a script block is refused, and the effect keeps its name and stays non-meta.
  EXPECT_FALSE(effect.SetMetaText("<Effect/>", 9));
  EXPECT_EQ(effect.name, "before");
  EXPECT_FALSE(effect.isMeta);

  ASSERT_TRUE(effect.SetMetaText(kMeta, std::uint32_t(strlen(kMeta))));
  EXPECT_TRUE(effect.isMeta);
  EXPECT_EQ(effect.name, "Meta.One");
  ASSERT_EQ(effect.conditions.size(), 1u);
  EXPECT_EQ(effect.conditions[0].type, "t");
  // Setting the text reads only the name and conditions. Techniques appear once the scripts have
  // run and the result is compiled.
  EXPECT_TRUE(effect.techniques.empty());

  LogCapture log;
  // Compiles with no static variables. The script asks for Ref, which is then unknown, so the
  // error is logged and AlphaRef becomes 0.
  Effect::MakeMetaEffectWithoutStaticVariables(&effect);
  EXPECT_EQ(log.Count("Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist \n"), 1u);
  EXPECT_TRUE(effect.compiled);
  ASSERT_EQ(effect.techniques.size(), 1u);
  EXPECT_EQ(effect.techniques[0].passes.at(0).renderStates.at(0).variable->dword, 0u);
  LogCapture second;
  // An already compiled effect and a null pointer are both left alone without a message.
  Effect::MakeMetaEffectWithoutStaticVariables(&effect);
  Effect::MakeMetaEffectWithoutStaticVariables(nullptr);
  EXPECT_EQ(second.Text(), "");

  int ref = 77;
  StaticVariableMap map{{"Ref", &ref}};
  // Running the scripts again with Ref = 77 and compiling once more replaces the earlier 0.
  effect.metaText.Update(&map);
  effect.Compile();
  EXPECT_EQ(effect.techniques.at(0).passes.at(0).renderStates.at(0).variable->dword, 77u);
}

TEST_F(MetaText, MetaBlocksOnOneLineOnly) {
  // A Condition broken across lines is skipped silently, leaving 0 conditions. A second Condition
  // is logged and the first kept, whereas a second Name passes without a message. The empty script
  // block is there so that SetMetaText accepts the text.
  struct Case {
    const char *text;
    std::size_t conditions;
    const char *logged;
  } cases[] = {
      {"<Name>N</Name><Condition>\n<Texture>A</Texture></Condition><lua></lua>", 0, nullptr},
      {"<Condition><Texture>A</Texture></Condition><Condition><texture>B</texture></Condition><lua></lua>", 1,
       "Error: second Condition block in meta effect \n"},
      {"<Name>N</Name><Name>M</Name><lua></lua>", 0, nullptr},
  };
  for (const Case &c : cases) {
    LogCapture log;
    Effect effect;
    effect.metaText.host = &host;
    ASSERT_TRUE(effect.SetMetaText(c.text, std::uint32_t(strlen(c.text))));
    EXPECT_EQ(effect.conditions.size(), c.conditions) << c.text;
    if (c.logged) {
      EXPECT_TRUE(log.Has(c.logged)) << log.Text();
    } else {
      EXPECT_FALSE(log.Has("Error:")) << log.Text();
    }
  }
  LogCapture log;
  Effect effect;
  // The block name is judged only if such a block occurs in the source, so the same call is silent
  // here and logs once the text contains it.
  effect.ReadMetaBlock("Other");
  EXPECT_FALSE(log.Has("unknown block name"));  // no such block in the text
  effect.metaText.source = "<Other>x</Other>";
  effect.ReadMetaBlock("Other");
  EXPECT_TRUE(log.Has("Error: unknown block name 'Other' in meta effect \n"));
}
