// Loading on a Windows whose loader refuses the LOAD_LIBRARY_SEARCH_* flags (Windows 7 and Vista
// without the update that added AddDllDirectory): the loader's table stands in for such a
// system, refusing those flags with error 87 and recording every request. Libraries must then
// be loaded by full path from the application directory or System32, never by a bare name,
// which the old loader would also look for in the current directory and on PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kqDoubleLog.h"
#include "kqdynlib/dynload.h"
#include "pxidrivertools/winlap/dynlib/kqDynLibCalls.h"
#include "pxidrivertools/winlap/kqWindows.h"
#include "support/callsOverride.h"
#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSearchFlags = 0x1F00;  // every LOAD_LIBRARY_SEARCH_* flag

struct tRequest {
  std::wstring path;
  uint32_t flags;
};

std::vector<tRequest>& requests() {
  static std::vector<tRequest> all;
  return all;
}

void* oldLoader(const char16_t* path, uint32_t flags, uint32_t& win32Error) {
  requests().push_back({reinterpret_cast<const wchar_t*>(path), flags});
  if ((flags & kSearchFlags) != 0) {
    win32Error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return nWinlap::nativeLoaderCalls().loadLibrary(path, flags, win32Error);
}

std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::wstring programDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L"\\/") + 1);
}

std::wstring systemDirectory() {
  wchar_t path[MAX_PATH];
  return std::wstring(path, GetSystemDirectoryW(path, MAX_PATH)) + L"\\";
}

class tOldLoader : public testing::Test {
 protected:
  void SetUp() override {
    kqdouble_reset();
    requests().clear();
    m_Loader->loadLibrary = oldLoader;
    m_Loader->safeSearchFlags = [] { return false; };
  }
  nTestSupport::tCallsOverride<nWinlap::tLoaderCalls> m_Loader{nWinlap::loaderCalls()};

  // Every request named a full path and asked for no search flag.
  void expectOnlyFullPaths() const {
    for (const tRequest& request : requests()) {
      EXPECT_EQ(request.flags, uint32_t(LOAD_WITH_ALTERED_SEARCH_PATH));
      EXPECT_TRUE(request.path.size() > 3 && request.path[1] == L':' && request.path[2] == L'\\')
          << fs::path(request.path).u8string();
    }
  }
};

TEST_F(tOldLoader, LoadsFromTheApplicationDirectoryThenSystem32ByFullPath) {
  const struct {
    const char* name;
    std::wstring directory;
  } cases[] = {
      {"kqcntdrv.dll", programDirectory()},  // the driver double lies beside the test program
      {"version.dll", systemDirectory()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    requests().clear();
    tJsonStatus status;
    nWinlap::tScopedModule module = kqdynlib_load(c.name, status);
    EXPECT_TRUE(module.isValid());
    EXPECT_EQ(status.getCode(), 0);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(lower(requests()[0].path), lower(c.directory + fs::u8path(c.name).wstring()));
    expectOnlyFullPaths();
  }
}

TEST_F(tOldLoader, NeverTakesALibraryFromTheCurrentDirectory) {
  nTestSupport::tScratchDirectory scratch("kq-old-loader");
  fs::copy_file(fs::path(programDirectory()) / "kqcntdrv.dll", scratch.path("kqcwdonly.dll"));
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.root());
  tJsonStatus status;
  const bool loaded = kqdynlib_load("kqcwdonly.dll", status).isValid();
  tJsonStatus relative;
  const bool loadedRelative = kqdynlib_load(".\\kqcwdonly.dll", relative).isValid();
  fs::current_path(previous);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(loadedRelative) << "a relative path is completed by the current directory";
  EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
  EXPECT_NE(std::string(status.getDetails()).find("\"code\":126"), std::string::npos) << status.getDetails();
  EXPECT_TRUE(requests().empty()) << "found in no safe directory, the loader is not asked";
}

TEST_F(tOldLoader, AnAbsolutePathIsLoadedAsGiven) {
  const std::wstring path = programDirectory() + L"kqcntdrv.dll";
  tJsonStatus status;
  EXPECT_TRUE(kqdynlib_load(fs::path(path).u8string().c_str(), status).isValid());
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].path, path);
  expectOnlyFullPaths();
}

// The registry's library comes from System32 only, by full path.
TEST_F(tOldLoader, ASystemLibraryComesFromSystem32) {
  uint32_t error = 0;
  nWinlap::tScopedModule module(nWinlap::LoadSystemLibrary(u"advapi32.dll", error));
  EXPECT_TRUE(module.isValid());
  EXPECT_EQ(error, 0u);
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(lower(requests()[0].path), lower(systemDirectory() + L"advapi32.dll"));
  expectOnlyFullPaths();
}

// A loader that has the flags is asked with them, by name: the added directories count there.
TEST(tNewLoader, TheFlagsAreDetectedAndUsed) {
  ASSERT_TRUE(nWinlap::nativeLoaderCalls().safeSearchFlags()) << "this system's kernel32 has AddDllDirectory";
  requests().clear();
  {
    nTestSupport::tCallsOverride loader(nWinlap::loaderCalls());
    loader->loadLibrary = [](const char16_t* path, uint32_t flags, uint32_t& win32Error) {
      requests().push_back({reinterpret_cast<const wchar_t*>(path), flags});
      return nWinlap::nativeLoaderCalls().loadLibrary(path, flags, win32Error);
    };
    tJsonStatus status;
    EXPECT_TRUE(kqdynlib_load("kqcntdrv.dll", status).isValid());
    uint32_t error = 0;
    nWinlap::tScopedModule advapi(nWinlap::LoadSystemLibrary(u"advapi32.dll", error));
    EXPECT_TRUE(advapi.isValid());
  }
  ASSERT_EQ(requests().size(), 2u);
  EXPECT_EQ(requests()[0].path, L"kqcntdrv.dll");
  EXPECT_EQ(requests()[0].flags, uint32_t(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  EXPECT_EQ(requests()[1].path, L"advapi32.dll");
  EXPECT_EQ(requests()[1].flags, uint32_t(LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace
}  // namespace nKqTalvoren_16_2
