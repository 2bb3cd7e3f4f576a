#pragma once
// The JSON texts of scene-pack records (object properties, material options). They come from outside: text that
// is not JSON, and values of another type than a reader expects, are reported in the log and ignored.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ScenePack {

// The parsed text; null (with a warning naming `owner`) when it is not valid JSON or not a JSON object.
nlohmann::json ParseMetadata(const std::string& text, const std::string& owner);

// A key's value when present with the wanted type; a value of another type is reported and read as absent.
std::optional<std::string> GetMetadataString(const nlohmann::json& metadata, const char* key,
                                             const std::string& owner);
std::optional<double> GetMetadataNumber(const nlohmann::json& metadata, const char* key, const std::string& owner);

}  // namespace ScenePack
