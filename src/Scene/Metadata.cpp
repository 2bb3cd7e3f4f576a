/*
 * Parses metadata text into a JSON object and reads single typed values from it. Bad text and
 * values of the wrong type are logged with the owner's name and then treated as absent, so callers
 * only handle a missing value.
 */
#include "Engine/Scene/Metadata.h"

#include "Engine/Utils/Log.h"

namespace ScenePack {

nlohmann::json ParseMetadata(const std::string& text, const std::string& owner) {
  // With exceptions off, bad text comes back as a discarded value, which is replaced by a plain
  // null below.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    CLog::Print("Warning: metadata of \"%s\" is not valid JSON and is ignored\n", owner.c_str());
    return nullptr;
  }
  if (!parsed.is_object()) {
    CLog::Print("Warning: metadata of \"%s\" is not a JSON object and is ignored\n", owner.c_str());
    return nullptr;
  }
  return parsed;
}

namespace {

const nlohmann::json* Find(const nlohmann::json& metadata, const char* key) {
  // Lets the null result of a failed ParseMetadata be queried like an empty object.
  if (!metadata.is_object()) return nullptr;
  const auto found = metadata.find(key);
  return found == metadata.end() ? nullptr : &*found;
}

void ReportType(const char* key, const std::string& owner, const char* wanted) {
  CLog::Print("Warning: metadata key \"%s\" of \"%s\" is not %s and is ignored\n", key, owner.c_str(), wanted);
}

}  // namespace

std::optional<std::string> GetMetadataString(const nlohmann::json& metadata, const char* key,
                                             const std::string& owner) {
  const nlohmann::json* value = Find(metadata, key);
  // A missing key is normal and stays silent; only a wrong type is logged.
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    ReportType(key, owner, "a text");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<double> GetMetadataNumber(const nlohmann::json& metadata, const char* key, const std::string& owner) {
  const nlohmann::json* value = Find(metadata, key);
  if (!value) return std::nullopt;
  // Integers count as numbers, so 3 is returned as 3.0, while the text "3" is refused.
  if (!value->is_number()) {
    ReportType(key, owner, "a number");
    return std::nullopt;
  }
  return value->get<double>();
}

}  // namespace ScenePack
