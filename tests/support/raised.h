// What a call raised as the library's exception: its code and the error site its details name
// ("file", "line", "error_constant"), read with the strict JSON reader so that malformed details
// fail the test too.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "err/kqException.h"
#include "support/strictJson.h"

namespace kqtest {

struct tRaised {
  bool m_Raised = false;
  int32_t m_Code = 0;
  std::string m_File;
  std::string m_Line;
  std::string m_Constant;
  std::string m_Details;
};

inline tRaised raisedFrom(const nKqTalvoren_16_2::kqerr::Exception& e) {
  tRaised raised;
  raised.m_Raised = true;
  raised.m_Code = e.getCode();
  raised.m_Details = e.what();
  raised.m_File = tStrictJson::stringMember(raised.m_Details, "file");
  raised.m_Line = tStrictJson::members(raised.m_Details)["line"];
  raised.m_Constant = tStrictJson::stringMember(raised.m_Details, "error_constant");
  return raised;
}

// Runs call; m_Raised is false when it returned.
inline tRaised raisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const nKqTalvoren_16_2::kqerr::Exception& e) {
    return raisedFrom(e);
  }
  return {};
}

// Checks that call raises CODE at the site FILE:LINE, with the error constant CONSTANT.
inline void expectRaisedAt(const std::function<void()>& call, int32_t code, const std::string& file, int line,
                           const std::string& constant) {
  const tRaised raised = raisedBy(call);
  ASSERT_TRUE(raised.m_Raised) << "nothing was raised";
  EXPECT_EQ(raised.m_Code, code) << raised.m_Details;
  EXPECT_EQ(raised.m_Line, std::to_string(line)) << raised.m_Details;
  EXPECT_EQ(raised.m_File, file) << raised.m_Details;
  EXPECT_EQ(raised.m_Constant, constant) << raised.m_Details;
}

}  // namespace kqtest
