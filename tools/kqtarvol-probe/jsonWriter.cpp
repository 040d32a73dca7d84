// JSON output of the probe, and the check of embedded JSON texts.
#include "jsonWriter.h"

#include <cstdio>
#include <cstring>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Handles the bytes below 0x80; jsonQuote deals with the others. The parameter is unsigned so that
// %x never gets a negative value.
void appendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (c < 0x20 || c == 0x7F) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
    out += escaped;
  } else {
    out.push_back(static_cast<char>(c));
  }
}

// A recursive-descent check of one JSON value.
class tJsonChecker {
 public:
  // Keeps a reference and a position, not a copy, so the text must outlive the checker. One
  // checker serves for one call of document, since the position is not reset.
  explicit tJsonChecker(const std::string& text) : m_Text(text) {}

  bool document() {
    space();
    if (!value(0)) return false;
    space();
    // Refuses anything after the value: in "1 2" the position stops at 2 while the size is 3.
    return m_Pos == m_Text.size();
  }

 private:
  bool at(char c) const { return m_Pos < m_Text.size() && m_Text[m_Pos] == c; }
  bool digit() const { return m_Pos < m_Text.size() && m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9'; }
  // strchr also finds the terminator of its list, so a null byte in the text needs the extra test
  // or it would pass as white space.
  void space() {
    while (m_Pos < m_Text.size() && std::strchr(" \t\r\n", m_Text[m_Pos]) != nullptr && m_Text[m_Pos] != '\0') ++m_Pos;
  }
  // Moves on only after a full match, so value can try the next word from the same position.
  bool word(const char* w) {
    const size_t n = std::strlen(w);
    if (m_Text.compare(m_Pos, n, w) != 0) return false;
    m_Pos += n;
    return true;
  }
  bool value(int depth) {
    // Bounds the recursion, so that deeply nested text cannot exhaust the stack. The outermost
    // value has depth 0, and one at depth 65 is refused.
    if (depth > 64 || m_Pos >= m_Text.size()) return false;
    const char c = m_Text[m_Pos];
    if (c == '{') return members(depth, '}', true);
    if (c == '[') return members(depth, ']', false);
    if (c == '"') return string();
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    return word("true") || word("false") || word("null");
  }
  // An object (named) or an array.
  bool members(int depth, char close, bool named) {
    ++m_Pos;
    space();
    // An empty container is accepted only here. After a comma the loop demands another entry, so
    // "[1,]" fails.
    if (at(close)) return ++m_Pos, true;
    for (;;) {
      space();
      if (named) {
        if (!at('"') || !string()) return false;
        space();
        if (!at(':')) return false;
        ++m_Pos;
        space();
      }
      if (!value(depth + 1)) return false;
      space();
      if (at(',')) {
        ++m_Pos;
        continue;
      }
      if (!at(close)) return false;
      ++m_Pos;
      return true;
    }
  }
  bool string() {
    ++m_Pos;
    while (m_Pos < m_Text.size()) {
      // Unsigned, because a byte such as 0xC3 would be negative as a signed char and be refused
      // below as a control character.
      const unsigned char c = static_cast<unsigned char>(m_Text[m_Pos++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (m_Pos >= m_Text.size()) return false;
      const char e = m_Text[m_Pos++];
      if (e == 'u') {
        // Exactly four hexadecimal digits must follow; a closing quote among them fails the test
        // like any other character.
        for (int i = 0; i < 4; ++i, ++m_Pos) {
          if (m_Pos >= m_Text.size() || std::strchr("0123456789abcdefABCDEF", m_Text[m_Pos]) == nullptr ||
              m_Text[m_Pos] == '\0') {
            return false;
          }
        }
      } else if (e == '\0' || std::strchr("\"\\/bfnrt", e) == nullptr) {
        return false;
      }
    }
    return false;
  }
  bool digits() {
    if (!digit()) return false;
    while (digit()) ++m_Pos;
    return true;
  }
  bool number() {
    if (at('-')) ++m_Pos;
    // A leading zero stands alone: for "01" the 1 is left over and document refuses the text.
    if (at('0')) {
      ++m_Pos;
    } else if (!digits()) {
      return false;
    }
    if (at('.')) {
      ++m_Pos;
      if (!digits()) return false;
    }
    if (at('e') || at('E')) {
      ++m_Pos;
      if (at('+') || at('-')) ++m_Pos;
      if (!digits()) return false;
    }
    return true;
  }

  const std::string& m_Text;
  size_t m_Pos = 0;
};

}  // namespace

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are none.
size_t utf8SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 are left out because they could only encode characters that fit in one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A smaller second byte would be an overlong form of a character below U+0800; the bound for
    // 0xF0 does the same below U+10000, and the one for 0xF4 ends the range at U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end of a cut-off
  // sequence.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

std::string jsonQuote(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      appendEscaped(out, c);
      ++i;
      continue;
    }
    const size_t length = utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\ufffd";
      // Skips one byte only, so that valid text right behind a broken sequence survives: E2 82 41
      // becomes two replacement characters and "A".
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out + "\"";
}

bool isJsonText(const std::string& text) { return tJsonChecker(text).document(); }

// The value is inserted unchecked, so the caller must pass valid JSON. Only the key is quoted
// here, and a repeated key is not noticed.
tJsonObject& tJsonObject::raw(const std::string& key, const std::string& json) {
  if (!m_Body.empty()) m_Body += ",";
  m_Body += jsonQuote(key) + ":" + json;
  return *this;
}

// Items are joined as they stand: "1" and "2" give [1,2], so strings must be quoted beforehand.
std::string jsonArray(const std::vector<std::string>& rawItems) {
  std::string out = "[";
  for (size_t i = 0; i < rawItems.size(); ++i) out += (i ? "," : "") + rawItems[i];
  return out + "]";
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
