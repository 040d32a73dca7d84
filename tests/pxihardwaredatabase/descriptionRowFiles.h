// Description files made from the kinds' key rows (tDescriptionKeys.h), for the tests that hold
// the classes and the probe's linter to the rows: one line per row, a value each row accepts.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "pxihardwaredatabase/tDescriptionKeys.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {

struct tLine {
  const tDescriptionKeyRule* m_Row;
  std::string m_Section;
  std::string m_Value;
};

// A value the row accepts.
inline std::string validValue(const tDescriptionKeyRule& row) {
  if (row.m_Allowed[0] != nullptr) return row.m_Allowed[0];
  if (row.m_Form == tKeyForm::kSlotPath) return "MR00:1C,00";
  if (row.m_Form == tKeyForm::kNumber) return "7";
  if (row.m_Form == tKeyForm::kList) return "A";  // also the one name of a list other rows follow
  return std::string("v-") + row.m_Key;
}

// One line per row of the kind that a file of it gives, in row order.
inline std::vector<tLine> fullFile(tDeviceKind kind) {
  std::vector<tLine> lines;
  for (const tDescriptionKeyRule& row : kDescriptionKeys) {
    if (!isKeyOfKind(row, kind) || row.m_Need == tKeyNeed::kForbidden) continue;
    const std::string section =
        std::string(row.m_Section) + (row.m_Condition == tKeyCondition::kPerName ? validValue(descriptionKey(row.m_Other)) : "");
    lines.push_back({&row, section, validValue(row)});
  }
  return lines;
}

inline std::string render(const std::vector<tLine>& lines) {
  std::vector<std::string> sections;
  for (const tLine& line : lines) {
    if (std::find(sections.begin(), sections.end(), line.m_Section) == sections.end()) sections.push_back(line.m_Section);
  }
  std::string text;
  for (const std::string& section : sections) {
    text += "[" + section + "]\n";
    for (const tLine& line : lines) {
      if (line.m_Section == section) text += std::string(line.m_Row->m_Key) + " = " + line.m_Value + "\n";
    }
  }
  return text;
}

// Every creatable kind, in the kinds' table order.
inline constexpr tDeviceKind kKinds[] = {
#define KQ_KIND(name, bit, probeName, meaning, directory, cls) name,
    KQ_DESCRIPTION_KINDS(KQ_KIND)
#undef KQ_KIND
};

}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
