// scenepack: writes a binary scene pack from its readable description.
//   scenepack --output PACK [--depfile FILE] DESCRIPTION

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScenePackBuilder.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: scenepack --output PACK [--depfile FILE] DESCRIPTION\n");
  return 2;
}

int Error(const std::string& what) {
  std::fprintf(stderr, "scenepack: error: %s\n", what.c_str());
  return 1;
}

std::string EscapeForDepfile(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}

// Writes next to the target and renames, so that an interrupted build never leaves half a file.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temporary.string();
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      error = "cannot write " + temporary.string();
      std::filesystem::remove(temporary);
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + code.message();
    std::filesystem::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, depfile, input;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--output") && i + 1 < argc)
      output = argv[++i];
    else if (!std::strcmp(argv[i], "--depfile") && i + 1 < argc)
      depfile = argv[++i];
    else if (argv[i][0] == '-')
      return Usage();
    else if (input.empty())
      input = argv[i];
    else
      return Usage();
  }
  if (output.empty() || input.empty()) return Usage();

  std::ifstream file(input, std::ios::binary);
  if (!file) return Error("cannot open " + input);
  std::ostringstream text;
  text << file.rdbuf();

  ScenePackTool::CScenePackBuilder builder;
  ScenePack::Scene scene;
  const std::filesystem::path inputPath(input);
  if (!builder.BuildFromText(text.str(), inputPath.parent_path(), scene)) return Error(input + ": " + builder.GetError());

  std::string error;
  if (!WriteFileAtomically(output, ScenePackTool::CScenePackBuilder::Serialize(scene), error)) return Error(error);
  if (!depfile.empty()) {
    std::string deps = EscapeForDepfile(output) + ":";
    deps += " " + EscapeForDepfile(input);
    for (const auto& path : builder.GetInputFiles()) deps += " " + EscapeForDepfile(path.string());
    deps += "\n";
    if (!WriteFileAtomically(depfile, deps, error)) return Error(error);
  }
  return 0;
}
