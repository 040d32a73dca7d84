/*
 * Tests one controller description against the machine's product name and puts a refusal into
 * words. The matchProduct that takes a status does the work: it reads one key at a time and hands
 * each text alone to matchingProductKey, so a match on the first key ends the search. whyNoMatch
 * works from the texts and flags left in tProductMatch and does not go back to the description.
 */
#include "source/tProductMatch.h"

#include "err/kqException.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "source/cPxi1EmbeddedControllerSite.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"

namespace nKqTalvoren_16_2 {

namespace {

const tErrorSite kSiteProduct = {kFinderFile, 407, kComponentName, "l_Status.getCode()"};
const tErrorSite kSiteProductExact = {kFinderFile, 434, kComponentName, "l_Status.getCode()"};

}  // namespace

const char* matchingProductKey(const std::string& product, const std::string* contained, const std::string* exact) {
  // The text KQ-1 matches the product kq-10 here; as an exact text it would not.
  if (contained != nullptr && !contained->empty() && containsIgnoreCase(product, *contained)) return kSmbiosProductKey;
  if (exact != nullptr && !exact->empty() && *exact == product) return kSmbiosProductExactKey;
  return nullptr;
}

tProductMatch matchProduct(cPxi1EmbeddedControllerIni& description, const std::string& product) {
  tJsonStatus status;
  tProductMatch match = matchProduct(description, product, status);
  raiseIfError(status);
  return match;
}

tProductMatch matchProduct(cPxi1EmbeddedControllerIni& description, const std::string& product, tJsonStatus& status) {
  tProductMatch match;
  if (status.isError()) return match;
  tStatus l_Status;
  description.GetSMBIOSProduct(match.m_Contained, l_Status);
  if (l_Status.getCode() == kStatusEmptySmbiosProduct) {
    // Absence of the key is no failure. The next getter is handed the same l_Status, so the
    // absence code is cleared before it could be taken for that getter's own result.
    l_Status.clear();
    match.m_Contained.clear();
  } else if (l_Status.isError()) {
    status.setFromSite(l_Status.getCode(), kSiteProduct);
    return match;
  } else {
    match.m_HasContained = true;
    match.m_MatchedKey = matchingProductKey(product, &match.m_Contained, nullptr);
    if (match.m_MatchedKey != nullptr) return match;
  }

  match.m_ExactTried = true;
  description.GetSMBIOSProductExact(match.m_Exact, l_Status);
  if (l_Status.getCode() == kStatusEmptySmbiosProduct) {
    match.m_Exact.clear();
    return match;
  }
  if (l_Status.isError()) {
    status.setFromSite(l_Status.getCode(), kSiteProductExact);
    return match;
  }
  match.m_HasExact = true;
  match.m_MatchedKey = matchingProductKey(product, nullptr, &match.m_Exact);
  return match;
}

// Meant for a match whose m_MatchedKey is null: the wording takes the mismatch for granted and
// does not look at that field.
std::string whyNoMatch(const tProductMatch& match, const std::string& product,
                       std::string (*quote)(const std::string&)) {
  const auto q = [quote](const std::string& text) { return quote ? quote(text) : text; };
  std::string why = match.m_HasContained ? "`SMBIOSProduct` " + q(match.m_Contained) + " is not part of the Product Name " +
                                               q(product) + " (compared ignoring letter case)"
                                         : "no `SMBIOSProduct`";
  if (!match.m_HasExact) return why + "; no `SMBIOSProductExact`";
  // Equal length plus containment ignoring case means the texts differ in case at most: KQ-1
  // against kq-1 sets this, KQ-1 against kq-10 does not (4 bytes against 5).
  const bool caseOnly = match.m_Exact.size() == product.size() && containsIgnoreCase(product, match.m_Exact);
  return why + "; `SMBIOSProductExact` " + q(match.m_Exact) + " is not the Product Name " + q(product) +
         (caseOnly ? " (compared exactly: they differ in letter case only)" : " (compared exactly, byte for byte)");
}

}  // namespace nKqTalvoren_16_2
