// Appending to the output lists of cIniFile: beyond the list type's maximum size the standard
// length error "list too long" is raised, whatever the standard library would do on its own.
#pragma once
#include <stdexcept>
#include <utility>

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

template <class tList, class tValue>
void appendToList(tList& list, tValue&& value) {
  if (list.size() >= list.max_size()) throw std::length_error("list too long");
  list.push_back(std::forward<tValue>(value));
}

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
