// The simulators' configuration: kqsimulator.ini beside the simulator DLL itself, read into
// plain maps. A deliberately small reader of its own, so that the simulators depend on nothing
// but the system and their answers never change with the product's INI engine.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nKqSimulator {

constexpr const wchar_t* kSimIniName = L"kqsimulator.ini";

class tSimIni {
 public:
  // Reads the file; false (and no sections) when it cannot be opened.
  bool load(const std::wstring& path);
  // Parses INI text: "[Section]", "Key = Value", comments starting with ";" or "#". Section and
  // key names compare without case; a value in double quotes loses them; the last duplicate wins.
  void parse(const std::string& text);

  bool found() const { return m_Found; }
  // The keys of one section (lower-cased names), empty when the section is missing.
  const std::map<std::string, std::string>& section(const std::string& name) const;

 private:
  bool m_Found = false;
  std::map<std::string, std::map<std::string, std::string>> m_Sections;
};

// The path of kqsimulator.ini in the directory of the module that contains the given address.
std::wstring simIniPathBeside(const void* addressInModule);

// Value readers: false when the text is not a value of that kind (the caller keeps its default).
bool parseYesNo(const std::string& text, bool& value);
bool parseU32(const std::string& text, uint32_t& value);  // decimal or 0x hexadecimal
bool parseI32(const std::string& text, int32_t& value);
bool parseDouble(const std::string& text, double& value);
// "Attribute1001F400" -> 0x1001F400; false for any other key.
bool parseAttributeKey(const std::string& lowerKey, uint32_t& id);

std::string lowerAscii(std::string text);

}  // namespace nKqSimulator
}  // namespace nKqTalvoren_16_2
