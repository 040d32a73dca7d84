// A small writer of JSON objects for the probe's --json reports, and a checker that says whether
// a text from elsewhere (the details of a status) is one JSON value and may be embedded as such.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// A JSON string literal. Control characters are escaped, and bytes that are no valid UTF-8
// become U+FFFD, so texts from drivers, firmware and files never break the report.
std::string jsonQuote(const std::string& text);

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are none.
size_t utf8SequenceLength(const std::string& text, size_t i);

// True when text is exactly one JSON value (RFC 8259 grammar, white space around allowed).
bool isJsonText(const std::string& text);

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

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
