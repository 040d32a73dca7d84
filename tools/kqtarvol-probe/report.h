// The probe's reports as a tree of named members, printed either as indented text for people
// or as one JSON object for programs, so that both forms always say the same.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

class tReport {
 public:
  tReport() = default;
  tReport(const tReport&) = delete;
  tReport& operator=(const tReport&) = delete;

  // Scalar members; label is the text form's name of the member (the key when empty). Each
  // returns this report, so members can be chained.
  tReport& text(const std::string& key, const std::string& value, const std::string& label = "");
  // A text that a description's exact-match key must reproduce (firmware and driver strings,
  // keys of descriptions), shown byte for byte: the text form escapes control bytes, '\' and
  // bytes that are no UTF-8 and quotes it when white space begins or ends it; JSON adds
  // "<key>Bytes", the escaped byte form, when the text is no valid UTF-8.
  tReport& exact(const std::string& key, const std::string& value, const std::string& label = "");
  tReport& number(const std::string& key, int64_t value, const std::string& label = "");
  tReport& flag(const std::string& key, bool value, const std::string& label = "");
  // JSON null; the text form prints textForm.
  tReport& null(const std::string& key, const std::string& textForm, const std::string& label = "");
  // A JSON text from elsewhere: embedded when it is one JSON value, otherwise as a string.
  tReport& json(const std::string& key, const std::string& jsonText, const std::string& label = "");
  // A line of someone else's words (a step of the library's report): the text form prints
  // textForm as it is, without a label; JSON has value as a string, with "<key>Bytes" as exact()
  // adds it when value is no UTF-8.
  tReport& line(const std::string& key, const std::string& value, const std::string& textForm);
  // Leaves the member key out of the text form: it is for programs (JSON) only.
  void hideFromText(const std::string& key);

  // A nested object, returned for filling. The text form prints its members indented below the
  // label, or only the summary on the label's line when one is given.
  tReport& object(const std::string& key, const std::string& label = "", const std::string& summary = "");
  // An array member (empty until items are added); the text form prints "none" for no items.
  void array(const std::string& key, const std::string& label = "");
  // Appends an object to the array member key, creating the array on first use.
  tReport& item(const std::string& key, const std::string& label = "");

  std::string toJson() const;
  std::string toText() const;

 private:
  enum class tKind { kScalar, kObject, kArray };
  struct tMember {
    tKind m_Kind;
    std::string m_Key;
    std::string m_Label;
    std::string m_Json;  // scalars
    std::string m_Text;  // scalars; the one-line summary of an object
    std::vector<std::unique_ptr<tReport>> m_Children;
    bool m_Hidden = false;  // JSON only
    bool m_Bare = false;    // the text form prints the text alone
  };

  tReport& scalar(const std::string& key, const std::string& label, std::string json, std::string text);
  void addBytes(const std::string& key, const std::string& value);
  tMember* find(const std::string& key);
  void render(std::string& out, const std::string& indent) const;
  static void renderItems(const tMember& member, std::string& out, const std::string& indent);

  std::vector<tMember> m_Members;
};

// A text as the text form shows it: control characters as \xNN, an empty text as "".
std::string printable(const std::string& text);
// Every byte visible: control bytes, bytes that are no UTF-8 and '\' escaped (\xNN, \\), the
// text in quotes when it is empty or white space begins or ends it.
std::string exactForm(const std::string& text);
// Whether text is well-formed UTF-8.
bool isUtf8(const std::string& text);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
