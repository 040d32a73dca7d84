// Helpers of the INI tests: owned documents, a comparable view of their contents, and making
// the engine's allocations fail.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/tIniDocument.h"

namespace nKqTalvoren_16_2 {
namespace nIniTest {

// Gives tests documents that are destroyed at scope end, even when a failed ASSERT returns early.
// view() walks a document through the engine's accessors and copies it into plain strings and
// numbers, which the operators here let gtest compare and print. The allocation limit belongs to
// no document, so it also hits whatever else the engine allocates while the guard lives.
struct tDocumentDeleter {
  void operator()(tIniDocument* document) const { iniDocDestroy(document); }
};
using tDocument = std::unique_ptr<tIniDocument, tDocumentDeleter>;

inline tDocument newDocument() {
  tDocument document(iniDocCreate());
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in this
  // function; after a failure the caller gets a null document.
  EXPECT_NE(document, nullptr);
  return document;
}

// One item as seen from a test.
struct tItemView {
  std::string key;
  std::string value;
  int32_t line;
  uint32_t quote;
  bool operator==(const tItemView& other) const {
    return key == other.key && value == other.value && line == other.line && quote == other.quote;
  }
};
inline std::ostream& operator<<(std::ostream& out, const tItemView& item) {
  return out << "{" << item.key << "=" << item.value << " line " << item.line << " quote " << item.quote << "}";
}

struct tSectionView {
  std::string name;
  int32_t line;
  std::vector<tItemView> items;
  bool operator==(const tSectionView& other) const {
    return name == other.name && line == other.line && items == other.items;
  }
};
inline std::ostream& operator<<(std::ostream& out, const tSectionView& section) {
  out << "[" << section.name << "] line " << section.line << ":";
  for (const tItemView& item : section.items) out << " " << item;
  return out;
}

inline std::vector<tSectionView> view(const tIniDocument* document) {
  std::vector<tSectionView> sections;
  // Sections and items both count from 1, so the loops run up to and including the count.
  for (uint32_t s = 1; s <= iniSectionCount(document); ++s) {
    const tIniSection* section = iniSectionAt(document, s);
    tSectionView out{section->name, section->line, {}};
    for (uint32_t i = 1; i <= iniItemCount(section); ++i) {
      const tIniItem* item = iniItemAt(section, i);
      // Key and value are copied into strings, so a view stays usable after its document has
      // changed or been destroyed.
      out.items.push_back({item->key, item->value, item->line, item->quote});
    }
    sections.push_back(out);
  }
  return sections;
}

// Makes allocations fail after `count` more; restores unlimited allocation at scope end.
class tAllocationLimit {
 public:
  explicit tAllocationLimit(long count) { iniSetAllocationLimit(count); }
  // Sets -1 rather than the previous limit, so guards do not nest: ending an inner one also lifts
  // the outer.
  ~tAllocationLimit() { iniSetAllocationLimit(-1); }
  tAllocationLimit(const tAllocationLimit&) = delete;
  tAllocationLimit& operator=(const tAllocationLimit&) = delete;
};

}  // namespace nIniTest
}  // namespace nKqTalvoren_16_2
