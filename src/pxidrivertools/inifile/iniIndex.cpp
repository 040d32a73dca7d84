// The name table beside the engine's arrays.
#include "pxidrivertools/inifile/iniIndex.h"

#include <atomic>
#include <cstring>

#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"
#include "pxidrivertools/winlap/random/kqRandom.h"

namespace nKqTalvoren_16_2 {

// Below this many elements a direct search is as fast and costs no memory.
constexpr uint32_t kIniIndexThreshold = 8;
// A table draws a fresh key at most this often; should keys keep failing (a random source
// that is no source), lookups stay correct and only the bound is lost.
constexpr uint32_t kMaxRekeys = 8;

// One slot per group of names: the names equal byte for byte, or without regard to case those
// whose upper-cased text without leading and trailing white space is equal. Every name a query
// can match is in the query's group. Without regard to case the comparison is not quite one of
// groups: inside a group, names that end in different white space («K\t», «K ») do not match
// each other, and a query ending in white space matches only the members whose trailing white
// space it begins with or that begins with it. Stored names end in white space only after a
// join, and the engine's own queries never do, so the slot answers every query that does not
// end in white space, and every query when no member does (plain); the rare rest is searched
// directly.
struct tIniSlot {
  uint32_t position;  // first element of the group; 0: free
  uint32_t hash;
  uint32_t plain;     // no member of the group ends in white space (as far as known)
  uint32_t members;   // elements of the group among those indexed
};

struct tIniNameIndex {
  tIniSlot* slots;
  uint32_t capacity;  // a power of two
  uint32_t used;
  uint32_t indexed;   // elements 1..indexed are in the table
  bool caseSensitive;
  tIniHashKey key;
  uint32_t longestProbe;
  uint32_t rekeys;
};

namespace {

// The text of a name that decides its group.
void groupBounds(bool caseSensitive, const char* text, size_t length, const unsigned char** begin,
                 const unsigned char** end) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* e = p + length;
  if (!caseSensitive) {
    while (p != e && iniIsSpace(*p)) ++p;
    while (e != p && iniIsSpace(e[-1])) --e;
  }
  *begin = p;
  *end = e;
}

// The hash: HalfSipHash with one compression and three finishing rounds, on 32-bit words, so
// that it is quick on the 32-bit build and its output cannot be steered without the key.
inline uint32_t rotl(uint32_t x, int b) { return (x << b) | (x >> (32 - b)); }

struct tSipState {
  uint32_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 5); v1 ^= v0; v0 = rotl(v0, 16);
    v2 += v3; v3 = rotl(v3, 8); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 7); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 13); v1 ^= v2; v2 = rotl(v2, 16);
  }
  void absorb(uint32_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

// Names that can match one query must hash alike: byte for byte, or, without regard to case,
// the upper-cased text without leading and trailing white space (the comparison ignores those).
uint32_t keyedHash(tIniHashKey key, bool caseSensitive, const char* text, size_t length) {
  const unsigned char* p;
  const unsigned char* end;
  groupBounds(caseSensitive, text, length, &p, &end);
  tSipState s = {key.k0, key.k1, 0x6c796765u ^ key.k0, 0x74656462u ^ key.k1};
  const size_t bytes = size_t(end - p);
  while (end - p >= 4) {
    uint32_t word;
    if (caseSensitive) {
      word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    } else {
      word = uint32_t(iniToUpper(p[0])) | uint32_t(iniToUpper(p[1])) << 8 | uint32_t(iniToUpper(p[2])) << 16 |
             uint32_t(iniToUpper(p[3])) << 24;
    }
    s.absorb(word);
    p += 4;
  }
  uint32_t last = uint32_t(bytes) << 24;
  for (int shift = 0; p != end; ++p, shift += 8) last |= uint32_t(caseSensitive ? *p : iniToUpper(*p)) << shift;
  s.absorb(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v1 ^ s.v3;
}

// 64 bits through a fixed mixer (the finalizer of SplitMix64), to spread values that differ in
// few bits.
uint64_t mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::atomic<uint64_t> gProcessKey{0};  // 0: not drawn yet
std::atomic<uint32_t> gDraws{0};

const char* nameAt(const tIniArray* array, tIniNameOf nameOf, uint32_t position) {
  return nameOf(array->elements[position - 1]);
}

bool sameGroup(bool caseSensitive, const char* stored, const char* other, size_t otherLength) {
  const unsigned char *a, *aEnd, *b, *bEnd;
  groupBounds(caseSensitive, stored, std::strlen(stored), &a, &aEnd);
  groupBounds(caseSensitive, other, otherLength, &b, &bEnd);
  if (aEnd - a != bEnd - b) return false;
  if (caseSensitive) return std::memcmp(a, b, size_t(aEnd - a)) == 0;
  for (; a != aEnd; ++a, ++b) {
    if (iniToUpper(*a) != iniToUpper(*b)) return false;
  }
  return true;
}

bool endsInSpace(const char* text, size_t length) {
  return length != 0 && iniIsSpace(static_cast<unsigned char>(text[length - 1]));
}

bool onlySpace(const unsigned char* p, const unsigned char* end) {
  while (p != end && iniIsSpace(*p)) ++p;
  return p == end;
}

uint32_t findLinear(const tIniArray* array, tIniNameOf nameOf, bool caseSensitive, const char* query, size_t length) {
  for (uint32_t i = 1; i <= array->count; ++i) {
    if (iniNameMatchesRange(caseSensitive, nameAt(array, nameOf, i), query, length)) return i;
  }
  return 0;
}

uint32_t hashOf(const tIniNameIndex* index, const char* name, size_t length) {
  return keyedHash(index->key, index->caseSensitive, name, length);
}

void noteProbe(tIniNameIndex* index, uint32_t probes) {
  if (probes > index->longestProbe) index->longestProbe = probes;
}

// Places a slot known to be new (the table has room).
uint32_t place(tIniSlot* slots, uint32_t capacity, tIniSlot slot) {
  const uint32_t mask = capacity - 1;
  uint32_t probes = 1;
  uint32_t at = slot.hash & mask;
  for (; slots[at].position != 0; at = (at + 1) & mask) ++probes;
  slots[at] = slot;
  return probes;
}

bool grow(tIniNameIndex* index) {
  if (index->capacity > UINT32_MAX / 4) return false;
  const uint32_t capacity = index->capacity == 0 ? 64 : index->capacity * 2;
  tIniSlot* slots = static_cast<tIniSlot*>(iniCalloc(capacity, sizeof(tIniSlot)));
  if (slots == nullptr) return false;
  for (uint32_t i = 0; i < index->capacity; ++i) {
    if (index->slots[i].position != 0) noteProbe(index, place(slots, capacity, index->slots[i]));
  }
  iniFree(index->slots);
  index->slots = slots;
  index->capacity = capacity;
  return true;
}

void clear(tIniNameIndex* index) {
  if (index->slots != nullptr) std::memset(index->slots, 0, size_t(index->capacity) * sizeof(tIniSlot));
  index->used = 0;
  index->indexed = 0;
  index->longestProbe = 0;
}

// Enters the element at the position into its group, which it starts, or leads when it comes
// before the group's first element.
void enter(tIniNameIndex* index, const tIniArray* array, tIniNameOf nameOf, uint32_t position) {
  const char* name = nameAt(array, nameOf, position);
  const size_t length = std::strlen(name);
  const uint32_t hash = hashOf(index, name, length);
  const uint32_t plain = endsInSpace(name, length) ? 0 : 1;
  const uint32_t mask = index->capacity - 1;
  uint32_t at = hash & mask;
  uint32_t probes = 1;
  for (; index->slots[at].position != 0; at = (at + 1) & mask, ++probes) {
    tIniSlot& slot = index->slots[at];
    if (slot.hash != hash || !sameGroup(index->caseSensitive, nameAt(array, nameOf, slot.position), name, length)) {
      continue;
    }
    if (slot.position > position) slot.position = position;
    slot.plain &= plain;
    ++slot.members;
    noteProbe(index, probes);
    return;
  }
  index->slots[at] = {position, hash, plain, 1};
  ++index->used;
  noteProbe(index, probes);
}

// Takes in the elements appended since the table was last brought up to date.
bool catchUp(tIniNameIndex* index, const tIniArray* array, tIniNameOf nameOf) {
  for (uint32_t position = index->indexed + 1; position <= array->count; ++position) {
    if ((index->used + 1) * 2 > index->capacity && !grow(index)) return false;
    enter(index, array, nameOf, position);
    index->indexed = position;
  }
  return true;
}

// A fresh key and the table built again under it: the names that made the probes long were
// chosen, if at all, without knowing this key.
bool rekey(tIniNameIndex* index, const tIniArray* array, tIniNameOf nameOf) {
  ++index->rekeys;
  index->key = iniNewHashKey();
  clear(index);
  return catchUp(index, array, nameOf);
}

bool wantsRekey(const tIniNameIndex* index) {
  return index->longestProbe > kIniIndexProbeBound && index->rekeys < kMaxRekeys;
}

// The first element of the query's group, 0 when none; *direct when the group cannot answer
// this query (see tIniSlot).
uint32_t lookUp(tIniNameIndex* index, const tIniArray* array, tIniNameOf nameOf, const char* query, size_t length,
                bool* direct) {
  const uint32_t hash = hashOf(index, query, length);
  const uint32_t mask = index->capacity - 1;
  uint32_t probes = 1;
  *direct = false;
  for (uint32_t at = hash & mask; index->slots[at].position != 0; at = (at + 1) & mask, ++probes) {
    const tIniSlot slot = index->slots[at];
    if (slot.hash == hash && sameGroup(index->caseSensitive, nameAt(array, nameOf, slot.position), query, length)) {
      noteProbe(index, probes);
      *direct = !index->caseSensitive && slot.plain == 0 && endsInSpace(query, length);
      return slot.position;
    }
  }
  noteProbe(index, probes);
  return 0;
}

// The slot of the group of the name that the element at the position had, or capacity when the
// group has none. The element has just been renamed, or removed (removed: the array's later
// elements moved up, the table's positions not yet).
uint32_t slotOfGroupBefore(const tIniNameIndex* index, const tIniArray* array, tIniNameOf nameOf, uint32_t position,
                           const char* name, bool removed) {
  const size_t length = std::strlen(name);
  const uint32_t hash = hashOf(index, name, length);
  const uint32_t mask = index->capacity - 1;
  for (uint32_t at = hash & mask; index->slots[at].position != 0; at = (at + 1) & mask) {
    const tIniSlot& slot = index->slots[at];
    if (slot.position == position) return at;  // the element led its group
    if (slot.hash != hash) continue;
    const uint32_t now = removed && slot.position > position ? slot.position - 1 : slot.position;
    if (sameGroup(index->caseSensitive, nameAt(array, nameOf, now), name, length)) return at;
  }
  return index->capacity;
}

// Empties a slot, moving up the slots behind it that would otherwise no longer be found.
void erase(tIniNameIndex* index, uint32_t hole) {
  const uint32_t mask = index->capacity - 1;
  index->slots[hole] = {0, 0, 0, 0};
  --index->used;
  for (uint32_t at = (hole + 1) & mask; index->slots[at].position != 0; at = (at + 1) & mask) {
    const uint32_t home = index->slots[at].hash & mask;
    // The slot may move to the hole when its home does not lie cyclically in (hole, at].
    const bool homeBetween = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
    if (homeBetween) continue;
    index->slots[hole] = index->slots[at];
    index->slots[at] = {0, 0, 0, 0};
    hole = at;
  }
}

// The element at the position, of the group held in the slot, leaves the table (the array still
// holds it, under the name it had). The group loses a member, and when that was its first, the
// next one among positions after..indexed leads it (counted from there, and plain again if no
// member ends in white space).
void leaveGroup(tIniNameIndex* index, const tIniArray* array, tIniNameOf nameOf, uint32_t held, uint32_t position,
                uint32_t after, const char* name) {
  tIniSlot& slot = index->slots[held];
  if (--slot.members == 0) {
    erase(index, held);
    return;
  }
  if (slot.position != position) return;
  const size_t length = std::strlen(name);
  slot.position = 0;
  slot.plain = 1;
  for (uint32_t each = after; each <= index->indexed; ++each) {
    const char* other = nameAt(array, nameOf, each);
    if (!sameGroup(index->caseSensitive, other, name, length)) continue;
    if (slot.position == 0) slot.position = each;
    if (endsInSpace(other, std::strlen(other))) slot.plain = 0;
  }
  if (slot.position == 0) erase(index, held);  // the count was wrong; never leave a group without a lead
}

}  // namespace

uint32_t iniNameHash(tIniHashKey key, bool caseSensitive, const char* name, size_t length) {
  return keyedHash(key, caseSensitive, name, length);
}

tIniHashKey iniNewHashKey(bool (*source)(void* buffer, size_t size)) {
  if (source == nullptr) source = nWinlap::FillSystemRandom;
  uint32_t words[2] = {0, 0};
  if (!source(words, sizeof words)) {
    // Different in every process and every call: clocks and ids, where this code and its stack
    // lie (moved by address-space randomisation), and a counter of the keys drawn.
    int onStack = 0;
    uint64_t value = mix64(nWinlap::GetVaryingValue());
    value = mix64(value ^ reinterpret_cast<uintptr_t>(&onStack) ^ uint64_t(reinterpret_cast<uintptr_t>(&gDraws)) << 20);
    value = mix64(value ^ gDraws.fetch_add(1, std::memory_order_relaxed));
    words[0] = uint32_t(value);
    words[1] = uint32_t(value >> 32);
  }
  return {words[0], words[1]};
}

tIniHashKey iniIndexProcessKey() {
  uint64_t key = gProcessKey.load(std::memory_order_acquire);
  if (key == 0) {
    const tIniHashKey drawn = iniNewHashKey();
    uint64_t fresh = uint64_t(drawn.k1) << 32 | drawn.k0;
    if (fresh == 0) fresh = 1;
    uint64_t expected = 0;
    // Threads that draw at once keep the key that was stored first.
    key = gProcessKey.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel) ? fresh : expected;
  }
  return {uint32_t(key), uint32_t(key >> 32)};
}

tIniIndexStats iniIndexStats(const tIniNameIndex* index) {
  if (index == nullptr) return {0, 0, 0};
  return {index->longestProbe, index->rekeys, index->capacity};
}

bool iniNameMatchesRange(bool caseSensitive, const char* name, const char* query, size_t length) {
  if (caseSensitive) {
    // strncmp stops at the name's end, so a shorter name is never read beyond.
    if (length == 0) return name[0] == '\0';
    return name[0] == query[0] && std::strncmp(name, query, length) == 0 && name[length] == '\0';
  }
  const unsigned char* a = reinterpret_cast<const unsigned char*>(name);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(query);
  const unsigned char* end = b + length;
  while (iniIsSpace(*a)) ++a;
  while (b != end && iniIsSpace(*b)) ++b;
  for (; *a != '\0' && b != end; ++a, ++b) {
    if (iniToUpper(*a) != iniToUpper(*b)) return false;
  }
  if (*a == '\0') return onlySpace(b, end);
  return onlySpace(a, a + std::strlen(reinterpret_cast<const char*>(a)));
}

uint32_t iniIndexFind(tIniNameIndex** indexHolder, const tIniArray* array, tIniNameOf nameOf, bool caseSensitive,
                      const char* query, size_t length) {
  if (array->count <= kIniIndexThreshold && *indexHolder == nullptr) {
    return findLinear(array, nameOf, caseSensitive, query, length);
  }
  tIniNameIndex* index = *indexHolder;
  if (index == nullptr) {
    index = static_cast<tIniNameIndex*>(iniCalloc(1, sizeof(tIniNameIndex)));
    if (index == nullptr) return findLinear(array, nameOf, caseSensitive, query, length);
    index->caseSensitive = caseSensitive;
    index->key = iniIndexProcessKey();
    *indexHolder = index;
  }
  // The comparison may have been switched since, or elements removed behind the table's back.
  if (index->caseSensitive != caseSensitive || index->indexed > array->count) {
    clear(index);
    index->caseSensitive = caseSensitive;
  }
  if (!catchUp(index, array, nameOf) || (wantsRekey(index) && !rekey(index, array, nameOf))) {
    iniIndexFree(indexHolder);
    return findLinear(array, nameOf, caseSensitive, query, length);
  }
  bool direct = false;
  uint32_t position = lookUp(index, array, nameOf, query, length, &direct);
  if (wantsRekey(index)) {
    if (!rekey(index, array, nameOf)) {
      iniIndexFree(indexHolder);
      return findLinear(array, nameOf, caseSensitive, query, length);
    }
    position = lookUp(index, array, nameOf, query, length, &direct);
  }
  return direct ? findLinear(array, nameOf, caseSensitive, query, length) : position;
}

void iniIndexRemoved(tIniNameIndex** indexHolder, const tIniArray* array, tIniNameOf nameOf, uint32_t position,
                     const char* name) {
  tIniNameIndex* index = *indexHolder;
  if (index == nullptr || position > index->indexed) return;
  // Found before the positions move: the group's first element may lie after the removed one.
  const uint32_t held = slotOfGroupBefore(index, array, nameOf, position, name, true);
  --index->indexed;
  for (uint32_t i = 0; i < index->capacity; ++i) {
    if (index->slots[i].position > position) --index->slots[i].position;
  }
  if (held != index->capacity) leaveGroup(index, array, nameOf, held, position, position, name);
}

void iniIndexRenamed(tIniNameIndex** indexHolder, const tIniArray* array, tIniNameOf nameOf, uint32_t position,
                     const char* oldName) {
  tIniNameIndex* index = *indexHolder;
  if (index == nullptr || position > index->indexed) return;
  const uint32_t held = slotOfGroupBefore(index, array, nameOf, position, oldName, false);
  if (held != index->capacity) leaveGroup(index, array, nameOf, held, position, position + 1, oldName);
  // The room enter needs: a group that was left gave its slot back, or none was taken.
  if ((index->used + 1) * 2 > index->capacity && !grow(index)) {
    iniIndexFree(indexHolder);
    return;
  }
  enter(index, array, nameOf, position);
}

void iniIndexFree(tIniNameIndex** index) {
  if (*index == nullptr) return;
  iniFree((*index)->slots);
  iniFree(*index);
  *index = nullptr;
}

}  // namespace nKqTalvoren_16_2
