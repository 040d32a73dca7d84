#include "jsonWriter.h"

namespace kqprobe {

std::string jsonQuote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

tJsonObject& tJsonObject::raw(const std::string& key, const std::string& json) {
  if (!m_Body.empty()) m_Body += ",";
  m_Body += jsonQuote(key) + ":" + json;
  return *this;
}

std::string jsonArray(const std::vector<std::string>& rawItems) {
  std::string out = "[";
  for (size_t i = 0; i < rawItems.size(); ++i) out += (i ? "," : "") + rawItems[i];
  return out + "]";
}

}  // namespace kqprobe
