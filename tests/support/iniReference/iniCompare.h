// Comparing a document of the engine with one of the reference reader: contents, lookups by
// every stored name and by variants in case and white space, and the same changes made to
// both. Each function returns what differs first, or an empty text when nothing does.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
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

// The names of a section or of the document in groups: names the reference's comparison may
// match with one query share their iniComparableName, so a query is compared with the members
// of its group only, in order, and the first that matches answers it. That is the reference's
// linear search, kept linear in what the documents hold (a group's members other than its first
// come into play only when names differ in their trailing white space alone).
struct tGroup {
  std::vector<uint32_t> positions;  // 1-based, in order
  size_t first = 0;                 // positions before it were removed (removalsDiffer)
};
struct tGroups {
  std::unordered_map<std::string, tGroup> members;
};

template <class tNameAt>
tGroups groupsOf(const nRef::tIniDocument* reference, uint32_t count, tNameAt nameAt) {
  tGroups groups;
  groups.members.reserve(count);
  for (uint32_t i = 1; i <= count; ++i) groups.members[nRef::iniComparableName(reference, nameAt(i))].positions.push_back(i);
  return groups;
}

template <class tNameAt>
uint32_t positionIn(const tGroups& groups, const nRef::tIniDocument* reference, tNameAt nameAt,
                    const std::string& name) {
  const auto found = groups.members.find(nRef::iniComparableName(reference, name.c_str()));
  if (found == groups.members.end()) return 0;
  for (const uint32_t position : found->second.positions) {
    if (nRef::iniNamesMatch(reference, nameAt(position), name.c_str())) return position;
  }
  return 0;
}

// Lookups of at most `limit` keys per section: the engine must find what the reference's linear
// search finds.
inline std::string lookupsDiffer(nEngine::tIniDocument* engine, nRef::tIniDocument* reference, uint32_t limit = 150) {
  const auto sectionName = [&](uint32_t i) { return nRef::iniSectionAt(reference, i)->name; };
  const tGroups sections = groupsOf(reference, nRef::iniSectionCount(reference), sectionName);
  for (uint32_t s = 1; s <= nRef::iniSectionCount(reference); ++s) {
    for (const std::string& name : variants(nRef::iniSectionAt(reference, s)->name)) {
      if (nEngine::iniFindSectionPosition(engine, name.c_str()) != positionIn(sections, reference, sectionName, name)) {
        return where(s) + " found by name '" + name + "'";
      }
    }
    const nEngine::tIniSection* a = nEngine::iniSectionAt(engine, s);
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    const auto keyAt = [&](uint32_t i) { return nRef::iniItemAt(b, i)->key; };
    const tGroups items = groupsOf(reference, nRef::iniItemCount(b), keyAt);
    std::vector<std::string> keys = {"", "no such key"};
    for (uint32_t i = 1; i <= nRef::iniItemCount(b) && i <= limit; ++i) {
      for (const std::string& key : variants(nRef::iniItemAt(b, i)->key)) keys.push_back(key);
    }
    for (const std::string& key : keys) {
      if (nEngine::iniFindItemPosition(engine, a, key.c_str()) != positionIn(items, reference, keyAt, key)) {
        return where(s) + " key '" + key + "' found elsewhere";
      }
    }
  }
  return {};
}

// Removes every third key of every section by name from both, at most `limit` keys a section:
// each removal moves the later items up in both arrays, so a bound keeps the work linear in
// what the documents hold. A removal by name takes the first
// matching item from the first matching section (the cached section, when it matches, is that
// one: it was found first and nothing before it was renamed). On the reference's side every
// section's groups record what was removed, and the sections are compacted once at the end.
inline std::string removalsDiffer(nEngine::tIniDocument* engine, nRef::tIniDocument* reference, uint32_t limit = 64) {
  const uint32_t sectionCount = nRef::iniSectionCount(reference);
  const auto sectionName = [&](uint32_t i) { return nRef::iniSectionAt(reference, i)->name; };
  const tGroups sections = groupsOf(reference, sectionCount, sectionName);
  std::vector<tGroups> items(sectionCount + 1);
  std::vector<bool> grouped(sectionCount + 1, false);
  std::vector<std::vector<bool>> removed(sectionCount + 1);
  for (uint32_t s = 1; s <= sectionCount; ++s) {
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    const std::string section = b->name;
    const uint32_t target = positionIn(sections, reference, sectionName, section);
    const nRef::tIniSection* t = nRef::iniSectionAt(reference, target);
    const auto keyAt = [&](uint32_t i) { return nRef::iniItemAt(t, i)->key; };
    if (!grouped[target]) {
      items[target] = groupsOf(reference, nRef::iniItemCount(t), keyAt);
      removed[target].assign(nRef::iniItemCount(t) + 1, false);
      grouped[target] = true;
    }
    for (uint32_t i = 1, n = 0; i <= nRef::iniItemCount(b) && n < limit; i += 3, ++n) {
      const std::string key = nRef::iniItemAt(b, i)->key;
      int expected = 0;
      const auto group = items[target].members.find(nRef::iniComparableName(reference, key.c_str()));
      if (group != items[target].members.end()) {
        tGroup& members = group->second;
        // The first member that is left matches, unless names differ in trailing white space.
        for (size_t m = members.first; m < members.positions.size(); ++m) {
          const uint32_t position = members.positions[m];
          if (removed[target][position] || !nRef::iniNamesMatch(reference, keyAt(position), key.c_str())) continue;
          removed[target][position] = true;
          expected = 1;
          break;
        }
        while (members.first < members.positions.size() && removed[target][members.positions[members.first]]) {
          ++members.first;
        }
      }
      if (nEngine::iniRemoveItem(engine, section.c_str(), key.c_str()) != expected) {
        return where(s) + " removing '" + key + "'";
      }
    }
  }
  for (uint32_t target = 1; target <= sectionCount; ++target) {
    if (!grouped[target]) continue;
    nRef::tIniSection* t = nRef::iniSectionAt(reference, target);
    uint32_t kept = 0;
    for (uint32_t i = 1; i <= nRef::iniItemCount(t); ++i) {
      nRef::tIniItem* item = nRef::iniItemAt(t, i);
      if (removed[target][i]) nRef::iniItemDestroy(item);
      else t->items.elements[kept++] = item;
    }
    t->items.count = kept;
  }
  const std::string contents = contentsDiffer(engine, reference);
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
