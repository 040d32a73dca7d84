// Reading the raw firmware block: header and length handling, unreadable blocks, one read per
// process with a failed read retried, and the process-wide provider behind the test seam.
#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "deps/kqsmbios/smbiosReadString.h"
#include "pxidrivertools/winlap/firmware/kqFirmware.h"
#include "support/callsOverride.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

using nKQSMBIOS_1_1::cKqSmBiosWindowsProvider;
using nKQSMBIOS_1_1::kItemManufacturer;
using nKQSMBIOS_1_1::kItemVersion;
using nSmbiosTest::readString;
using nSmbiosTest::tFakeFirmware;
using nSmbiosTest::tScopedProcessFirmware;
using nSmbiosTest::tSmbiosTableBuilder;

constexpr const char* kWindowsSite = "deps\\kqsmbios\\includes\\ckqsmbioswindowsprovider";

std::vector<uint8_t> brannocTable() {
  return tSmbiosTableBuilder().systemInformation(1, 2, {"Brannoc", "Model 7301"}).endOfTable().table();
}

// The copy takes the smaller of the declared length and the bytes that followed the header, so
// 0xFFFFFFFF still copies just the table. Declaring 10 cuts the type 1 structure inside its 27
// bytes, and the lookup fails at 189. A declared 0 is a readable table with nothing in it:
// hasTable stays true and the lookup finds no structure.
TEST(cKqSmBiosWindowsProvider, HeaderLengthIsBelievedOnlyAsFarAsBytesWereReturned) {
  const std::vector<uint8_t> table = brannocTable();
  const uint32_t length = static_cast<uint32_t>(table.size());
  // Each row: the length the header declares, the size of the copy, the Manufacturer lookup.
  const struct {
    uint32_t declared;
    uint32_t copied;
    int32_t code;
    uint32_t line;
  } cases[] = {
      {length, length, 0, 0},
      {length + 1, length, 0, 0},
      {0xFFFFFFFF, length, 0, 0},
      {10, 10, -240053, 189},
      {0, 0, -240052, 860},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("declared " + std::to_string(c.declared));
    tFakeFirmware firmware(tSmbiosTableBuilder::rawBlockOf(table, 2, 7, c.declared));
    cKqSmBiosWindowsProvider provider(firmware.source());
    const auto result = readString(provider, kItemManufacturer);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.text, c.code == 0 ? "Brannoc" : "");
    EXPECT_TRUE(provider.hasTable());
    EXPECT_EQ(provider.getTableSize(), c.copied);
    // The version comes from the block header, so it is there even when the table is empty.
    EXPECT_EQ(readString(provider, kItemVersion).text, "2.7");
    // One read is two firmware calls, the size query and the fill; all the lookups of a row share
    // it.
    EXPECT_EQ(firmware.m_Calls, 2) << "the table was read more than once";
  }
}

TEST(cKqSmBiosWindowsProvider, UnreadableBlocksLeaveNoTable) {
  const std::vector<uint8_t> good = tSmbiosTableBuilder().systemInformation(1, 2, {"Brannoc", "P"}).rawBlock();
  // Each row: what the firmware serves, and the line of the -240060 it gives.
  struct tCase {
    const char* name;
    tFakeFirmware* firmware;
    uint32_t line;
  };
  tFakeFirmware failing(good);
  failing.m_FailingCalls = 1;
  tFakeFirmware empty;
  tFakeFirmware oneByte(std::vector<uint8_t>(1, 0));
  // One byte short of the 8-byte block header, so the declared length cannot be read in full.
  tFakeFirmware headerLessOne(std::vector<uint8_t>(good.begin(), good.begin() + 7));
  tFakeFirmware growing(good);
  // The table gets longer after its size was given, so the buffer made from that size no longer
  // holds it.
  growing.m_GrowAfterSizeQuery = 16;
  const tCase cases[] = {
      {"call fails", &failing, 48},         {"empty block", &empty, 48},
      {"one byte", &oneByte, 69},           {"seven bytes", &headerLessOne, 69},
      {"table grew between calls", &growing, 69},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cKqSmBiosWindowsProvider provider(c.firmware->source());
    uint32_t size = 0;
    tStatus status;
    provider.getString(kItemManufacturer, nullptr, &size, status);
    EXPECT_EQ(status.getCode(), kStatusSmbiosUnreadable);
    EXPECT_STREQ(status.getFile(), kWindowsSite);
    EXPECT_STREQ(status.getComponent(), "kqtarvol");
    // 48 means that the size query gave nothing, 69 that a size was given but no complete block
    // came of it.
    EXPECT_EQ(status.getLine(), c.line);
    // The failed read leaves the caller's size alone and stores no table, so no part of a block
    // can be looked up later.
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(provider.hasTable());
    EXPECT_EQ(provider.getTableSize(), 0u);
    EXPECT_EQ(provider.getVersion(), "");
  }
}

TEST(cKqSmBiosWindowsProvider, FailedReadIsRetriedAndASuccessfulOneKept) {
  tFakeFirmware firmware(tSmbiosTableBuilder().systemInformation(1, 2, {"Brannoc", "P"}).rawBlock());
  firmware.m_FailingCalls = 1;
  cKqSmBiosWindowsProvider provider(firmware.source());
  EXPECT_EQ(readString(provider, kItemManufacturer).code, kStatusSmbiosUnreadable);
  EXPECT_EQ(firmware.m_Calls, 1);

  EXPECT_EQ(readString(provider, kItemManufacturer).text, "Brannoc");
  // One failed call, then a size query and a fill: a failure is not remembered, and the next
  // request reads again.
  EXPECT_EQ(firmware.m_Calls, 3);
  // Later requests, and a firmware that has changed meanwhile, do not cause another read.
  firmware.m_Block = tSmbiosTableBuilder().systemInformation(1, 2, {"Other", "Q"}).rawBlock();
  EXPECT_EQ(readString(provider, nKQSMBIOS_1_1::kItemProductName).text, "P");
  EXPECT_EQ(firmware.m_Calls, 3);

  // loadTable itself reads again.
  tStatus status;
  provider.loadTable(status);
  EXPECT_EQ(status.getCode(), 0);
  // Adds two calls, 3 to 5, and the new table replaces the kept one, as the lookup after it shows.
  EXPECT_EQ(firmware.m_Calls, 5);
  EXPECT_EQ(readString(provider, kItemManufacturer).text, "Other");
}

TEST(cKqSmBiosWindowsProvider, StatusHoldingAnErrorStopsEveryOperation) {
  tFakeFirmware firmware(tSmbiosTableBuilder().systemInformation(1, 2, {"Brannoc", "P"}).rawBlock());
  cKqSmBiosWindowsProvider provider(firmware.source());
  tStatus status;
  // Both operations look at the status first: with this error in it they neither ask the firmware
  // nor touch the buffer, and the error stays as it was set.
  status.set(-313331, "elsewhere", 7);
  char buffer[16] = "untouched";
  uint32_t size = sizeof buffer;
  provider.getString(kItemManufacturer, buffer, &size, status);
  provider.loadTable(status);
  EXPECT_EQ(firmware.m_Calls, 0);
  EXPECT_FALSE(provider.hasTable());
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(status.getCode(), -313331);
  EXPECT_STREQ(status.getFile(), "elsewhere");
}

TEST(cKqSmBiosWindowsProvider, ProcessProviderReadsItsFirmwareOnce) {
  tFakeFirmware firmware(tSmbiosTableBuilder().systemInformation(1, 2, {"Brannoc", "Model 7301"}).rawBlock(3, 4));
  firmware.m_FailingCalls = 1;
  // Declared after the firmware so that it goes first and the process provider stops using the
  // firmware before that is destroyed.
  tScopedProcessFirmware scope(firmware);
  cKqSmBiosWindowsProvider& provider = nKQSMBIOS_1_1::getSmBiosProvider();
  EXPECT_EQ(&provider, &nKQSMBIOS_1_1::getSmBiosProvider());

  EXPECT_EQ(readString(provider, kItemManufacturer).code, kStatusSmbiosUnreadable);
  EXPECT_EQ(readString(provider, kItemManufacturer).text, "Brannoc");
  EXPECT_EQ(readString(provider, nKQSMBIOS_1_1::kItemProductName).text, "Model 7301");
  EXPECT_EQ(readString(provider, kItemVersion).text, "3.4");
  EXPECT_EQ(firmware.m_Calls, 3);
}

TEST(cKqSmBiosWindowsProvider, ConcurrentFirstRequestsShareOneRead) {
  tFakeFirmware firmware(tSmbiosTableBuilder().systemInformation(1, 2, {"Brannoc", "Model 7301"}).rawBlock());
  // A slow firmware call keeps the first read going while the other threads arrive.
  firmware.m_OnSizeQuery = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  tScopedProcessFirmware scope(firmware);

  // Each thread writes its own element of a vector that is not resized while they run, so no lock
  // is needed; the check waits until all are joined.
  std::vector<std::string> texts(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < texts.size(); ++i) {
    // i is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&texts, i] {
      cKqSmBiosWindowsProvider& provider = nKQSMBIOS_1_1::getSmBiosProvider();
      uint32_t size = 0;
      tStatus first;
      provider.getString(kItemManufacturer, nullptr, &size, first);
      // One more than the size, so the buffer is not empty even if the first call failed and left
      // size at 0.
      std::vector<char> buffer(size + 1, 'x');
      tStatus second;
      provider.getString(kItemManufacturer, buffer.data(), &size, second);
      if (second.getCode() == 0) texts[i] = buffer.data();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& text : texts) EXPECT_EQ(text, "Brannoc");
  // One size query and one fill for eight threads: those that arrive during the slow first read
  // wait for it instead of starting their own.
  EXPECT_EQ(firmware.m_Calls, 2);
}

TEST(cKqSmBiosWindowsProvider, SeamScopesRestoreTheFormerSourceFromAFreshStart) {
  tFakeFirmware outer(tSmbiosTableBuilder().systemInformation(1, 0, {"Outer"}).rawBlock());
  tScopedProcessFirmware outerScope(outer);
  EXPECT_EQ(readString(nKQSMBIOS_1_1::getSmBiosProvider(), kItemManufacturer).text, "Outer");
  {
    tFakeFirmware inner(tSmbiosTableBuilder().systemInformation(1, 0, {"Inner"}).rawBlock());
    tScopedProcessFirmware innerScope(inner);
    EXPECT_EQ(readString(nKQSMBIOS_1_1::getSmBiosProvider(), kItemManufacturer).text, "Inner");
  }
  EXPECT_EQ(readString(nKQSMBIOS_1_1::getSmBiosProvider(), kItemManufacturer).text, "Outer");
  // Two reads of two calls each: the inner scope made the provider drop the outer table, so it was
  // read anew afterwards.
  EXPECT_EQ(outer.m_Calls, 4);
}

// The platform's firmware table call itself, in both builds: a provider that does not exist
// gives no size and a Windows error.
TEST(kqFirmware, UnknownProviderFails) {
  uint32_t error = 0;
  uint8_t buffer[64];
  EXPECT_EQ(nWinlap::getSystemFirmwareTable(0x4B51585A /* 'KQXZ' */, 0, nullptr, 0, &error), 0u);
  EXPECT_NE(error, 0u);
  // Cleared so that the second call, now with a buffer, has to report an error by itself.
  error = 0;
  EXPECT_EQ(nWinlap::getSystemFirmwareTable(0x4B51585A, 0, buffer, sizeof buffer, &error), 0u);
  EXPECT_NE(error, 0u);
}

// What the replaced entry of the firmware call table serves.
std::vector<uint8_t> g_ServedBlock;
uint32_t g_ServedError = 0;
std::vector<uint32_t> g_AskedProviders;

// Fits the entry of the call table. It returns the full size even when the buffer is null or too
// small and then writes nothing, so it answers both the size query and the fill; a set
// g_ServedError turns both into a return of 0.
uint32_t servedFirmware(uint32_t provider, uint32_t, void* buffer, uint32_t bufferSize, uint32_t* win32Error) {
  // Noted before the error is looked at, so failing calls are recorded too.
  g_AskedProviders.push_back(provider);
  if (g_ServedError != 0) {
    if (win32Error != nullptr) *win32Error = g_ServedError;
    return 0;
  }
  const uint32_t size = static_cast<uint32_t>(g_ServedBlock.size());
  if (buffer != nullptr && bufferSize >= size) std::memcpy(buffer, g_ServedBlock.data(), size);
  return size;
}

// A provider without a source of its own, the process-wide one included, reads the firmware
// through the call table, so that replacing its entry reaches every reader.
TEST(kqFirmware, ProvidersReadThroughTheCallTable) {
  const struct {
    const char* name;
    uint32_t error;
    int32_t code;
    const char* text;
  } cases[] = {
      {"served", 0, 0, "Table Maker"},
      {"failing", nWinlap::kWin32AccessDenied, kStatusSmbiosUnreadable, ""},
  };
  {
    nTestSupport::tCallsOverride firmware(nWinlap::firmwareCalls());
    firmware->getSystemFirmwareTable = servedFirmware;
    g_ServedBlock = tSmbiosTableBuilder().systemInformation(1, 0, {"Table Maker"}).rawBlock();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      g_ServedError = c.error;
      g_AskedProviders.clear();
      cKqSmBiosWindowsProvider provider;
      const auto result = readString(provider, kItemManufacturer);
      EXPECT_EQ(result.code, c.code);
      EXPECT_EQ(result.text, c.text);
      ASSERT_FALSE(g_AskedProviders.empty());
      EXPECT_EQ(g_AskedProviders.front(), nWinlap::kFirmwareProviderRsmb);

      nSmbiosTest::tFakeFirmware none;  // the process provider from a fresh start, then back to the table
      { tScopedProcessFirmware fresh(none); }
      g_AskedProviders.clear();
      EXPECT_EQ(readString(nKQSMBIOS_1_1::getSmBiosProvider(), kItemManufacturer).code, c.code);
      EXPECT_FALSE(g_AskedProviders.empty());
      EXPECT_EQ(none.m_Calls, 0);
    }
  }
  { tFakeFirmware none; tScopedProcessFirmware fresh(none); }  // no copy of the served table stays
}

}  // namespace
}  // namespace nKqTalvoren_16_2
