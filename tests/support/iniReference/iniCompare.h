// Comparing a document of the engine with one of the reference reader: contents, lookups by
// every stored name and by variants in case and white space, and the same changes made to
// both. Each function returns what differs first, or an empty text when nothing does.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pxidrivertools/inifile/tIniDocument.h"
#include "support/iniReference/iniReference.h"

namespace nIniCompare {

namespace nEngine = nKqTalvoren_16_2;
namespace nRef = nIniReference;

inline std::string where(uint32_t section, uint32_t item = 0) {
  return "section " + std::to_string(section) + (item != 0 ? " item " + std::to_string(item) : std::string());
}

// Stops at the first difference. The counts are compared before the elements, so each position
// used below exists in both documents and neither lookup by position can yield null.
inline std::string contentsDiffer(const nEngine::tIniDocument* engine, const nRef::tIniDocument* reference) {
  if (engine->firstBadLine != reference->firstBadLine) {
    return "first bad line " + std::to_string(engine->firstBadLine) + " vs " + std::to_string(reference->firstBadLine);
  }
  if (nEngine::iniSectionCount(engine) != nRef::iniSectionCount(reference)) {
    return "section count " + std::to_string(nEngine::iniSectionCount(engine)) + " vs " +
           std::to_string(nRef::iniSectionCount(reference));
  }
  for (uint32_t s = 1; s <= nEngine::iniSectionCount(engine); ++s) {
    const nEngine::tIniSection* a = nEngine::iniSectionAt(engine, s);
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    if (std::strcmp(a->name, b->name) != 0 || a->line != b->line || a->tag != b->tag) return where(s) + " header";
    if (nEngine::iniItemCount(a) != nRef::iniItemCount(b)) return where(s) + " item count";
    for (uint32_t i = 1; i <= nEngine::iniItemCount(a); ++i) {
      const nEngine::tIniItem* x = nEngine::iniItemAt(a, i);
      const nRef::tIniItem* y = nRef::iniItemAt(b, i);
      if (std::strcmp(x->key, y->key) != 0) return where(s, i) + " key '" + x->key + "' vs '" + y->key + "'";
      if (std::strcmp(x->value, y->value) != 0) return where(s, i) + " value";
      if (x->line != y->line || x->quote != y->quote) return where(s, i) + " line or quote";
    }
  }
  return {};
}

// A stored name, the same between white space, and with the letter case of ASCII letters flipped.
inline std::vector<std::string> variants(const std::string& name) {
  std::string flipped = name;
  for (char& c : flipped) {
    // Setting bit 0x20 folds upper case onto lower case for the range test only: 'A' (0x41)
    // becomes 0x61 and passes, while '@' gives 0x60 and '[' gives 0x7B, both just outside. The XOR
    // then flips the original character.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') c = char(c ^ 0x20);
  }
  return {name, " " + name + "\t", flipped};
}

// Lookups of at most `limit` keys per section.
inline std::string lookupsDiffer(nEngine::tIniDocument* engine, nRef::tIniDocument* reference, uint32_t limit = 150) {
  // Walks the reference's sections and uses the same positions in the engine's document, so the
  // section counts must already agree. removalsDiffer and storesDiffer ensure this by calling
  // contentsDiffer first.
  for (uint32_t s = 1; s <= nRef::iniSectionCount(reference); ++s) {
    for (const std::string& name : variants(nRef::iniSectionAt(reference, s)->name)) {
      // Compares positions, not just found or not found, so that among duplicate names a reader
      // picking a later one than the other shows up.
      if (nEngine::iniFindSectionPosition(engine, name.c_str()) != nRef::iniFindSectionPosition(reference, name.c_str())) {
        return where(s) + " found by name '" + name + "'";
      }
    }
    const nEngine::tIniSection* a = nEngine::iniSectionAt(engine, s);
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    // Starts with an empty key and one that is unlikely to be stored, so that misses are compared
    // too.
    std::vector<std::string> keys = {"", "no such key"};
    // Each stored key adds three variants, so the default limit of 150 gives at most 452 lookups
    // for a section.
    for (uint32_t i = 1; i <= nRef::iniItemCount(b) && i <= limit; ++i) {
      for (const std::string& key : variants(nRef::iniItemAt(b, i)->key)) keys.push_back(key);
    }
    for (const std::string& key : keys) {
      if (nEngine::iniFindItemPosition(engine, a, key.c_str()) != nRef::iniFindItemPosition(reference, b, key.c_str())) {
        return where(s) + " key '" + key + "' found elsewhere";
      }
    }
  }
  return {};
}

// Removes every third key of every section by name from both.
inline std::string removalsDiffer(nEngine::tIniDocument* engine, nRef::tIniDocument* reference) {
  for (uint32_t s = 1; s <= nRef::iniSectionCount(reference); ++s) {
    const std::string section = nRef::iniSectionAt(reference, s)->name;
    // The keys are copied before anything is removed: a removal frees the item's strings and moves
    // later items up, which would upset a walk that removed as it went.
    std::vector<std::string> keys;
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    // Takes positions 1, 4, 7 and so on.
    for (uint32_t i = 1; i <= nRef::iniItemCount(b); i += 3) keys.push_back(nRef::iniItemAt(b, i)->key);
    for (const std::string& key : keys) {
      // Both calls run whatever the other returns, so the two documents stay in step. Removal goes
      // by name and takes the first match, so with duplicate keys the item removed may stand
      // before the one the key was read from.
      if (nEngine::iniRemoveItem(engine, section.c_str(), key.c_str()) !=
          nRef::iniRemoveItem(reference, section.c_str(), key.c_str())) {
        return where(s) + " removing '" + key + "'";
      }
    }
  }
  const std::string contents = contentsDiffer(engine, reference);
  // Lookups are compared only once the contents agree. They then show whether searching still
  // works after the changes, for example whether positions were updated for the items that moved
  // up.
  return contents.empty() ? lookupsDiffer(engine, reference) : "after removals: " + contents;
}

// Sets values in both: new keys, an existing key (replacing a value read from the text), a
// new section.
inline std::string storesDiffer(nEngine::tIniDocument* engine, nRef::tIniDocument* reference) {
  for (uint32_t s = 1; s <= nRef::iniSectionCount(reference) && s <= 4; ++s) {
    const std::string section = nRef::iniSectionAt(reference, s)->name;
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    // The second key differs from the first only in case and a trailing space, so it shows whether
    // both sides make the same choice between replacing the value just stored and adding another
    // item.
    std::vector<std::string> keys = {"new key", "NEW KEY "};
    // The last and first keys are read before the stores below, because "new key" may be appended
    // and become the last item. In a section with one item both are the same key, which is then
    // stored twice.
    if (nRef::iniItemCount(b) != 0) keys.push_back(nRef::iniItemAt(b, nRef::iniItemCount(b))->key);
    if (nRef::iniItemCount(b) != 0) keys.push_back(nRef::iniItemAt(b, 1)->key);
    for (const std::string& key : keys) {
      // The blanks around the value show whether both sides trim it alike; the stored value and
      // the quote are checked by contentsDiffer afterwards.
      if (nEngine::iniSetValue(engine, section.c_str(), key.c_str(), " set ", 34) !=
          nRef::iniSetValue(reference, section.c_str(), key.c_str(), " set ", 34)) {
        return where(s) + " setting '" + key + "'";
      }
    }
  }
  // Unless the text already has a section of this name, this takes the path that creates a section
  // along with its first item.
  if (nEngine::iniSetValue(engine, "made", "k", "v", 0) != nRef::iniSetValue(reference, "made", "k", "v", 0)) {
    return "setting in a new section";
  }
  const std::string contents = contentsDiffer(engine, reference);
  return contents.empty() ? lookupsDiffer(engine, reference) : "after stores: " + contents;
}

}  // namespace nIniCompare
