// Every asset tool run as its users run it: --help, bad usage, bad input naming the place, and no output left
// behind by a run that fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../Support/TempDir.h"

extern char** environ;

namespace {

// The code stays -1 when the program could not be started, which no test expects, so a wrong
// program path fails the comparison instead of passing for an exit code.
struct Result {
  int code = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are, since this also reads fonts, sounds and pictures.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program with its arguments, standard output and error caught in files of the directory.
Result RunTool(const TempDir& dir, const std::vector<std::string>& command) {
  // Both files lie in the test's own directory, so they show up in its listing: a test that
  // compares the whole directory has to count stdout.txt and stderr.txt.
  const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file is opened in the child as descriptor 1. O_TRUNC matters because several runs share a
  // directory: without it, a short message could be followed by the tail of an earlier, longer
  // one.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  // posix_spawn wants pointers to non-const char, hence the cast. They point into the strings of
  // command, which outlive the call.
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  // The argument array has to end with a null pointer, as it is passed without a count.
  argv.push_back(nullptr);
  pid_t pid = 0;
  Result result;
  // posix_spawn does not search PATH, so the first word of a command must be a path to the
  // program. It returns 0 on success and an error number otherwise.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // The wait has to come before the files are read below, or the output could still be
    // incomplete.
    waitpid(pid, &status, 0);
    // A program ended by a signal gets 128 plus the signal number, as in a shell: a segmentation
    // fault, signal 11, gives 139. A crash can therefore never pass for the expected codes 0, 1 or
    // 2.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before a tool is started on it. An existing file is replaced.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A directory is iterated in no specified order, so the names are sorted to let tests compare them
// with a fixed list. Folders are listed like files, but not entered.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(Tools, HelpGoesToStandardOutputAndEndsWell) {
  TempDir dir;
  for (const char* program : {SCENEPACK, SOUNDGEN, FONTGEN, EFFECTGEN, IMAGESEEDS, SHADERSEEDS, TEXGEN}) {
    SCOPED_TRACE(program);
    const Result r = RunTool(dir, {program, "--help"});
    EXPECT_EQ(r.code, 0);
    // rfind with position 0 can only match at the start, so this demands that the output begins
    // with the usage and not merely contains it.
    EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
}

TEST(Tools, BadUsageEndsWithTwoAndTheUsage) {
  TempDir dir;
  WriteText(dir / "list.txt", "a.ogg ogg tone 1 44100 0.1 440 440 0.5\n");
  struct Case {
    std::vector<std::string> command;
    const char* reason;
  };
  // Each reason is only a part of the expected message, enough to tell which check refused the
  // command. In "1,,2" it is the empty entry between the commas that is refused, in "300" the
  // range.
  const Case cases[] = {
      {{SCENEPACK, "--output"}, "--output needs a value"},
      {{SCENEPACK, "--bogus", "x"}, "unknown option --bogus"},
      {{SCENEPACK, "--output", dir / "x.sss"}, "too few arguments"},
      {{SOUNDGEN, dir / "list.txt"}, "too few arguments"},
      {{SOUNDGEN, dir / "list.txt", dir.Path(), "extra"}, "too many arguments"},
      {{FONTGEN, FONT_FILE, "12x", dir / "f.fnt"}, "whole number, not \"12x\""},
      {{EFFECTGEN, dir.Path(), "--skip-mix", "1,,2"}, "set numbers from 0 to 255"},
      {{EFFECTGEN, dir.Path(), "--skip-basic", "300"}, "set numbers from 0 to 255"},
      {{IMAGESEEDS, dir.Path(), "other"}, "can only be \"maps\""},
      {{TEXGEN, dir / "list.txt"}, "too few arguments"},
      {{TEXGEN, dir / "list.txt", dir.Path(), "--font"}, "--font needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command.back());
    const Result r = RunTool(dir, c.command);
    // Code 2 is kept for a wrong command line; input files with wrong content end with 1, as the
    // next test expects.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
  }
}

TEST(Tools, BadInputEndsWithOneAndSaysWhere) {
  TempDir dir;
  WriteText(dir / "empty.txt", "");
  WriteText(dir / "unparsed.txt", "object {\n  name: \"A\"\n  bogus: 1\n}\n");
  WriteText(dir / "shapeless.txt", "object { name: \"A\" }\n\nmesh { object: \"A\" }\n");
  WriteText(dir / "sounds.txt", "# two good lines, then one without a number\n"
                                "a.ogg ogg tone 1 44100 0.1 440 440 0.5\n"
                                "b.wav wav tone 1 44100 0.1 440 440 0.5\n"
                                "c.ogg ogg tone 1 44100 zero 440 440 0.5\n");
  WriteText(dir / "short.txt", "a.ogg ogg tone 1 44100\n");
  WriteText(dir / "folder.txt", "../a.ogg ogg tone 1 44100 0.1 440 440 0.5\n");
  WriteText(dir / "calls.txt", "owl.ogg ogg owl 1 44100 1.0 370 330 0.8\nhum.ogg ogg hum 1 44100 1.0 370 330 0.8\n");
  WriteText(dir / "quiet.txt", "owl.ogg ogg owl 1 44100 1.0 370 330 0\n");
  WriteText(dir / "textures.txt", "# a good line, then a size that is not a number\n"
                                  "glow.dds firefly 16 dxt5\n"
                                  "halo.png halo big png\n");
  // 48 lies between the powers of two 32 and 64, so it is a number, yet no side for a DDS file.
  WriteText(dir / "odd.txt", "glow.dds firefly 48 dxt5\n");
  WriteText(dir / "named.txt", "glow.png firefly 16 dxt5\n");
  WriteText(dir / "cube.txt", "sky.png environment 16 png\n");
  WriteText(dir / "logo.txt", "logo.jpg logo 64 jpeg\n");
  WriteText(dir / "kind.txt", "x.dds marble 16 dxt1\n");
  struct Case {
    std::vector<std::string> command;
    std::string message;
  };
  // In the messages "/" binds before "+", so the path is built first and the text is then added to
  // it. Where the path is part of the message, the file is checked along with the line.
  const Case cases[] = {
      {{SCENEPACK, "--output", dir / "x.sss", dir / "empty.txt"}, dir / "empty.txt" + ": is empty"},
      {{SCENEPACK, "--output", dir / "x.sss", dir.Path()}, dir.Path() + ": is a directory, not a file"},
      {{SCENEPACK, "--output", dir / "x.sss", dir / "missing.txt"}, dir / "missing.txt" + ": cannot be opened"},
      {{SCENEPACK, "--output", dir / "x.sss", dir / "unparsed.txt"}, dir / "unparsed.txt" + ":3: column"},
      {{SCENEPACK, "--output", dir / "x.sss", dir / "shapeless.txt"},
       dir / "shapeless.txt" + ":3: mesh of \"A\" names no shape"},
      {{SOUNDGEN, dir / "sounds.txt", dir.Path()}, dir / "sounds.txt" + ":4: c.ogg: seconds is not a number"},
      {{SOUNDGEN, dir / "short.txt", dir.Path()}, dir / "short.txt" + ":1: a.ogg: a sound line has nine fields"},
      {{SOUNDGEN, dir / "folder.txt", dir.Path()}, "without folders"},
      {{SOUNDGEN, dir / "empty.txt", dir.Path()}, "is empty"},
      {{FONTGEN, dir / "empty.txt", "12", dir / "f.fnt"}, "is empty"},
      {{FONTGEN, dir / "sounds.txt", "12", dir / "f.fnt"}, "not a font"},
      {{SHADERSEEDS, dir / "missing", dir.Path()}, "is not a directory"},
      {{SOUNDGEN, dir / "calls.txt", dir.Path()}, dir / "calls.txt" + ":2: hum.ogg: the shape is one of"},
      {{SOUNDGEN, dir / "quiet.txt", dir.Path()}, dir / "quiet.txt" + ":1: owl.ogg: the owl shape needs"},
      {{TEXGEN, dir / "textures.txt", dir.Path()}, dir / "textures.txt" + ":3: halo.png: the size must be"},
      {{TEXGEN, dir / "odd.txt", dir.Path()}, dir / "odd.txt" + ":1: glow.dds: a DDS side is a power of two"},
      {{TEXGEN, dir / "named.txt", dir.Path()}, ":1: glow.png: a dxt5 file is named with \".dds\""},
      {{TEXGEN, dir / "cube.txt", dir.Path()}, ":1: sky.png: the environment is a cube"},
      {{TEXGEN, dir / "logo.txt", dir.Path()}, dir / "logo.txt" + ":1: logo.jpg: the logo needs --font"},
      {{TEXGEN, "--font", dir / "empty.txt", dir / "logo.txt", dir.Path()}, "cannot read the font"},
      {{TEXGEN, dir / "kind.txt", dir.Path()}, ":1: x.dds: the kind is one of"},
      {{TEXGEN, dir / "empty.txt", dir.Path()}, "is empty"},
      {{TEXGEN, dir.Path(), dir.Path()}, "is a directory, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command.back());
    const Result r = RunTool(dir, c.command);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A message without a known line must not fall back to a line number of zero.
    EXPECT_EQ(r.err.find("line 0"), std::string::npos) << r.err;
  }
  // Nothing was written by any of them, not even for the good lines before a bad one.
  for (const std::string& name : Listing(dir.Path()))
    EXPECT_TRUE(name.size() > 4 && name.substr(name.size() - 4) == ".txt") << name;
}

// The runs build on each other in one directory: a good run makes the output, a bad one must leave
// it byte for byte, and exact listings show that no other file appeared. This is done for the font
// and then for the pictures; the sounds only get the good run.
TEST(Tools, AFailedRunKeepsTheEarlierOutputAndAGoodOneReplacesIt) {
  TempDir dir;
  const std::string font = dir / "f.fnt";
  ASSERT_EQ(RunTool(dir, {FONTGEN, FONT_FILE, "12", font}).code, 0);
  const std::string first = Slurp(font);
  // Without this check, two empty reads would compare equal below and prove nothing.
  ASSERT_GT(first.size(), 100u);
  // A bad run leaves the earlier font as it was, and no temporaries.
  EXPECT_EQ(RunTool(dir, {FONTGEN, FONT_FILE, "999", font}).code, 1);
  EXPECT_EQ(Slurp(font), first);
  // With --text the last argument is a name without extension, from which both t.fnt and t.tga are
  // made.
  EXPECT_EQ(RunTool(dir, {FONTGEN, "--text", FONT_FILE, "14", dir / "t"}).code, 0);
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"f.fnt", "stderr.txt", "stdout.txt", "t.fnt", "t.tga"}));

  WriteText(dir / "sounds.txt", "a.ogg ogg tone 1 44100 0.1 440 440 0.5\nb.wav wav tone 2 22050 0.1 440 660 0.5\n");
  const std::string out = dir / "sounds";
  std::filesystem::create_directory(out);
  EXPECT_EQ(RunTool(dir, {SOUNDGEN, dir / "sounds.txt", out}).code, 0);
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"a.ogg", "b.wav"}));
  EXPECT_EQ(Slurp(out + "/b.wav").rfind("RIFF", 0), 0u);

  WriteText(dir / "textures.txt", "glow.dds firefly 16 dxt5\nhalo.png halo 16 png\nicon.ico icon 16 ico\n");
  const std::string pictures = dir / "pictures";
  std::filesystem::create_directory(pictures);
  EXPECT_EQ(RunTool(dir, {TEXGEN, dir / "textures.txt", pictures}).code, 0);
  EXPECT_EQ(Listing(pictures), (std::vector<std::string>{"glow.dds", "halo.png", "icon.ico"}));
  EXPECT_EQ(Slurp(pictures + "/glow.dds").rfind("DDS ", 0), 0u);
  const std::string glow = Slurp(pictures + "/glow.dds");
  // The first line is good and asks for dxt1 where the existing glow.dds is dxt5, so writing it
  // would change the file. The second fails, as 17 is no power of two. The old bytes must survive,
  // so one bad line holds back the whole list.
  WriteText(dir / "textures.txt", "glow.dds firefly 16 dxt1\nbad.dds firefly 17 dxt1\n");
  EXPECT_EQ(RunTool(dir, {TEXGEN, dir / "textures.txt", pictures}).code, 1);
  EXPECT_EQ(Slurp(pictures + "/glow.dds"), glow);
  EXPECT_EQ(Listing(pictures), (std::vector<std::string>{"glow.dds", "halo.png", "icon.ico"}));
}

// A call shorter than its usual pauses still makes a sound (the first hoot or caw is shortened to fit).
TEST(Tools, ShortCallsStillSound) {
  TempDir dir;
  WriteText(dir / "calls.txt", "owl.wav wav owl 1 22050 0.45 370 330 0.8\nraven.wav wav raven 1 22050 0.4 430 1300 0.8\n");
  ASSERT_EQ(RunTool(dir, {SOUNDGEN, dir / "calls.txt", dir.Path()}).code, 0);
  for (const char* name : {"owl.wav", "raven.wav"}) {
    const std::string wave = Slurp(dir / name);
    // 44 bytes is the size of a plain WAV header, so a larger file has at least some sample data.
    // The loop below starts right after it.
    ASSERT_GT(wave.size(), 44u) << name;
    int loudest = 0;
    // Samples are 16 bits with the low byte first. Each byte goes through uint8_t so that a high
    // one is not sign-extended: F0 D8 becomes 0xD8F0, which is -10000 as int16_t. The bound at + 1
    // keeps the second byte inside the file.
    for (size_t at = 44; at + 1 < wave.size(); at += 2)
      loudest = std::max(loudest, std::abs(static_cast<int16_t>(static_cast<uint8_t>(wave[at]) | (static_cast<uint8_t>(wave[at + 1]) << 8))));
    // Full scale is 32767, so the peak has to reach almost a third of it; a file of silence or
    // faint noise fails.
    EXPECT_GT(loudest, 10000) << name;
  }
}
