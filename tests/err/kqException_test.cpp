/*
 * Checks how a code and its JSON details travel by C++ exception: thrown directly, raised from an
 * error site, a record or a JSON status, or raised by a scoped status when its scope ends. The
 * tests catch what was raised and read the code through getCode and the details through what. Some
 * then look at the source again, because raising or throwing takes the details away from it.
 */
#include "err/kqException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace nKqTalvoren_16_2 {
namespace {

const tErrorSite kSite = {"source\\cPxi1EmbeddedController", 247, "kqtarvol", "kqveskerr_featureUnsupported"};

TEST(kqException, ThrowingHandsTheDetailsToTheThrownCopy) {
  kqerr::Exception local;
  local.status().setFromSite(-52002, kSite);
  // Copied into a string first, because local no longer holds the details once they are thrown.
  const std::string details = local.what();
  try {
    throw local;
  } catch (const kqerr::Exception& caught) {
    EXPECT_EQ(caught.getCode(), -52002);
    EXPECT_EQ(details, caught.what());
    EXPECT_EQ(local.status().getDetails(), nullptr);
    EXPECT_STREQ(local.what(), "");
  }
}

TEST(kqException, CaughtAsEveryBase) {
  try {
    raiseAtSite(-52005, kSite);
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("\"line\":247"), std::string::npos);
  }
  try {
    raiseAtSite(-52005, kSite);
  } catch (const kqerr::ExceptionBase& e) {
    EXPECT_EQ(e.getCode(), -52005);
    EXPECT_NE(std::string(e.what()).find("kqveskerr_featureUnsupported"), std::string::npos);
  }
}

TEST(kqException, CopyOfCodeZeroHasNoDetails) {
  kqerr::Exception source;
  // Only the text is set and the code stays 0, so the copy takes no details and the source keeps
  // its own.
  source.status().resetDetails("{\"stale\":1}");
  kqerr::Exception copy(source);
  EXPECT_EQ(copy.getCode(), 0);
  EXPECT_STREQ(copy.what(), "");
  EXPECT_STREQ(source.what(), "{\"stale\":1}");
}

TEST(kqException, RaiseRecordAndStatus) {
  tStatus record;
  record.set(-313325, "kqtarvol", "pxidrivertools\\slotpath\\cslotpath", 88);
  try {
    raiseRecord(record);
    FAIL();
  } catch (const kqerr::Exception& e) {
    EXPECT_EQ(e.getCode(), -313325);
    EXPECT_STREQ(e.what(), "{\"file\":\"pxidrivertools\\\\slotpath\\\\cslotpath\",\"line\":88,\"component\":\"kqtarvol\"}");
  }
  tJsonStatus status;
  status.setFromSite(-52005, kSite);
  try {
    raiseStatus(status);
    FAIL();
  } catch (const kqerr::Exception& e) {
    EXPECT_EQ(e.getCode(), -52005);
    EXPECT_NE(std::string(e.what()).find("kqveskerr_featureUnsupported"), std::string::npos);
  }
  EXPECT_EQ(status.getDetails(), nullptr);
}

TEST(kqException, ScopedStatusRaisesAtScopeEnd) {
  try {
    {
      tScopedStatus scoped;
      scoped.get().set(-313322, "kqtarvol", "", 0);
    }
    FAIL() << "a record holding an error was not raised";
  } catch (const kqerr::Exception& e) {
    EXPECT_EQ(e.getCode(), -313322);
    EXPECT_STREQ(e.what(), "{\"component\":\"kqtarvol\"}");
  }
  // Warnings and success are not raised.
  EXPECT_NO_THROW({
    tScopedJsonStatus scoped;
    scoped.get().setFromSite(52011, kSite);
  });
}

TEST(kqException, ScopedStatusLeftByAnotherExceptionIsDropped) {
  try {
    tScopedJsonStatus scoped;
    scoped.get().setFromSite(-52005, kSite);
    // The scoped status ends while this exception unwinds the stack. A second exception leaving a
    // destructor then would call std::terminate, so the held error must be dropped.
    throw std::runtime_error("first");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  } catch (...) {
    FAIL() << "the exception in flight was replaced";
  }
  try {
    // The same status with no exception in flight does raise.
    tScopedJsonStatus scoped;
    scoped.get().setFromSite(-52005, kSite);
  } catch (const kqerr::Exception& e) {
    EXPECT_EQ(e.getCode(), -52005);
    return;
  }
  FAIL() << "a status holding an error was not raised";
}

}  // namespace
}  // namespace nKqTalvoren_16_2
