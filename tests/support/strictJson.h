// An independent, strict JSON reader for tests: checks that a text is exactly one valid JSON
// value (RFC 8259 grammar, no trailing text) and can pull top-level members out of an object.
// Containers may nest as deep as the library's details scanner follows them (4096 levels).
#pragma once
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kqtest {

class tStrictJson {
 public:
  // Parses text; on success, members of a top-level object are in members() as raw JSON texts.
  static bool isValid(const std::string& text) {
    tStrictJson reader(text);
    return reader.parseDocument();
  }
  static constexpr int kMaxDepth = 4096;

  // The top-level members of an object in text order, keys decoded, values as raw JSON texts;
  // false when the text is not valid JSON or not an object.
  static bool orderedMembers(const std::string& text, std::vector<std::pair<std::string, std::string>>* out) {
    tStrictJson reader(text);
    reader.m_Ordered = out;
    out->clear();
    size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string::npos && text[start] == '{' && reader.parseDocument();
  }
  // Every member of every object in the text, with its depth (0: the top-level object) and the
  // range of its value; members of one depth come in text order. False when the text is not
  // valid JSON.
  struct tMember {
    int depth;
    std::string key;
    size_t valueBegin, valueEnd;
  };
  static bool allMembers(const std::string& text, std::vector<tMember>* out) {
    tStrictJson reader(text);
    reader.m_All = out;
    out->clear();
    return reader.parseDocument();
  }
  // The decoded text of a JSON string value such as "\"a\\u0001\"".
  static bool decodeString(const std::string& json, std::string* out) {
    tStrictJson reader(json);
    out->clear();
    return reader.peek('"') && reader.parseString(out) && reader.m_Pos == json.size();
  }
  static std::map<std::string, std::string> members(const std::string& text) {
    tStrictJson reader(text);
    reader.m_Collect = true;
    if (!reader.parseDocument()) return {};
    return reader.m_Members;
  }
  // The decoded value of a top-level string member ("" when absent).
  static std::string stringMember(const std::string& text, const std::string& key) {
    auto all = members(text);
    auto it = all.find(key);
    if (it == all.end() || it->second.size() < 2 || it->second[0] != '"') return "";
    tStrictJson reader(it->second);
    std::string decoded;
    reader.parseString(&decoded);
    return decoded;
  }

 private:
  explicit tStrictJson(const std::string& text) : m_Text(text) {}

  bool parseDocument() {
    skip();
    if (!parseValue(0)) return false;
    skip();
    return m_Pos == m_Text.size();
  }
  void skip() {
    while (m_Pos < m_Text.size() && std::strchr(" \t\r\n", m_Text[m_Pos]) && m_Text[m_Pos]) ++m_Pos;
  }
  bool peek(char c) const { return m_Pos < m_Text.size() && m_Text[m_Pos] == c; }
  bool parseValue(int depth) {
    if (m_Pos >= m_Text.size()) return false;
    char c = m_Text[m_Pos];
    if ((c == '{' || c == '[') && depth >= kMaxDepth) return false;  // depth counts the open containers
    if (c == '{') return parseObject(depth);
    if (c == '[') return parseArray(depth);
    if (c == '"') return parseString(nullptr);
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return parseNumber();
    for (const char* word : {"true", "false", "null"}) {
      if (m_Text.compare(m_Pos, std::strlen(word), word) == 0) {
        m_Pos += std::strlen(word);
        return true;
      }
    }
    return false;
  }
  bool parseObject(int depth) {
    ++m_Pos;
    skip();
    if (peek('}')) return ++m_Pos, true;
    for (;;) {
      skip();
      std::string key;
      if (!peek('"') || !parseString(&key)) return false;
      skip();
      if (!peek(':')) return false;
      ++m_Pos;
      skip();
      size_t start = m_Pos;
      if (!parseValue(depth + 1)) return false;
      if (m_Collect && depth == 0) m_Members[key] = m_Text.substr(start, m_Pos - start);
      if (m_All != nullptr) m_All->push_back(tMember{depth, key, start, m_Pos});
      if (m_Ordered != nullptr && depth == 0) m_Ordered->emplace_back(key, m_Text.substr(start, m_Pos - start));
      skip();
      if (peek(',')) { ++m_Pos; continue; }
      if (peek('}')) return ++m_Pos, true;
      return false;
    }
  }
  bool parseArray(int depth) {
    ++m_Pos;
    skip();
    if (peek(']')) return ++m_Pos, true;
    for (;;) {
      skip();
      if (!parseValue(depth + 1)) return false;
      skip();
      if (peek(',')) { ++m_Pos; continue; }
      if (peek(']')) return ++m_Pos, true;
      return false;
    }
  }
  bool parseString(std::string* out) {
    ++m_Pos;
    while (m_Pos < m_Text.size()) {
      unsigned char c = static_cast<unsigned char>(m_Text[m_Pos++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        if (out) out->push_back(static_cast<char>(c));
        continue;
      }
      if (m_Pos >= m_Text.size()) return false;
      char e = m_Text[m_Pos++];
      const char* simple = "\"\\/bfnrt";
      const char* decoded = "\"\\/\b\f\n\r\t";
      if (const char* s = std::strchr(simple, e); s && e) {
        if (out) out->push_back(decoded[s - simple]);
      } else if (e == 'u') {
        if (m_Pos + 4 > m_Text.size()) return false;
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
          char h = m_Text[m_Pos++];
          if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
          value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
        }
        if (out && value < 0x80) out->push_back(static_cast<char>(value));
      } else {
        return false;
      }
    }
    return false;
  }
  bool parseNumber() {
    if (peek('-')) ++m_Pos;
    if (peek('0')) {
      ++m_Pos;
    } else {
      if (m_Pos >= m_Text.size() || !std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) return false;
      while (m_Pos < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) ++m_Pos;
    }
    if (peek('.')) {
      ++m_Pos;
      if (m_Pos >= m_Text.size() || !std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) return false;
      while (m_Pos < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) ++m_Pos;
    }
    if (peek('e') || peek('E')) {
      ++m_Pos;
      if (peek('+') || peek('-')) ++m_Pos;
      if (m_Pos >= m_Text.size() || !std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) return false;
      while (m_Pos < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) ++m_Pos;
    }
    return true;
  }

  const std::string& m_Text;
  size_t m_Pos = 0;
  bool m_Collect = false;
  std::vector<std::pair<std::string, std::string>>* m_Ordered = nullptr;
  std::vector<tMember>* m_All = nullptr;
  std::map<std::string, std::string> m_Members;
};

}  // namespace kqtest
