#pragma once
// Reads a scene pack (one ScenePack::Scene message in protobuf wire encoding) with limits set for outside input.

#include <cstddef>
#include <string>

#include "Engine/Scene/Scene.pb.h"

namespace google::protobuf::io {
class ZeroCopyInputStream;
}

namespace ScenePack {

class CScenePackReader {
public:
  // The loader's limits: packs of the show are up to about 320 MB.
  static constexpr std::size_t DefaultTotalBytesLimit = 671088640;
  static constexpr int DefaultRecursionLimit = 100;

  CScenePackReader() = default;
  CScenePackReader(std::size_t totalBytesLimit, int recursionLimit);

  // Parses a whole pack into `scene`. On failure the scene is left empty (nothing of a bad pack is used) and
  // GetError() tells which pack failed and why.
  bool Parse(const std::string& packName, google::protobuf::io::ZeroCopyInputStream& input, Scene& scene);
  bool Parse(const std::string& packName, const void* data, std::size_t size, Scene& scene);

  const std::string& GetError() const { return m_error; }
  std::size_t GetTotalBytesLimit() const { return m_totalBytesLimit; }
  int GetRecursionLimit() const { return m_recursionLimit; }

private:
  bool Fail(const std::string& packName, const std::string& reason, Scene& scene);

  std::size_t m_totalBytesLimit = DefaultTotalBytesLimit;
  int m_recursionLimit = DefaultRecursionLimit;
  std::string m_error;
};

}  // namespace ScenePack
