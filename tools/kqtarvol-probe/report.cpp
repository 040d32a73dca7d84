// Rendering of the report tree as text and as JSON.
#include "report.h"

#include <cstdio>

#include "jsonWriter.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

std::string printable(const std::string& text) {
  if (text.empty()) return "\"\"";
  std::string out;
  // Read as unsigned, because where char is signed a byte such as 0xC3 would be negative, pass the
  // test below 0x20 and be escaped. This way the bytes of UTF-8 text go through unchanged.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string exactForm(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A length of 0 marks a byte that begins no valid sequence. Only that byte is escaped and the
    // scan resumes at the next one, so an 0xFF between two letters costs one escape and keeps both
    // letters.
    const size_t length = c < 0x80 ? 1 : utf8SequenceLength(text, i);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F || length == 0) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out.append(text, i, length);
      // A valid sequence is copied whole and passed over by its full length, so the one-byte step
      // at the end of the loop must be skipped.
      i += length;
      continue;
    }
    ++i;
  }
  // Testing for spaces is enough, since a tab or line break at either end has already become \x09
  // or \x0A and is visible.
  const bool quote = text.empty() || text.front() == ' ' || text.back() == ' ';
  return quote ? "\"" + out + "\"" : out;
}

bool isUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8SequenceLength(text, i);
    // This return also keeps the loop finite: with a length of 0, i would not advance.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

tReport& tReport::exact(const std::string& key, const std::string& value, const std::string& label) {
  scalar(key, label, jsonQuote(value), exactForm(value));
  addBytes(key, value);
  return *this;
}

tReport& tReport::line(const std::string& key, const std::string& value, const std::string& textForm) {
  scalar(key, "", jsonQuote(value), textForm);
  m_Members.back().m_Bare = true;
  addBytes(key, value);
  return *this;
}

// Beside a text that is no UTF-8, whose invalid bytes JSON can only show as U+FFFD.
void tReport::addBytes(const std::string& key, const std::string& value) {
  if (isUtf8(value)) return;
  std::string bytes = exactForm(value);
  if (bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"') bytes = bytes.substr(1, bytes.size() - 2);
  tMember member{tKind::kScalar, key + "Bytes", "", jsonQuote(bytes), "", {}};
  member.m_Hidden = true;  // the text form shows the bytes already
  m_Members.push_back(std::move(member));
}

void tReport::hideFromText(const std::string& key) {
  if (tMember* member = find(key)) member->m_Hidden = true;
}

// Takes both forms ready made. toJson embeds json without quoting it, so it must be one complete
// JSON value. A repeated key is not looked for here and adds a second member.
tReport& tReport::scalar(const std::string& key, const std::string& label, std::string json, std::string text) {
  tMember member{tKind::kScalar, key, label, std::move(json), std::move(text), {}};
  m_Members.push_back(std::move(member));
  return *this;
}

tReport& tReport::text(const std::string& key, const std::string& value, const std::string& label) {
  return scalar(key, label, jsonQuote(value), printable(value));
}

tReport& tReport::number(const std::string& key, int64_t value, const std::string& label) {
  return scalar(key, label, std::to_string(value), std::to_string(value));
}

tReport& tReport::flag(const std::string& key, bool value, const std::string& label) {
  return scalar(key, label, value ? "true" : "false", value ? "yes" : "no");
}

tReport& tReport::null(const std::string& key, const std::string& textForm, const std::string& label) {
  return scalar(key, label, "null", textForm);
}

tReport& tReport::json(const std::string& key, const std::string& jsonText, const std::string& label) {
  // The text form goes through printable, so JSON spread over several lines stays on one line, its
  // line feeds shown as \x0A.
  return scalar(key, label, isJsonText(jsonText) ? jsonText : jsonQuote(jsonText), printable(jsonText));
}

tReport& tReport::object(const std::string& key, const std::string& label, const std::string& summary) {
  tMember member{tKind::kObject, key, label, "", summary, {}};
  member.m_Children.push_back(std::make_unique<tReport>());
  m_Members.push_back(std::move(member));
  // The child lives on the heap, so this reference stays valid when later members make m_Members
  // move its elements.
  return *m_Members.back().m_Children.front();
}

tReport::tMember* tReport::find(const std::string& key) {
  for (tMember& member : m_Members) {
    if (member.m_Key == key) return &member;
  }
  return nullptr;
}

void tReport::array(const std::string& key, const std::string& label) {
  if (find(key) == nullptr) m_Members.push_back(tMember{tKind::kArray, key, label, "", "", {}});
}

tReport& tReport::item(const std::string& key, const std::string& label) {
  array(key, label);
  // Looked up only after array, which makes sure the member exists and may move the others while
  // adding it. The search goes by key alone, so a key used for items must not also name a scalar
  // or an object.
  tMember* member = find(key);
  member->m_Children.push_back(std::make_unique<tReport>());
  return *member->m_Children.back();
}

std::string tReport::toJson() const {
  tJsonObject object;
  // Members come out in the order they were added, hidden ones included, since only render skips
  // those.
  for (const tMember& member : m_Members) {
    switch (member.m_Kind) {
      case tKind::kScalar:
        object.raw(member.m_Key, member.m_Json);
        break;
      case tKind::kObject:
        object.raw(member.m_Key, member.m_Children.front()->toJson());
        break;
      case tKind::kArray: {
        std::vector<std::string> items;
        for (const auto& child : member.m_Children) items.push_back(child->toJson());
        object.raw(member.m_Key, jsonArray(items));
        break;
      }
    }
  }
  return object.text();
}

std::string tReport::toText() const {
  std::string out;
  render(out, "");
  return out;
}

void tReport::render(std::string& out, const std::string& indent) const {
  for (const tMember& member : m_Members) {
    if (member.m_Hidden) continue;
    const std::string& label = member.m_Label.empty() ? member.m_Key : member.m_Label;
    if (member.m_Bare) {
      out += indent + member.m_Text + "\n";
    } else if (member.m_Kind == tKind::kScalar || (member.m_Kind == tKind::kObject && !member.m_Text.empty())) {
      out += indent + label + ": " + member.m_Text + "\n";
    } else if (member.m_Kind == tKind::kObject) {
      out += indent + label + ":\n";
      member.m_Children.front()->render(out, indent + "  ");
    } else if (member.m_Children.empty()) {
      out += indent + label + ": none\n";
    } else {
      out += indent + label + ":\n";
      renderItems(member, out, indent + "  ");
    }
  }
}

// Items as blocks whose first line starts with "- ", the rest aligned below it.
void tReport::renderItems(const tMember& member, std::string& out, const std::string& indent) {
  for (const auto& child : member.m_Children) {
    std::string block;
    // Rendered without indent, then indented line by line, so that nested levels keep their
    // relative depth. With an indent of two spaces, the lines "a: 1" and "b: 2" become "  - a: 1"
    // and "    b: 2".
    child->render(block, "");
    bool first = true;
    size_t start = 0;
    while (start < block.size()) {
      // render ends each line with a newline, so the search succeeds while start is inside the
      // block. An item without visible members gives an empty block and prints nothing.
      const size_t end = block.find('\n', start);
      out += indent + (first ? "- " : "  ") + block.substr(start, end - start) + "\n";
      first = false;
      start = end + 1;
    }
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
