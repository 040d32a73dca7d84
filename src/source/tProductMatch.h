// The one rule by which a controller description matches the machine's SMBIOS Product Name, with
// what it compared, so that discovery, its trace and the probe say the same about each description.
#pragma once
#include <string>

#include "pxihardwaredatabase/tDescriptionKeys.h"

namespace nKqTalvoren_16_2 {

class cPxi1EmbeddedControllerIni;
class tJsonStatus;

constexpr const char* kSmbiosProductKey = descriptionKey(kControllerSmbiosProduct).m_Key;
constexpr const char* kSmbiosProductExactKey = descriptionKey(kControllerSmbiosProductExact).m_Key;

struct tProductMatch {
  // The key that matched, kSmbiosProductKey or kSmbiosProductExactKey; null when none did.
  const char* m_MatchedKey = nullptr;
  bool m_HasContained = false;  // the description gives "SMBIOSProduct"
  std::string m_Contained;
  bool m_ExactTried = false;    // "SMBIOSProductExact" was read (only when the first key did not match)
  bool m_HasExact = false;
  std::string m_Exact;
};

// The rule on the keys' texts: kSmbiosProductKey when contained is part of the product name
// ignoring letter case, else kSmbiosProductExactKey when exact equals it byte for byte; null when
// neither. A key not given (null or empty) takes no part.
const char* matchingProductKey(const std::string& product, const std::string* contained, const std::string* exact);

// The rule on a description, reading "SMBIOSProductExact" only when "SMBIOSProduct" did not
// match. A getter's failure
// other than the key's absence is set in status at discovery's sites (no key matched then).
tProductMatch matchProduct(cPxi1EmbeddedControllerIni& description, const std::string& product, tJsonStatus& status);
// The same, raising that failure.
tProductMatch matchProduct(cPxi1EmbeddedControllerIni& description, const std::string& product);

// Why the description did not match, key by key with how each was compared; texts go through
// quote (the identity when null).
std::string whyNoMatch(const tProductMatch& match, const std::string& product,
                       std::string (*quote)(const std::string&) = nullptr);

}  // namespace nKqTalvoren_16_2
