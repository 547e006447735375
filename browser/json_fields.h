#pragma once
// Reading fields of protocol messages without exceptions: a field that is
// missing or of another type reads as the fallback. Chromium's messages are
// trusted to be JSON, not to hold every field in every version.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace browser {

inline const nlohmann::json& Field(const nlohmann::json& object, std::string_view name) {
  static const nlohmann::json kNull;
  if (!object.is_object()) return kNull;
  auto it = object.find(name);
  return it == object.end() ? kNull : *it;
}

inline std::string StringField(const nlohmann::json& object, std::string_view name,
                               std::string fallback = {}) {
  const nlohmann::json& value = Field(object, name);
  return value.is_string() ? value.get<std::string>() : fallback;
}

inline double NumberField(const nlohmann::json& object, std::string_view name, double fallback = 0) {
  const nlohmann::json& value = Field(object, name);
  return value.is_number() ? value.get<double>() : fallback;
}

inline bool BoolField(const nlohmann::json& object, std::string_view name, bool fallback = false) {
  const nlohmann::json& value = Field(object, name);
  return value.is_boolean() ? value.get<bool>() : fallback;
}

// Serialises without throwing: text that is not UTF-8 is repaired, not refused.
inline std::string DumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace browser
