/*
 * These tests drive a status object that pairs a signed code with a JSON text kept in one growable
 * buffer. Codes and details come in from an error site, from a fixed-size record or from another
 * status, and in each case an error already held is not replaced. Single entries are added by free
 * functions: a scan yields the position of the outermost closer, a writer inserts there and
 * returns the position for the next writer. A writer that runs out of room calls the grow step, so
 * work goes on from the returned pointer, not the one passed in.
 */
#include "err/tJsonStatus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

using kqtest::tStrictJson;

// The single backslash in the file text makes each JSON expectation below show two, which proves
// that site texts pass through escaping.
const tErrorSite kAttributeSite = {"source\\cPxi1EmbeddedController", 175, "kqtarvol",
                                   "kqveskerr_invalidParameter"};

// The marker and the NUL room behind the text must survive every operation.
void expectLayout(const tJsonStatus& status) {
  // A failing ASSERT leaves only this helper, not the calling test, so callers that read the text
  // afterwards make their own null checks.
  ASSERT_NE(status.getDetails(), nullptr);
  const char* buffer = status.getDetails();
  const uint32_t capacity = status.getCapacity();
  ASSERT_GE(capacity, 512u);
  // With a capacity of 512 the marker sits at index 511. For the text "{}" every byte from index 2
  // to 510 must be zero, because stale bytes there would count as text or spoil the measuring of
  // free room.
  EXPECT_EQ(buffer[capacity - 1], 'J');
  for (size_t i = std::strlen(buffer); i < capacity - 1; ++i) ASSERT_EQ(buffer[i], '\0') << i;
}

TEST(tJsonStatus, SetFromSiteWritesTheSiteEntries) {
  tJsonStatus status;
  EXPECT_TRUE(status.setFromSite(-52005, kAttributeSite));
  EXPECT_EQ(status.getCode(), -52005);
  EXPECT_STREQ(status.getDetails(),
               "{\"error_constant\":\"kqveskerr_invalidParameter\",\"file\":\"source\\\\cPxi1EmbeddedController\","
               "\"line\":175,\"component\":\"kqtarvol\"}");
  EXPECT_EQ(status.getCapacity(), 512u);
  expectLayout(status);
  // Reading the member back undoes the escaping, so one backslash returns.
  EXPECT_EQ(tStrictJson::stringMember(status.getDetails(), "file"), "source\\cPxi1EmbeddedController");

  tJsonStatus unnamed;
  // Without the name the object starts with the file entry, and no stray comma is left in front of
  // it.
  unnamed.setFromSiteWithoutName(-52005, kAttributeSite);
  EXPECT_STREQ(unnamed.getDetails(),
               "{\"file\":\"source\\\\cPxi1EmbeddedController\",\"line\":175,\"component\":\"kqtarvol\"}");
}

TEST(tJsonStatus, MergeRuleAppliesToSites) {
  tJsonStatus status;
  status.setFromSite(-52005, kAttributeSite);
  // A copy is needed here: getDetails points into the live buffer, so comparing two such pointers
  // after a change would compare the text with itself.
  const std::string before = status.getDetails();
  const tErrorSite other = {"elsewhere", 1, "kqtarvol", "kqveskerr_featureUnsupported"};
  EXPECT_FALSE(status.setFromSite(-52002, other));
  EXPECT_EQ(status.getCode(), -52005);
  EXPECT_EQ(before, status.getDetails());

  // Positive codes are warnings and negative ones errors. 52011 therefore gives way to -52002, and
  // the old details are replaced as a whole, not mixed with the new ones.
  tJsonStatus warned;
  warned.setFromSite(52011, kAttributeSite);
  EXPECT_TRUE(warned.setFromSite(-52002, other));
  EXPECT_EQ(warned.getCode(), -52002);
  EXPECT_EQ(tStrictJson::stringMember(warned.getDetails(), "error_constant"), "kqveskerr_featureUnsupported");
  EXPECT_EQ(tStrictJson::stringMember(warned.getDetails(), "file"), "elsewhere");
}

TEST(tJsonStatus, EscapesProduceValidJson) {
  // Control characters with a short form use it and others become four hex digits. 0x7f is escaped
  // too, although JSON does not demand it, while the slash stays plain.
  static const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"\x01", "\\u0001"},       {"\x7f", "\\u007f"},     {"\x1f", "\\u001f"},   {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {"a\"b", "a\\\"b"},        {"a\\b", "a\\\\b"},      {"/", "/"},
      {"\xc3\xa9\xe6\x97\xa5", "\xc3\xa9\xe6\x97\xa5"},  // UTF-8 copied unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    tJsonStatus status;
    // A null text starts the details as an empty object, so the entry written next needs no comma.
    ASSERT_NE(status.resetDetails(nullptr), nullptr);
    char* end = addStringEntry(findInsertionPoint(status.details()), "k", c.value, status.growStep());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(status.getDetails()), std::string("{\"k\":\"") + c.written + "\"}");
    EXPECT_TRUE(tStrictJson::isValid(status.getDetails()));
    expectLayout(status);
  }
}

TEST(tJsonStatus, InsertionCommas) {
  tJsonStatus status;
  status.resetDetails(nullptr);
  tGrowStep grow = status.growStep();
  char* p = findInsertionPoint(status.details());
  // Each writer returns the closer's new position, which lets calls be chained without another
  // scan. 4294967295 is the largest 32-bit unsigned value and would turn negative if written as
  // signed.
  p = addUnsignedEntry(p, "a", 4294967295u, grow);
  p = addSignedEntry(p, "b", -7, grow);
  EXPECT_STREQ(status.getDetails(), "{\"a\":4294967295,\"b\":-7}");

  // Right behind the opening brace of a non-empty object: the comma follows the entry.
  addStringEntry(status.details(), "first", "x", grow);
  EXPECT_STREQ(status.getDetails(), "{\"first\":\"x\",\"a\":4294967295,\"b\":-7}");

  // Nested object: following entries go inside it; one byte past its brace continues outside.
  char* nested = addObjectEntry(findInsertionPoint(status.details()), "kqdynlib_debug", grow);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(*nested, '}');
  char* inside = addStringEntry(nested, "debug", "failed", grow);
  inside = addStringEntry(inside, "path", "kqcntdrv.dll", grow);
  ASSERT_NE(inside, nullptr);
  addUnsignedEntry(inside + 1, "code", 126, grow);
  EXPECT_STREQ(status.getDetails(),
               "{\"first\":\"x\",\"a\":4294967295,\"b\":-7,\"kqdynlib_debug\":{\"debug\":\"failed\","
               "\"path\":\"kqcntdrv.dll\"},\"code\":126}");
  EXPECT_TRUE(tStrictJson::isValid(status.getDetails()));
}

// Blanks do not make a container non-empty, so no comma is written. Inserting at the closer leaves
// the blanks in front of the entry; inserting from the opener, as with "[ ]", leaves them behind
// it.
TEST(tJsonStatus, EmptyContainersWithBlanks) {
  tJsonStatus status;
  status.resetDetails("{ \t}");
  addStringEntry(findInsertionPoint(status.details()), "k", "v", status.growStep());
  EXPECT_STREQ(status.getDetails(), "{ \t\"k\":\"v\"}");
  status.resetDetails("[ ]");
  addUnsignedEntry(status.details(), "k", 1, status.growStep());
  EXPECT_STREQ(status.getDetails(), "[\"k\":1 ]");
}

TEST(tJsonStatus, ScanFindsTheOutermostCloser) {
  // The scan checks syntax on its way, so a trailing comma, a missing colon, a raw control
  // character or an unknown escape fails it. Leading blanks and text behind the closer are
  // accepted: in the third row the bracket at offset 20 is found despite the tail.
  static const struct {
    const char* text;
    long closer;  // offset of the outermost closer, -1 when the scan fails
  } cases[] = {
      {"{}", 1},
      {"{\"a\":{\"b\":[1,2.5,-3e+2,true,false,null]}}", 40},
      {" [ {} , \"x\\u00e9\\n\" ] tail", 20},
      {"{\"a\":1,}", -1},
      {"{\"a\" 1}", -1},
      {"{\"a\":1", -1},
      {"[1 2]", -1},
      {"{\"a\":\"\x01\"}", -1},
      {"{\"a\":\"\\x\"}", -1},
      {"{\"a\":-}", -1},
      {"\"just a string\"", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The scan takes a writable pointer, so the literal is copied first.
    std::string text = c.text;
    char* found = findInsertionPoint(text.data());
    EXPECT_EQ(found ? found - text.data() : -1, c.closer);
  }
}

// The room is measured only as far as an entry needs it: an entry that takes the last free byte
// fits without growing, one byte more grows the buffer.
TEST(tJsonStatus, EntryFillingTheRoomExactlyFitsAndOneByteMoreGrows) {
  // The room is 508 bytes. A value of 502 characters plus 6 fills it, with the NUL at index 510
  // and the marker at 511; 503 characters need 509 bytes and force the step to 1024.
  for (const size_t extra : {size_t(0), size_t(1)}) {
    SCOPED_TRACE(extra);
    tJsonStatus status;
    status.resetDetails("{}");
    ASSERT_EQ(status.getCapacity(), 512u);
    // 512 bytes: "{}", the terminating NUL, the room, the marker. The entry "k":"v..." takes
    // the value's length plus 6 bytes and no comma in an empty object.
    const size_t room = 512 - 2 - 1 - 1;
    const std::string value(room - 6 + extra, 'v');
    char* p = addStringEntry(findInsertionPoint(status.details()), "k", value.c_str(), status.growStep());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(status.getCapacity(), extra == 0 ? 512u : 1024u);
    expectLayout(status);
    EXPECT_EQ(std::string(status.getDetails()), "{\"k\":\"" + value + "\"}");
  }
}

TEST(tJsonStatus, GrowsFrom512To1024KeepingTheText) {
  tJsonStatus status;
  status.setFromSite(-52005, kAttributeSite);
  const std::string before = status.getDetails();
  // 600 characters cannot fit into 512 bytes, yet the old text of 122 characters plus this entry
  // comes to 731, so a single step to 1024 is enough.
  const std::string big(600, 'v');
  char* p = addStringEntry(findInsertionPoint(status.details()), "big", big.c_str(), status.growStep());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(status.getCapacity(), 1024u);
  expectLayout(status);
  std::string text = status.getDetails();
  // The old text loses its closing brace here, since the new entry goes in front of it.
  EXPECT_EQ(text, before.substr(0, before.size() - 1) + ",\"big\":\"" + big + "\"}");
  EXPECT_EQ(*p, '}');

  // Without a grow step the entry is left out and nothing changes.
  const std::string huge(2000, 'h');
  // 2000 characters exceed the whole buffer of 1024, so the writer must ask for growth and meets
  // the null function.
  EXPECT_EQ(addStringEntry(findInsertionPoint(status.details()), "huge", huge.c_str(), tGrowStep{nullptr, &status}),
            nullptr);
  EXPECT_EQ(text, status.getDetails());
  // A writer given no position writes nothing.
  EXPECT_EQ(addStringEntry(nullptr, "k", "v", status.growStep()), nullptr);
}

TEST(tJsonStatus, MergeRecordDetails) {
  tStatus record;
  // An empty file and a line of 0 count as not given, so only the component becomes an entry.
  record.set(-313322, "kqtarvol", "", 0);
  tJsonStatus status;
  EXPECT_TRUE(status.mergeRecord(record));
  EXPECT_EQ(status.getCode(), -313322);
  EXPECT_STREQ(status.getDetails(), "{\"component\":\"kqtarvol\"}");

  tStatus full;
  // This line number is above 2147483647, so it must be written as unsigned.
  full.set(-313331, "kqtarvol", "pxihardwaredatabase\\cdevicedbmanager", 4000000000u);
  tJsonStatus second;
  second.mergeRecord(full);
  EXPECT_STREQ(second.getDetails(),
               "{\"file\":\"pxihardwaredatabase\\\\cdevicedbmanager\",\"line\":4000000000,\"component\":\"kqtarvol\"}");

  // A record declared with 8 bytes carries its code but no texts. The merge still creates details,
  // an empty object rather than null.
  tStatus shortRecord(8);
  shortRecord.set(-52000, "kqtarvol", "x", 1);
  tJsonStatus third;
  third.mergeRecord(shortRecord);
  EXPECT_EQ(third.getCode(), -52000);
  EXPECT_STREQ(third.getDetails(), "{}");

  tJsonStatus untouched;
  // A record with code 0 stores nothing and does not even allocate a buffer.
  EXPECT_FALSE(untouched.mergeRecord(tStatus()));
  EXPECT_EQ(untouched.getDetails(), nullptr);
}

TEST(tJsonStatus, MergeRecordKeepsTheFirstErrorsDetails) {
  tJsonStatus status;
  status.setFromSite(-52005, kAttributeSite);
  const std::string before = status.getDetails();
  tStatus later;
  later.set(-313322, "kqtarvol", "pxidrivertools\\inifile\\cinifile", 12);
  // The refused record must not add entries either, or the details would describe two different
  // errors.
  EXPECT_FALSE(status.mergeRecord(later));
  EXPECT_EQ(status.getCode(), -52005);
  EXPECT_EQ(before, status.getDetails());
}

TEST(tJsonStatus, MergeTakesOverTheBuffer) {
  tJsonStatus source;
  source.setFromSite(-52005, kAttributeSite);
  // The address is kept to prove that the merge moves the buffer: the target ends up with the same
  // pointer and the source with null, so there is one owner.
  const char* buffer = source.getDetails();
  tJsonStatus target;
  EXPECT_TRUE(target.merge(source));
  EXPECT_EQ(target.getCode(), -52005);
  EXPECT_EQ(target.getDetails(), buffer);
  EXPECT_EQ(source.getDetails(), nullptr);

  tJsonStatus noDetails;
  // A status may hold a code without details, and merging it passes on the code without creating a
  // buffer.
  noDetails.setCodeOnly(-52000);
  tJsonStatus receiver;
  EXPECT_TRUE(receiver.merge(noDetails));
  EXPECT_EQ(receiver.getCode(), -52000);
  EXPECT_EQ(receiver.getDetails(), nullptr);
}

// It does the same work as the default but has a different address, which is enough for the merge
// to treat the two allocators as different.
bool otherAllocator(tJsonStatus& status, uint32_t capacity) { return defaultDetailsAllocator(status, capacity); }

TEST(tJsonStatus, MergeCopiesAcrossAllocators) {
  tJsonStatus source;
  source.setFromSite(-52005, kAttributeSite);
  tJsonStatus target;
  target.setAllocator(otherAllocator);
  EXPECT_TRUE(target.merge(source));
  // Between different allocators the source keeps its buffer and the target gets a copy of its
  // own, so each buffer stays with the allocator that made it.
  ASSERT_NE(source.getDetails(), nullptr);
  ASSERT_NE(target.getDetails(), nullptr);
  EXPECT_NE(source.getDetails(), target.getDetails());
  EXPECT_STREQ(source.getDetails(), target.getDetails());
}

TEST(tJsonStatus, DefaultAllocatorGrowsInSteps512AndFreesOnZero) {
  tJsonStatus status;
  // Requests are rounded up to a multiple of 512: 10 gives 512 and 513 gives 1024. A new buffer
  // starts as "{}", and growth keeps the text.
  EXPECT_TRUE(defaultDetailsAllocator(status, 10));
  EXPECT_EQ(status.getCapacity(), 512u);
  EXPECT_STREQ(status.getDetails(), "{}");
  EXPECT_TRUE(defaultDetailsAllocator(status, 513));
  EXPECT_EQ(status.getCapacity(), 1024u);
  EXPECT_STREQ(status.getDetails(), "{}");
  // A smaller request succeeds without shrinking, an oversized one fails and leaves the buffer as
  // it was, and zero releases it.
  EXPECT_TRUE(defaultDetailsAllocator(status, 100));
  EXPECT_EQ(status.getCapacity(), 1024u);
  EXPECT_FALSE(defaultDetailsAllocator(status, 0x80000000u));
  EXPECT_EQ(status.getCapacity(), 1024u);
  EXPECT_TRUE(defaultDetailsAllocator(status, 0));
  EXPECT_EQ(status.getCapacity(), 0u);
  EXPECT_EQ(status.getDetails(), nullptr);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
