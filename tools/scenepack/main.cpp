// scenepack: writes a binary scene pack from its readable description.
//   scenepack --output PACK [--depfile FILE] DESCRIPTION

#include <cstdio>
#include <filesystem>
#include <string>

#include "ScenePackBuilder.h"
#include "ToolSupport.h"

namespace {

constexpr const char* Tool = "scenepack";

std::string EscapeForDepfile(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  tool::CommandLine line(Tool, "scenepack --output PACK [--depfile FILE] DESCRIPTION",
                         {{"--output", true, false}, {"--depfile", true, false}}, 1, 1);
  if (!line.Parse(argc, argv)) return line.ExitCode();
  const std::string output = line.Value("--output"), depfile = line.Value("--depfile");
  const std::string input = line.Positional()[0];
  if (output.empty()) {
    std::fprintf(stderr, "%s: --output is needed\nusage: scenepack --output PACK [--depfile FILE] DESCRIPTION\n", Tool);
    return tool::BadUsage;
  }

  std::string text, error;
  if (!tool::ReadInput(input, &text, &error)) return tool::Fail(Tool, error);
  ScenePackTool::CScenePackBuilder builder;
  ScenePack::Scene scene;
  // Image files are looked up beside the description, not in the working directory.
  if (!builder.BuildFromText(text, std::filesystem::path(input).parent_path(), scene)) {
    const int at = builder.GetErrorLine();
    std::string message = builder.GetError();
    const std::string place = "line " + std::to_string(at) + ", ";
    if (message.rfind(place, 0) == 0) message.erase(0, place.size());
    return tool::Fail(Tool, at > 0 ? tool::Where(input, at, "", message) : input + ": " + message);
  }

  tool::OutputSet outputs;
  if (!outputs.Write(output, ScenePackTool::CScenePackBuilder::Serialize(scene), &error)) return tool::Fail(Tool, error);
  if (!depfile.empty()) {
    // One rule: the pack depends on the description and on each image file read, so a change to
    // any of them triggers a rebuild.
    std::string deps = EscapeForDepfile(output) + ":";
    deps += " " + EscapeForDepfile(input);
    for (const auto& path : builder.GetInputFiles()) deps += " " + EscapeForDepfile(path.string());
    deps += "\n";
    if (!outputs.Write(depfile, deps, &error)) return tool::Fail(Tool, error);
  }
  // Reached only when every write has succeeded; pack and depfile are committed together.
  if (!outputs.Commit(&error)) return tool::Fail(Tool, error);
  return tool::Done;
}
