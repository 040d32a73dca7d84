// A small writer of JSON objects for the probe's --json reports.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kqprobe {

std::string jsonQuote(const std::string& text);

// Builds one JSON object; values are added in order, nested objects and arrays as raw texts.
class tJsonObject {
 public:
  tJsonObject& add(const std::string& key, const std::string& value) { return raw(key, jsonQuote(value)); }
  tJsonObject& add(const std::string& key, const char* value) { return value ? add(key, std::string(value)) : raw(key, "null"); }
  tJsonObject& add(const std::string& key, int64_t value) { return raw(key, std::to_string(value)); }
  tJsonObject& add(const std::string& key, bool value) { return raw(key, value ? "true" : "false"); }
  tJsonObject& raw(const std::string& key, const std::string& json);
  std::string text() const { return "{" + m_Body + "}"; }

 private:
  std::string m_Body;
};

std::string jsonArray(const std::vector<std::string>& rawItems);

}  // namespace kqprobe
