// The simulated driver libraries, loaded as the product loads the real ones: copies of them in a
// private folder with a kqsimulator.ini beside them, called through their exported functions.
#include "pxidrivertools/winlap/kqWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/scratchDirectory.h"

namespace {

extern "C" {
// Calls the two simulated driver DLLs through function pointers looked up by name, using the
// signatures declared here. SimulatorFolder gives each test copies of both DLLs in a folder of its
// own, where writeIni puts the settings, load maps a copy and fn fetches a typed pointer. The
// controller and bridge fixtures add the pointers for their driver on top of that. Since a session
// keeps what it read when it was opened, a test has to write the ini before the open call it is
// meant to shape. The last test opens no session and inspects the DLLs' import tables instead.
typedef int32_t(__cdecl* tOpenController)(uint32_t* session);
typedef int32_t(__cdecl* tCloseController)(uint32_t session);
// The size is the buffer's capacity on entry and the bytes needed, NUL included, on return from a
// call that found it too small.
typedef int32_t(__cdecl* tGetAttributeUTF8)(uint32_t session, uint32_t id, char* buffer, uint32_t* size);
typedef int32_t(__cdecl* tGetAttributeU32)(uint32_t session, uint32_t id, uint32_t* value);
typedef int32_t(__cdecl* tSetAttributeU32)(uint32_t session, uint32_t id, uint32_t value);

typedef int32_t(__cdecl* tOpenSession)(uint32_t value, uint32_t* session);
typedef int32_t(__cdecl* tCloseSession)(uint32_t session);
typedef int32_t(__cdecl* tFindBridgeBySlotPath)(uint32_t session, const char* slotPath, uint32_t* bridge);
typedef int32_t(__cdecl* tGetBridgeSlotPath)(uint32_t session, uint32_t bridge, char* buffer, uint32_t* size);
// Same protocol as for strings, but the count is in elements, not bytes.
typedef int32_t(__cdecl* tGetRootBuses)(uint32_t session, uint32_t* buses, uint32_t* count);
typedef int32_t(__cdecl* tGetBridgeChildren)(uint32_t session, uint32_t bridge, uint32_t* children,
                                             uint32_t* count);
typedef int32_t(__cdecl* tBridgeGetAttributeU32)(uint32_t session, uint32_t bridge, uint32_t id, uint32_t* value);
}

// load() requires every name listed here, including those that no test calls.
const char* const kControllerNames[] = {
    "KQCNTDRV_openController",   "KQCNTDRV_closeController", "KQCNTDRV_getAttributeUTF8",
    "KQCNTDRV_getAttributeU32",  "KQCNTDRV_getAttributeI32", "KQCNTDRV_getAttributeDBL",
    "KQCNTDRV_setAttributeUTF8", "KQCNTDRV_setAttributeU32", "KQCNTDRV_updateFirmware2",
    "KQCNTDRV_performSelfTest",
};
const char* const kBridgeNames[] = {
    "KqPciBrd_OpenSession",         "KqPciBrd_CloseSession",         "KqPciBrd_FindBridgesByPciIds",
    "KqPciBrd_FindBridgeByAddress", "KqPciBrd_FindBridgeBySlotPath", "KqPciBrd_FindParentBridgeForBus",
    "KqPciBrd_GetBridgeParent",     "KqPciBrd_GetBridgeChildren",    "KqPciBrd_GetBusChildren",
    "KqPciBrd_GetRootBuses",        "KqPciBrd_GetBridgeAddress",     "KqPciBrd_GetBridgeSlotPath",
    "KqPciBrd_GetBridgeIds",        "KqPciBrd_SetAttributeU32",      "KqPciBrd_GetAttributeU32",
    "KqPciBrd_OpenBridge",          "KqPciBrd_CloseBridge",          "KqPciBrd_EepromUpdate",
};

// The expected answer to a sizing call, so callers go on to the read after this code and treat
// other negative codes as failures.
constexpr int32_t kCntBufferTooSmall = -26930;
constexpr int32_t kBrdBufferTooSmall = -313002;
constexpr int32_t kBrdNoBridgeAtSlotPath = -313003;
// Tests put this into the handle before opening, so an open that fails can be seen to have left it
// alone.
constexpr uint32_t kBrdNoSession = 0xFFFFFFFFu;
constexpr uint32_t kBrdNoBridge = 0xFFFFFFFFu;

// Keeps the trailing separator: C:\a\t.exe gives C:\a\. Without a separator find_last_of returns
// npos, npos + 1 wraps to 0 and the result is empty.
std::wstring directoryOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::wstring ownDirectory() {
  wchar_t buffer[MAX_PATH * 4];
  // The null module stands for the running test program. The capacity is passed in characters, not
  // bytes, which is why sizeof is divided.
  const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(sizeof buffer / sizeof buffer[0]));
  return directoryOf(std::wstring(buffer, length));
}

std::string upper(std::string s) {
  // The lambda takes unsigned char because toupper is undefined for negative values other than
  // EOF, which a signed char above 0x7F would become.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// The DLL names in the import directory of a loaded module, read from its mapped headers.
std::vector<std::string> importedDlls(HMODULE module) {
  // A module handle from LoadLibrary is the address where the image is mapped, so the relative
  // addresses in its headers become pointers by adding this base, with no translation to file
  // offsets.
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // The 32-bit header layout is assumed; in a 64-bit image the data directories lie at another
  // offset.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  if (!dir.VirtualAddress) return names;
  // The table carries no count and ends with a descriptor whose Name is 0. Libraries that are
  // delay-loaded have a directory of their own and do not show up here.
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    names.push_back(reinterpret_cast<const char*>(base + d->Name));
  }
  return names;
}

// A private folder holding copies of both simulators; kqsimulator.ini is written per test.
class SimulatorFolder : public testing::Test {
 protected:
  // A failed ASSERT returns from this function only, so an override that calls it must check
  // HasFatalFailure() before going on.
  void SetUp() override {
    m_Folder = m_Scratch.root().wstring() + L"\\";
    const std::wstring built = ownDirectory() + L"simulator\\";
    for (const wchar_t* name : {L"kqcntdrv.dll", L"kqpcibrd.dll"}) {
      // TRUE makes the copy fail if the target already exists, so a leftover DLL can't be tested
      // by mistake.
      ASSERT_TRUE(CopyFileW((built + name).c_str(), (m_Folder + name).c_str(), TRUE)) << GetLastError();
    }
  }

  void TearDown() override {
    // Unloaded here, so that the scratch directory can take the copies with it.
    for (HMODULE module : m_Modules) FreeLibrary(module);
  }

  // Replaces the whole file, so nothing from an earlier table row survives. A failed ASSERT in
  // here leaves only this helper; the calling test runs on.
  void writeIni(const std::string& text) {
    const std::wstring path = m_Folder + L"kqsimulator.ini";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    // The bytes go out untranslated, so a BOM or CRLF in a test's text reaches the simulator as
    // written.
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, text.size());
  }

  // Loads a copy by its full path and checks that it exports every function of its driver.
  HMODULE load(const wchar_t* name) {
    HMODULE module = LoadLibraryW((m_Folder + name).c_str());
    // ASSERT can't be used in a function that returns a value, hence EXPECT with an early return;
    // callers have to handle the null.
    EXPECT_NE(module, nullptr) << GetLastError();
    if (!module) return nullptr;
    // Recorded before the exports are checked, so TearDown unloads the module even when one is
    // missing.
    m_Modules.push_back(module);
    const bool controller = std::wstring(name) == L"kqcntdrv.dll";
    // The arrays differ in length and so in type; copying them into vectors gives both branches
    // one type. The reference keeps the temporary alive to the end of the function.
    const auto& names = controller ? std::vector<const char*>(std::begin(kControllerNames), std::end(kControllerNames))
                                   : std::vector<const char*>(std::begin(kBridgeNames), std::end(kBridgeNames));
    for (const char* function : names) EXPECT_NE(GetProcAddress(module, function), nullptr) << function;
    return module;
  }

  // Nothing checks tFunction against the real export: a wrong signature compiles and goes wrong at
  // the call. A missing export yields null, which is why tests assert the pointers first.
  template <typename tFunction>
  tFunction fn(HMODULE module, const char* name) {
    return reinterpret_cast<tFunction>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }

  const nKqTalvoren_16_2::nTestSupport::tScratchDirectory m_Scratch{"kqsim"};
  // Ends with a backslash, so file names are appended directly.
  std::wstring m_Folder;
  std::vector<HMODULE> m_Modules;
};

// The controller simulator's functions that the product calls.
struct tController {
  tOpenController open;
  tCloseController close;
  tGetAttributeUTF8 getString;
  tGetAttributeU32 getU32;
  tSetAttributeU32 setU32;

  // Reads a string attribute as the product does: size query, then the read.
  int32_t readString(uint32_t session, uint32_t id, std::string& out) {
    uint32_t size = 0;
    // With no buffer and size 0 an existing string has to answer "too small" and report its size.
    // Other results, success included, are returned as they are and leave out untouched.
    int32_t result = getString(session, id, nullptr, &size);
    if (result != kCntBufferTooSmall) return result;
    // The size already counts the NUL, so no extra byte is needed.
    std::vector<char> buffer(size);
    result = getString(session, id, buffer.data(), &size);
    if (result >= 0) out.assign(buffer.data());
    return result;
  }
};

class SimulatedControllerDriver : public SimulatorFolder {
 protected:
  // When the DLL can't be loaded all pointers come back null. The initializers follow the member
  // order of tController; the five types all differ, so a swapped pair would not compile.
  tController controller() {
    HMODULE m = load(L"kqcntdrv.dll");
    if (!m) return tController{};
    return {fn<tOpenController>(m, "KQCNTDRV_openController"), fn<tCloseController>(m, "KQCNTDRV_closeController"),
            fn<tGetAttributeUTF8>(m, "KQCNTDRV_getAttributeUTF8"), fn<tGetAttributeU32>(m, "KQCNTDRV_getAttributeU32"),
            fn<tSetAttributeU32>(m, "KQCNTDRV_setAttributeU32")};
  }
};

TEST_F(SimulatedControllerDriver, AnswersFromTheIniBesideItselfOrDefaults) {
  static const struct {
    const char* name;
    const char* ini;
    const char* vendor;
    const char* model;
    const char* slotPath;
    uint32_t supported;
  } cases[] = {
      {"all keys", "[Controller]\nVendor = Acme\nModel = X-1\nSlotPath = 0A:05\nAttribute20000500 = 0\n", "Acme", "X-1",
       "0A:05", 0},
      {"no keys: defaults", "[Controller]\n", "Brannoc", "KQ-8840", "00:1C,00", 1},
      {"names without case, BOM, CRLF, comments, quotes",
       "\xEF\xBB\xBF; a comment\r\n[controller]\r\n# another\r\nVENDOR=\"Brannoc \"\r\nmodel =KQ-8135\r\n"
       "attribute20000500 = 0x2\r\n",
       "Brannoc ", "KQ-8135", "00:1C,00", 2},
      {"other sections and unknown keys ignored",
       "Vendor = Early\n[Bridge]\nVendor = Bridge\n[Controller]\nColour = red\nModel = KQ-8861\n", "Brannoc", "KQ-8861",
       "00:1C,00", 1},
      {"last duplicate wins, hex attribute keys in either case",
       "[Controller]\nModel = A\nModel = B\nAttribute1001f400 = 00:1E,00,04\n", "Brannoc", "B", "00:1E,00,04", 1},
      {"a comment after a value, as the README writes them",
       "[Controller]\nVendor = Acme ; the maker\nModel = X-1\t# after a tab\nSlotPath = 0A:05;no comment#either\n"
       "Attribute20000500 = 0 ; the support flag\n",
       "Acme", "X-1", "0A:05;no comment#either", 0},
      {"quoted values keep ; and #, a comment in place of a value leaves it empty as \"Key =\" does",
       "[Controller]\nVendor = \"A ; B\" ; note\nModel = \"#1 \"\nSlotPath = ; none\n", "A ; B", "#1 ", "", 1},
  };
  tController c = controller();
  ASSERT_TRUE(c.open && c.close && c.getString && c.getU32);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    writeIni(row.ini);
    uint32_t session = 0;
    ASSERT_EQ(c.open(&session), 0);
    EXPECT_NE(session, 0u);
    std::string vendor = "unset", model = "unset", slotPath = "unset";
    EXPECT_EQ(c.readString(session, 0x10000000, vendor), 0);
    EXPECT_EQ(c.readString(session, 0x10000100, model), 0);
    EXPECT_EQ(c.readString(session, 0x1001F400, slotPath), 0);
    EXPECT_EQ(vendor, row.vendor);
    EXPECT_EQ(model, row.model);
    EXPECT_EQ(slotPath, row.slotPath);
    uint32_t supported = 77;
    EXPECT_EQ(c.getU32(session, 0x20000500, &supported), 0);
    EXPECT_EQ(supported, row.supported);
    EXPECT_EQ(c.close(session), 0);
  }
}

TEST_F(SimulatedControllerDriver, StringReadFollowsTheTwoCallSizeProtocol) {
  writeIni("[Controller]\nModel = KQ-8840\n");
  tController c = controller();
  ASSERT_TRUE(c.open);
  uint32_t session = 0;
  ASSERT_EQ(c.open(&session), 0);

  uint32_t size = 0;
  EXPECT_EQ(c.getString(session, 0x10000100, nullptr, &size), kCntBufferTooSmall);
  EXPECT_EQ(size, 8u);  // "KQ-8840" and its NUL

  char buffer[16];
  // The filler shows whether the call with the short buffer wrote anything.
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  size = 7;  // one short: nothing written, the size needed reported again
  EXPECT_EQ(c.getString(session, 0x10000100, buffer, &size), kCntBufferTooSmall);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(buffer[0], 'x');

  // A capacity of 16 for 8 bytes: a buffer larger than needed must be accepted.
  size = sizeof buffer;
  EXPECT_EQ(c.getString(session, 0x10000100, buffer, &size), 0);
  EXPECT_STREQ(buffer, "KQ-8840");
  EXPECT_EQ(c.close(session), 0);
}

TEST_F(SimulatedControllerDriver, ErrorsAreNegative) {
  writeIni("[Controller]\nVendor = Brannoc\n");
  tController c = controller();
  ASSERT_TRUE(c.open);
  uint32_t session = 0;
  ASSERT_EQ(c.open(&session), 0);
  // The 5 must survive the failed read below, as a failing getter may not touch its output.
  uint32_t size = 0, value = 5;
  EXPECT_LT(c.getString(session, 0x12345678, nullptr, &size), 0) << "unknown attribute";
  EXPECT_LT(c.getU32(session, 0x10000000, &value), 0) << "text read as a number";
  EXPECT_EQ(value, 5u);
  // Only one session is open, so the next number up belongs to none.
  EXPECT_LT(c.getString(session + 1, 0x10000000, nullptr, &size), 0) << "unknown session";
  EXPECT_EQ(c.close(session), 0);
  EXPECT_LT(c.close(session), 0) << "closed twice";
  EXPECT_LT(c.getU32(session, 0x20000500, &value), 0) << "closed session";
}

TEST_F(SimulatedControllerDriver, RefusesSessionsWhenToldOrWithoutIni) {
  static const struct {
    const char* name;
    const char* ini;  // none: no kqsimulator.ini at all
    int32_t code;     // 0: any negative code
  } cases[] = {
      {"no ini", nullptr, 0},
      {"OpenSession = No", "[Controller]\nOpenSession = No\n", 0},
      {"with its failure code", "[Controller]\nOpenSession = no\nOpenFailureCode = -1234\n", -1234},
      {"a failure code that is no failure", "[Controller]\nOpenSession = No\nOpenFailureCode = 5\n", 0},
      {"with comments after the values",
       "[Controller]\nOpenSession = No            ; the finder uses SMBIOS\nOpenFailureCode = -1234 # why\n", -1234},
  };
  tController c = controller();
  ASSERT_TRUE(c.open);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.ini) writeIni(row.ini);
    uint32_t session = 0;
    const int32_t result = c.open(&session);
    if (row.code) {
      EXPECT_EQ(result, row.code);
    } else {
      EXPECT_LT(result, 0);
    }
    EXPECT_EQ(session, 0u) << "the session handle is left alone";
  }
  writeIni("[Controller]\nOpenSession = Yes\n");
  uint32_t session = 0;
  EXPECT_EQ(c.open(&session), 0);
  EXPECT_EQ(c.close(session), 0);
}

// A session keeps what it read when it was opened: edits to the file and setting attributes
// touch no other session.
TEST_F(SimulatedControllerDriver, EachSessionHasItsOwnSnapshot) {
  writeIni("[Controller]\nModel = First\n");
  tController c = controller();
  ASSERT_TRUE(c.open && c.setU32);
  uint32_t first = 0, second = 0;
  ASSERT_EQ(c.open(&first), 0);
  // Rewritten while the first session is open, which must go on answering "First".
  writeIni("[Controller]\nModel = Second\n");
  ASSERT_EQ(c.open(&second), 0);
  EXPECT_NE(first, second);
  std::string model;
  EXPECT_EQ(c.readString(first, 0x10000100, model), 0);
  EXPECT_EQ(model, "First");
  EXPECT_EQ(c.readString(second, 0x10000100, model), 0);
  EXPECT_EQ(model, "Second");

  // The ini doesn't set this attribute, so both sessions start from the default 1; after this call
  // the first reads 9 and the second still 1.
  EXPECT_EQ(c.setU32(first, 0x20000500, 9), 0);
  uint32_t value = 0;
  EXPECT_EQ(c.getU32(first, 0x20000500, &value), 0);
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(c.getU32(second, 0x20000500, &value), 0);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(c.close(first), 0);
  EXPECT_EQ(c.close(second), 0);
}

// Loads its DLL in SetUp, so tests start with the common pointers ready. Loading needs no ini;
// only opening a session does.
class SimulatedBridgeDriver : public SimulatorFolder {
 protected:
  void SetUp() override {
    SimulatorFolder::SetUp();
    // The base's ASSERT ended only the base's SetUp; without this check the code would go on to
    // load a copy that may not exist.
    if (HasFatalFailure()) return;
    m_Module = load(L"kqpcibrd.dll");
    ASSERT_NE(m_Module, nullptr);
    open = fn<tOpenSession>(m_Module, "KqPciBrd_OpenSession");
    close = fn<tCloseSession>(m_Module, "KqPciBrd_CloseSession");
    find = fn<tFindBridgeBySlotPath>(m_Module, "KqPciBrd_FindBridgeBySlotPath");
    getU32 = fn<tBridgeGetAttributeU32>(m_Module, "KqPciBrd_GetAttributeU32");
    ASSERT_TRUE(open && close && find && getU32);
  }

  // Needs an ini that allows sessions to be written first. If the open fails, the test is marked
  // failed but carries on with the handle as the driver left it.
  uint32_t openSession() {
    uint32_t session = kBrdNoSession;
    EXPECT_EQ(open(0, &session), 0);
    EXPECT_NE(session, kBrdNoSession);
    return session;
  }

  HMODULE m_Module = nullptr;
  tOpenSession open = nullptr;
  tCloseSession close = nullptr;
  tFindBridgeBySlotPath find = nullptr;
  tBridgeGetAttributeU32 getU32 = nullptr;
};

TEST_F(SimulatedBridgeDriver, FindsTheBridgeAtItsSlotPathAndReadsItsAttribute) {
  static const struct {
    const char* name;
    const char* ini;
    const char* path;  // handed to the lookup
    // Either 0 or kBrdNoBridgeAtSlotPath; it also selects which branch of the loop checks the row.
    int32_t found;     // result of the lookup
    uint32_t value;    // attribute 0x20000300 when found
  } cases[] = {
      {"configured", "[Bridge]\nSlotPath = MR00:1E,00,04\nAttribute20000300 = 0x1234\n", "MR00:1E,00,04", 0, 0x1234},
      {"defaults", "[Bridge]\n", "MR00:1C,00", 0, 1},
      {"digits in either case", "[Bridge]\nSlotPath = MR0A:1c,0e\n", "MR0A:1C,0E", 0, 1},
      {"another path", "[Bridge]\nSlotPath = MR00:1C,00\n", "MR00:1D,00", kBrdNoBridgeAtSlotPath, 0},
      {"no bridge", "[Bridge]\nPresent = No\nSlotPath = MR00:1C,00\n", "MR00:1C,00", kBrdNoBridgeAtSlotPath, 0},
      {"empty path", "[Bridge]\n", "MR00:", kBrdNoBridgeAtSlotPath, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    writeIni(row.ini);
    // Opening must succeed even in the row with Present = No: a missing bridge shows up in the
    // lookup, not here.
    const uint32_t session = openSession();
    uint32_t bridge = kBrdNoBridge;
    ASSERT_EQ(find(session, row.path, &bridge), row.found);
    uint32_t value = 77;
    if (row.found == 0) {
      EXPECT_NE(bridge, kBrdNoBridge);
      EXPECT_EQ(getU32(session, bridge, 0x20000300, &value), 0);
      EXPECT_EQ(value, row.value);
    } else {
      // As the product does: read with the no-bridge handle, which must fail.
      EXPECT_EQ(bridge, kBrdNoBridge);
      EXPECT_LT(getU32(session, kBrdNoBridge, 0x20000300, &value), 0);
      EXPECT_EQ(value, 77u);
    }
    EXPECT_EQ(close(session), 0);
  }
}

TEST_F(SimulatedBridgeDriver, SlotPathAndListsFollowTheTwoCallProtocol) {
  // Bus = 3 is the number that the root bus list has to return below.
  writeIni("[Bridge]\nSlotPath = MR00:1C,00\nBus = 3\n");
  auto slotPath = fn<tGetBridgeSlotPath>(m_Module, "KqPciBrd_GetBridgeSlotPath");
  auto roots = fn<tGetRootBuses>(m_Module, "KqPciBrd_GetRootBuses");
  auto children = fn<tGetBridgeChildren>(m_Module, "KqPciBrd_GetBridgeChildren");
  ASSERT_TRUE(slotPath && roots && children);
  const uint32_t session = openSession();
  uint32_t bridge = kBrdNoBridge;
  ASSERT_EQ(find(session, "MR00:1C,00", &bridge), 0);

  uint32_t size = 0;
  EXPECT_EQ(slotPath(session, bridge, nullptr, &size), kBrdBufferTooSmall);
  // "MR00:1C,00" has 10 characters, plus the NUL.
  ASSERT_EQ(size, 11u);
  std::vector<char> text(size, 'x');
  EXPECT_EQ(slotPath(session, bridge, text.data(), &size), 0);
  EXPECT_STREQ(text.data(), "MR00:1C,00");

  uint32_t count = 0;
  EXPECT_EQ(roots(session, nullptr, &count), kBrdBufferTooSmall);
  ASSERT_EQ(count, 1u);
  // One variable can serve as the array because the count was just asserted to be 1.
  uint32_t bus = 99;
  EXPECT_EQ(roots(session, &bus, &count), 0);
  EXPECT_EQ(bus, 3u);

  // An empty list still answers the sizing call with -313002, so the caller learns the count 0.
  count = 5;
  // The count went in as 5, so the 0 must have been stored by the call.
  EXPECT_EQ(children(session, bridge, nullptr, &count), kBrdBufferTooSmall);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(close(session), 0);
}

TEST_F(SimulatedBridgeDriver, RefusesSessionsWhenToldOrWithoutIni) {
  uint32_t session = kBrdNoSession;
  // Runs before any ini is written, which is the case under test; moving writeIni up would lose
  // it.
  EXPECT_LT(open(0, &session), 0) << "no ini";
  writeIni("[Bridge]\nOpenSession = No\nOpenFailureCode = -4321\n");
  EXPECT_EQ(open(0, &session), -4321);
  EXPECT_EQ(session, kBrdNoSession);
}

TEST_F(SimulatorFolder, SimulatorsNeedOnlySystemDlls) {
  // Upper case because the names are compared through upper(); the spelling in an import table
  // varies.
  const std::set<std::string> system = {"KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL", "ADVAPI32.DLL"};
  for (const wchar_t* name : {L"kqcntdrv.dll", L"kqpcibrd.dll"}) {
    HMODULE module = load(name);
    ASSERT_NE(module, nullptr);
    const std::vector<std::string> dlls = importedDlls(module);
    // Without this an import table that came back empty would pass, as the loop below would check
    // nothing.
    EXPECT_FALSE(dlls.empty());
    for (const std::string& dll : dlls) {
      // rfind with position 0 matches only at the start, making it a prefix test:
      // api-ms-win-crt-heap-l1-1-0.dll passes. Only direct imports are looked at, not what those
      // DLLs import in turn.
      EXPECT_TRUE(system.count(upper(dll)) || upper(dll).rfind("API-MS-WIN-", 0) == 0) << dll;
    }
  }
}

}  // namespace
