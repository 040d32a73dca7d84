// Hardware description files of the five kinds through Open. Input: one byte whose value
// modulo 5 chooses the kind (PXI embedded controller, PXI Express embedded controller, PXI
// Express remote controller, chassis, chassis driver) and whose top bit asks Open for a
// writable file, then the file's bytes, written to a temporary file and opened by its path.
//
// An Open that fails must end with one of the codes its kind reports. One that succeeds must
// answer GetVendor and GetModel, and what the description says must agree with a reading of
// the same bytes by the INI engine with the file class's settings (names compared exactly,
// duplicates merged, double quotes stripped): fixed values such as the Type or ModuleStyle,
// vendor, model and the other texts, the parsed slot path. The description refuses changes
// whatever the flags asked for. In the other direction the same reading says how Open must end:
// with success when every required key is there with an allowed value, or with the code of the
// first required key that is missing or refused, in the order the kind reads its keys (a value
// whose number form the reference does not decide is left open). Every object is destroyed before the next input, so the leak
// check sees anything a failed load leaves behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "err/kqStatusCodes.h"
#include "err/tStatus.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "pxihardwaredatabase/cChassisDescIni.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "pxihardwaredatabase/cPxieChassisDriverDescIni.h"
#include "pxihardwaredatabase/cPxieEmbeddedControllerIni.h"
#include "pxihardwaredatabase/cPxieRemoteControllerIni.h"

using namespace nKqTalvoren_16_2;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool oneOf(int32_t code, std::initializer_list<int32_t> codes) {
  for (int32_t allowed : codes) {
    if (code == allowed) return true;
  }
  return false;
}

// The same bytes as the INI engine reads them for the file class.
class tReference {
 public:
  explicit tReference(const std::string& text) : m_Document(iniDocCreate()) {
    check(m_Document != nullptr);
    m_Document->caseSensitive = 1;
    m_Document->mergeDuplicates = 1;
    m_Document->readFlags = kIniReadStripDoubleQuotes;
    m_Loaded = iniDocReadMemory(m_Document, text.data(), text.size()) == 0;
  }
  ~tReference() { iniDocDestroy(m_Document); }
  tReference(const tReference&) = delete;
  tReference& operator=(const tReference&) = delete;

  bool loaded() const { return m_Loaded; }
  // The value, or none when the section or the key is missing.
  const char* value(const char* section, const char* key) const {
    const char* found = nullptr;
    return iniGetValue(m_Document, section, key, &found) == 1 ? found : nullptr;
  }
  bool is(const char* section, const char* key, const char* expected) const {
    const char* found = value(section, key);
    return found != nullptr && std::strcmp(found, expected) == 0;
  }

 private:
  tIniDocument* m_Document;
  bool m_Loaded = false;
};

// How Open must end by the reference reading: a code (0 for success), or open.
struct tVerdict {
  bool known;
  int32_t code;
};
constexpr tVerdict kOpen = {false, 0};
constexpr tVerdict verdict(int32_t code) { return {true, code}; }

bool has(const tReference& reference, const char* section, const char* key) { return reference.value(section, key) != nullptr; }

tVerdict pxi1Verdict(const tReference& reference) {
  const char* type = reference.value("Controller", "Type");
  if (type == nullptr) return verdict(kStatusKeyNotFound);
  if (std::strcmp(type, "Embedded") != 0) return verdict(kStatusInvalidNumber);
  const char* slotPath = reference.value("Embedded", "PCISlotPath");
  if (slotPath == nullptr || !has(reference, "Controller", "Vendor") || !has(reference, "Controller", "Model")) {
    return verdict(kStatusKeyNotFound);
  }
  tStatus parsed;
  nKqPxiDriverTools_1_0::cSlotPath path(slotPath, parsed);
  return verdict(parsed.getCode());
}

tVerdict pxieEmbeddedVerdict(const tReference& reference) {
  const char* style = reference.value("ModuleParams", "ModuleStyle");
  if (style == nullptr) return verdict(kStatusKeyNotFound);
  if (std::strcmp(style, "Embedded") != 0) return verdict(kStatusInvalidNumber);
  if (!has(reference, "ModuleId", "Vendor") || !has(reference, "ModuleId", "Model")) return verdict(kStatusKeyNotFound);
  return verdict(0);
}

// A list value split at every ",", pieces untrimmed; a "," at the very end adds no piece.
std::vector<std::string> listOf(const std::string& text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  size_t begin = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', begin)) {
    pieces.push_back(text.substr(begin, comma - begin));
    begin = comma + 1;
  }
  if (begin < text.size()) pieces.push_back(text.substr(begin));
  return pieces;
}

tVerdict remoteVerdict(const tReference& reference) {
  const char* style = reference.value("ModuleParams", "ModuleStyle");
  if (style == nullptr) return verdict(kStatusKeyNotFound);
  if (std::strcmp(style, "Remote") != 0) return verdict(kStatusBadText);
  if (!has(reference, "ModuleId", "Vendor") || !has(reference, "ModuleId", "Model")) return verdict(kStatusKeyNotFound);
  const char* integrated = reference.value("ModuleParams", "Integrated");
  if (integrated != nullptr && std::strcmp(integrated, "Yes") != 0 && std::strcmp(integrated, "No") != 0) {
    return verdict(kStatusValueNotAllowed);
  }
  if (!has(reference, "UpstreamPort", "TraversalMap")) return verdict(kStatusKeyNotFound);
  const char* ports = reference.value("ModuleParams", "DownstreamPorts");
  if (ports == nullptr) return verdict(0);
  for (const std::string& name : listOf(ports)) {
    if (!has(reference, ("DownstreamPort" + name).c_str(), "TraversalMap")) return verdict(kStatusKeyNotFound);
  }
  if (!has(reference, "ModuleParams", "Labels")) return verdict(kStatusKeyNotFound);
  const char* width = reference.value("ModuleParams", "LinkWidthPerLabel");
  if (width == nullptr) return verdict(0);
  // Plain decimal digits only; signs, blanks and long numbers are the number reader's matter.
  const size_t digits = std::strspn(width, "0123456789");
  if (digits == 0 || digits > 9 || width[digits] != '\0') return kOpen;
  const long value = std::strtol(width, nullptr, 10);
  return verdict(value == 1 || value == 4 || value == 8 || value == 16 ? 0 : kStatusValueNotAllowed);
}

tVerdict chassisDriverVerdict(const tReference& reference) {
  return verdict(has(reference, "Chassis", "Vendor") && has(reference, "Chassis", "Model") ? 0 : kStatusKeyNotFound);
}

// One file in a directory of its own, removed when the process ends.
class tTemporaryFile {
 public:
  tTemporaryFile() {
    char pattern[] = "/tmp/kq-fuzz-descriptions-XXXXXX";
    check(mkdtemp(pattern) != nullptr);
    m_Directory = pattern;
    m_Path = m_Directory + "/description.ini";
  }
  ~tTemporaryFile() {
    unlink(m_Path.c_str());
    rmdir(m_Directory.c_str());
  }
  const std::string& path() const { return m_Path; }

 private:
  std::string m_Directory;
  std::string m_Path;
};

const std::string& temporaryPath() {
  static const tTemporaryFile file;
  return file.path();
}

void writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr);
  check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
  check(std::fclose(file) == 0);
}

// A getter's answer: the text it copied out, or its code.
template <class tGetter>
std::string answer(tGetter getter, int32_t* code) {
  tStatus status;
  std::string text = "untouched";
  getter(text, status);
  *code = status.getCode();
  return text;
}

// Vendor and model as the description answers them must be the values of the section.
void checkIdentity(iPxiDeviceIni& description, const tReference& reference, const char* section) {
  int32_t code = 0;
  const std::string vendor = answer([&](std::string& out, tStatus& s) { description.GetVendor(out, s); }, &code);
  check(code == 0 && reference.is(section, "Vendor", vendor.c_str()));
  const std::string model = answer([&](std::string& out, tStatus& s) { description.GetModel(out, s); }, &code);
  check(code == 0 && reference.is(section, "Model", model.c_str()));
}

// An optional text: the file's value, or empty when the key is missing.
void checkOptional(const std::string& got, const tReference& reference, const char* section, const char* key) {
  const char* value = reference.value(section, key);
  check(got == (value != nullptr ? value : ""));
}

void checkGpib(iPxiEmbeddedControllerIni& description, const tReference& reference, const char* section) {
  int32_t code = 0;
  const std::string gpib = answer([&](std::string& out, tStatus& s) { description.GetGPIBPortSlotPath(out, s); }, &code);
  check(code == 0);
  checkOptional(gpib, reference, section, "GPIBPortSlotPath");
}

void checkPxi1(cPxi1EmbeddedControllerIni& description, const tReference& reference) {
  check(reference.is("Controller", "Type", "Embedded"));
  checkIdentity(description, reference, "Controller");
  checkGpib(description, reference, "Controller");
  for (const char* key : {"SMBIOSProduct", "SMBIOSProductExact"}) {
    int32_t code = 0;
    const bool exact = std::strcmp(key, "SMBIOSProductExact") == 0;
    const std::string product = answer(
        [&](std::string& out, tStatus& s) {
          exact ? description.GetSMBIOSProductExact(out, s) : description.GetSMBIOSProduct(out, s);
        },
        &code);
    const char* value = reference.value("Controller", key);
    if (value == nullptr || *value == '\0') {
      check(code == kStatusEmptySmbiosProduct && product == "untouched");
    } else {
      check(code == 0 && product == value);
    }
  }
  check(description.IsUnknownController() == reference.is("Controller", "IsUnknownController", "Yes"));
  tStatus status;
  nKqPxiDriverTools_1_0::cSlotPath expected(reference.value("Embedded", "PCISlotPath"), status);
  check(status.getCode() == 0);
  check(description.m_PciSlotPath.getRoot() == expected.getRoot());
  check(description.m_PciSlotPath.getElements() == expected.getElements());
}

void checkPxieEmbedded(cPxieEmbeddedControllerIni& description, const tReference& reference) {
  check(reference.is("ModuleParams", "ModuleStyle", "Embedded"));
  checkIdentity(description, reference, "ModuleId");
  checkGpib(description, reference, "ModuleId");
}

void checkRemote(cPxieRemoteControllerIni& description, const tReference& reference) {
  check(reference.is("ModuleParams", "ModuleStyle", "Remote"));
  checkIdentity(description, reference, "ModuleId");
  checkOptional(description.GetAssemblyPartNumber(), reference, "ModuleId", "AssemblyPartNumber");
  check(description.IsIntegrated() == reference.is("ModuleParams", "Integrated", "Yes"));
  check(reference.value("ModuleParams", "Integrated") == nullptr || reference.is("ModuleParams", "Integrated", "Yes") ||
        reference.is("ModuleParams", "Integrated", "No"));
  const char* upstream = reference.value("UpstreamPort", "TraversalMap");
  check(upstream != nullptr && description.GetUpstreamTraversalMap() == upstream);
  if (reference.value("ModuleParams", "DownstreamPorts") == nullptr) {
    check(description.GetDownstreamTraversalMaps().empty() && description.GetLabels().empty());
    check(description.GetLinkWidthPerLabel() == 0);
    return;
  }
  check(reference.value("ModuleParams", "Labels") != nullptr);
  const uint32_t width = description.GetLinkWidthPerLabel();
  check(width == 0 || width == 1 || width == 4 || width == 8 || width == 16);
  // A blank value is no value: the file class reads it as a missing key (as «LinkWidthPerLabel =
  // ""», which loses its quotes, does).
  const char* widthText = reference.value("ModuleParams", "LinkWidthPerLabel");
  const bool noWidth = widthText == nullptr || widthText[std::strspn(widthText, " \t\n\v\f\r")] == '\0';
  check((width == 0) == noWidth);
}

void checkChassis(cChassisDescIni& description, const tReference& reference) {
  check(description.HasStarSystemTimingSetList() == (reference.value("Chassis", "StarSystemTimingSetList") != nullptr));
  // Vendor and model are read from the file at each call, so a chassis file may lack them.
  for (const char* key : {"Vendor", "Model"}) {
    int32_t code = 0;
    const bool vendor = std::strcmp(key, "Vendor") == 0;
    const std::string text = answer(
        [&](std::string& out, tStatus& s) { vendor ? description.GetVendor(out, s) : description.GetModel(out, s); },
        &code);
    const char* value = reference.value("Chassis", key);
    check(value != nullptr ? code == 0 && text == value : code == kStatusKeyNotFound);
  }
}

// The codes with which Open of each kind may fail: the file class's own for a file it cannot
// load, a missing key, and the kind's own refusals.
constexpr int32_t kLoad = kStatusFileNotLoaded;
constexpr int32_t kMissing = kStatusKeyNotFound;

template <class tDescription>
void openAndCheck(const std::string& path, uint32_t flags, const tReference& reference, tVerdict expected,
                  std::initializer_list<int32_t> failures, void (*checkLoaded)(tDescription&, const tReference&)) {
  auto description = std::make_unique<tDescription>();
  tStatus status;
  description->Open(path.c_str(), flags, status);
  // A text the INI reader refuses cannot be a description; one it reads has the verdict.
  if (!reference.loaded()) check(status.isError());
  if (reference.loaded() && expected.known) check(status.getCode() == expected.code);
  if (status.isError()) {
    check(oneOf(status.getCode(), failures));
    return;
  }
  check(status.getCode() == 0 && reference.loaded());
  checkLoaded(*description, reference);
  tStatus change;
  description->SetString("Controller", "Vendor", "changed", change);
  check(change.getCode() == kStatusIniReadOnly);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const uint32_t flags = (data[0] & 0x80) != 0 ? 0 : nKqPxiDriverTools_1_0::kIniFileReadOnly;
  const std::string& path = temporaryPath();
  writeFile(path, text);
  const tReference reference(text);
  switch ((data[0] & 0x7F) % 5) {
    case 0:
      openAndCheck<cPxi1EmbeddedControllerIni>(path, flags, reference, pxi1Verdict(reference),
                                               {kLoad, kMissing, kStatusInvalidNumber, kStatusBadText}, checkPxi1);
      break;
    case 1:
      openAndCheck<cPxieEmbeddedControllerIni>(path, flags, reference, pxieEmbeddedVerdict(reference), {kLoad, kMissing, kStatusInvalidNumber},
                                               checkPxieEmbedded);
      break;
    case 2:
      openAndCheck<cPxieRemoteControllerIni>(
          path, flags, reference, remoteVerdict(reference), {kLoad, kMissing, kStatusBadText, kStatusValueNotAllowed, kStatusInvalidNumber},
          checkRemote);
      break;
    case 3:
      openAndCheck<cChassisDescIni>(path, flags, reference, verdict(0), {kLoad}, checkChassis);
      break;
    default:
      openAndCheck<cPxieChassisDriverDescIni>(
          path, flags, reference, chassisDriverVerdict(reference), {kLoad, kMissing},
          +[](cPxieChassisDriverDescIni& description, const tReference& reference) {
            checkIdentity(description, reference, "Chassis");
          });
      break;
  }
  return 0;
}
