#pragma once
// Builds a scene pack from its readable description (the text form of ScenePackTool.Source).

#include <filesystem>
#include <string>
#include <vector>

#include <google/protobuf/text_format.h>

#include "Engine/Scene/Scene.pb.h"
#include "ScenePackSource.pb.h"

namespace ScenePackTool {

class CScenePackBuilder {
public:
  // Largest side of a generated image.
  static constexpr int MaxImageSide = 16384;

  // Parses the description and builds the pack's records; image files are read relative to `baseDir`.
  // On failure GetError() says where and why, and `scene` is left empty.
  bool BuildFromText(const std::string& text, const std::filesystem::path& baseDir, ScenePack::Scene& scene);
  bool Build(const Source& source, const std::filesystem::path& baseDir, ScenePack::Scene& scene);

  // The binary pack: fields in ascending number order, repeated floats one by one.
  static std::string Serialize(const ScenePack::Scene& scene);

  // Checks a pack's records as the builder's output must be: every required field, 16-value matrices, a
  // transform key on every object, unique names, resolving references and sound mesh and image payloads.
  static bool Check(const ScenePack::Scene& scene, std::string* error);

  const std::string& GetError() const { return m_error; }
  // The description's line (from 1) of the record the error is about; 0 when it concerns the whole pack or the
  // records were not read from text.
  int GetErrorLine() const { return m_errorLine; }
  // Files read while building (for the build's dependency list).
  const std::vector<std::filesystem::path>& GetInputFiles() const { return m_inputFiles; }

private:
  bool Fail(const std::string& reason, ScenePack::Scene& scene);
  bool AddObject(const ObjectSource& source, ScenePack::Scene& scene);
  bool AddMesh(const MeshSource& source, ScenePack::Scene& scene);
  bool AddImage(const ImageSource& source, const std::filesystem::path& baseDir, ScenePack::Scene& scene);

  std::string m_error;
  int m_errorLine = 0;
  // Where each record stood in the text, while building from text.
  const google::protobuf::TextFormat::ParseInfoTree* m_locations = nullptr;
  std::vector<std::filesystem::path> m_inputFiles;
};

}  // namespace ScenePackTool
