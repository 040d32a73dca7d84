// Checks across the files of one directory, on the descriptions the database would keep: two
// files of one kind with the same vendor and model (the first in listing order wins), and an
// SMBIOS key that also matches the product another description is written for (discovery takes
// the first match in (vendor, model) byte order).
#include <algorithm>
#include <set>

#include "lint.h"
#include "lintFileChecks.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxihardwaredatabase/tDescriptionKey.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

tDiagnostic warningAt(const tLintedFile& file, int32_t line, const std::string& check, const std::string& message) {
  tDiagnostic diagnostic;
  diagnostic.m_File = file.m_File.m_Path;
  diagnostic.m_Line = std::max<int32_t>(line, 1);
  diagnostic.m_Check = check;
  diagnostic.m_Message = message;
  return diagnostic;
}

std::string named(const tLintedFile& file) {
  return file.m_File.m_Name + " (" + quoted(file.m_File.m_Vendor) + " " + quoted(file.m_File.m_Model) + ")";
}

const char* modelSection(tDeviceKind kind) {
  if (kind == kPxiEmbeddedController) return "Controller";
  if (kind == kPxieEmbeddedController || kind == kPxieRemoteController) return "ModuleId";
  return "Chassis";
}

std::string valueText(const std::optional<std::string>& value) { return value ? quoted(*value) : "none"; }

// The keys whose values two files give differently, a few of them named: "[S] K: `a` here, `b` in F".
std::string differencesOf(const tLintedFile& file, const tLintedFile& kept) {
  constexpr size_t kNamed = 3;
  std::vector<std::string> named;
  size_t count = 0;
  auto note = [&](const std::pair<std::string, std::string>& key, const std::optional<std::string>& here,
                  const std::optional<std::string>& there) {
    if (++count > kNamed) return;
    named.push_back("[" + key.first + "] " + quoted(key.second) + ": " + valueText(here) + " here, " +
                    valueText(there) + " in " + kept.m_File.m_Name);
  };
  for (const auto& entry : file.m_Values) {
    const auto other = kept.m_Values.find(entry.first);
    if (other == kept.m_Values.end()) note(entry.first, entry.second, std::nullopt);
    else if (other->second != entry.second) note(entry.first, entry.second, other->second);
  }
  for (const auto& entry : kept.m_Values) {
    if (file.m_Values.count(entry.first) == 0) note(entry.first, std::nullopt, entry.second);
  }
  std::string text;
  for (const std::string& part : named) text += (text.empty() ? "" : "; ") + part;
  if (count > kNamed) text += "; " + std::to_string(count - kNamed) + " more";
  return text;
}

// Marks the later of two files with one key; returns the files the database keeps.
std::vector<tLintedFile*> checkDuplicates(std::vector<tLintedFile>& files) {
  std::vector<tLintedFile*> kept;
  for (tLintedFile& file : files) {
    if (!file.m_File.m_Description) continue;
    const auto first = std::find_if(kept.begin(), kept.end(), [&](const tLintedFile* other) {
      return other->m_Kind == file.m_Kind && other->m_File.m_Vendor == file.m_File.m_Vendor &&
             other->m_File.m_Model == file.m_File.m_Model;
    });
    if (first == kept.end()) {
      kept.push_back(&file);
      continue;
    }
    file.m_File.m_DuplicateOf = (*first)->m_File.m_Name;
    const std::string differences = differencesOf(file, **first);
    const std::string head = "vendor " + quoted(file.m_File.m_Vendor) + " and model " + quoted(file.m_File.m_Model) +
                             " are also described by " + (*first)->m_File.m_Name +
                             ", which comes first in directory listing order: the database keeps that file and "
                             "ignores this one";
    tDiagnostic diagnostic;
    if (differences.empty()) {
      diagnostic = warningAt(file, file.m_ModelLine, "duplicateDescription",
                             head + "; both give the same values, so remove the copy");
    } else {
      // The host silently gets the other file's values, whichever was meant.
      diagnostic = warningAt(file, file.m_ModelLine, "duplicateDescription",
                             head + ", and their values differ (" + differences +
                                 "): the host gets the values of " + (*first)->m_File.m_Name +
                                 "; remove the file that is wrong, or give this one its own `Model`");
      diagnostic.m_Error = true;
    }
    diagnostic.m_Section = modelSection(file.m_Kind);
    diagnostic.m_Key = "Model";
    diagnostic.m_Value = file.m_File.m_Model;
    file.m_Diagnostics.push_back(diagnostic);
  }
  return kept;
}

// Which key of the description matches the product name, in discovery's order; null for none.
const char* matchingKey(const tLintedFile& file, const std::string& product) {
  if (file.m_Product && containsIgnoreCase(product, *file.m_Product)) return "SMBIOSProduct";
  if (file.m_ProductExact && *file.m_ProductExact == product) return "SMBIOSProductExact";
  return nullptr;
}

void checkProductOverlaps(std::vector<tLintedFile*> controllers) {
  std::stable_sort(controllers.begin(), controllers.end(), [](const tLintedFile* a, const tLintedFile* b) {
    return tDescriptionKey{a->m_File.m_Vendor, a->m_File.m_Model} <
           tDescriptionKey{b->m_File.m_Vendor, b->m_File.m_Model};
  });
  std::set<std::pair<const tLintedFile*, const tLintedFile*>> told;
  for (const tLintedFile* target : controllers) {
    // The products a description is written for: its exact name, and its contained key itself.
    for (const auto* product : {&target->m_ProductExact, &target->m_Product}) {
      if (!*product || (*product)->empty()) continue;
      const tLintedFile* chosen = nullptr;
      for (const tLintedFile* candidate : controllers) {
        if (matchingKey(*candidate, **product)) {
          chosen = candidate;
          break;
        }
      }
      for (tLintedFile* other : controllers) {
        const char* key = other == target ? nullptr : matchingKey(*other, **product);
        if (key == nullptr || !told.insert({other, target}).second) continue;
        const std::string& value = std::string(key) == "SMBIOSProduct" ? *other->m_Product : *other->m_ProductExact;
        const int32_t line = std::string(key) == "SMBIOSProduct" ? other->m_ProductLine : other->m_ProductExactLine;
        tDiagnostic diagnostic =
            warningAt(*other, line, "smbiosKeyOverlap",
                      quoted(std::string(key) + " = " + value) + " also matches the product " + quoted(**product) +
                          " of " + named(*target) + "; for that product discovery chooses " + named(*chosen) +
                          ", the first in (Vendor, Model) byte order; make the key match only the products meant, "
                          "or use `SMBIOSProductExact`");
        diagnostic.m_Section = "Controller";
        diagnostic.m_Key = key;
        diagnostic.m_Value = value;
        other->m_Diagnostics.push_back(diagnostic);
      }
    }
  }
}

}  // namespace

void lintAcrossFiles(std::vector<tLintedFile>& files) {
  std::vector<tLintedFile*> kept = checkDuplicates(files);
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [](const tLintedFile* file) { return file->m_Kind != kPxiEmbeddedController; }),
             kept.end());
  checkProductOverlaps(kept);
  for (tLintedFile& file : files) {
    std::stable_sort(file.m_Diagnostics.begin(), file.m_Diagnostics.end(),
                     [](const tDiagnostic& a, const tDiagnostic& b) { return a.m_Line < b.m_Line; });
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
