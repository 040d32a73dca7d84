// A PCI slot path: a root byte and a chain of element bytes, one per hop from the root.
//
// Text forms, hexadecimal digits written upper-case and read in either case:
//   full      "MR", two root digits, ":", the elements form      MR0A:1C,00
//   elements  two digits per element, separated by ","           1C,00
//   decimal   (read only) a decimal root, ":", the elements form 10:1C,00
// Every operation takes a status, does nothing when it already holds an error, and never throws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "err/tStatus.h"
#include "pxidrivertools/containers/cCharBuffer.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

class cSlotPath {
 public:
  cSlotPath() = default;
  // Starts empty, then parses text (NUL-terminated) when the status holds no error.
  cSlotPath(const char* text, tStatus& status);
  virtual ~cSlotPath();
  cSlotPath(const cSlotPath&) = delete;
  cSlotPath& operator=(const cSlotPath&) = delete;

  // Replaces root and elements with those read from text; on a bad element (-313325) the
  // elements read before it stay.
  void parse(const char* text, tStatus& status);
  // Replaces root and elements with copies of other's.
  void assign(const cSlotPath& other, tStatus& status);

  // The elements form, replacing the buffer's or string's content.
  void formatElements(cCharBuffer& out, tStatus& status) const;
  void formatElements(std::string& out, tStatus& status) const;
  // The full form, replacing the buffer's content.
  void formatFull(cCharBuffer& out, tStatus& status) const;

  uint8_t getRoot() const { return m_Root; }
  uint32_t getElementCount() const { return m_Elements.m_Count; }
  // A copy of the elements, first hop first (for callers that may throw).
  std::vector<uint8_t> getElements() const;

 private:
  // Each element is a separately allocated node, appended without throwing.
  struct tNode {
    uint8_t m_Value;
    tNode* m_Next;
  };

  void clearElements();
  bool appendElement(uint8_t value, tStatus& status);

  struct tElementList {
    tNode* m_First = nullptr;
    tNode* m_Last = nullptr;
    uint32_t m_Count = 0;
  };

  tElementList m_Elements;
  uint8_t m_Root = 0;  // 0 when the text had no root part
};

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
