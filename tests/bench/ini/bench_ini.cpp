// Throughput of reading INI files: our engine (iniDocReadFile) against inih and SimpleIni, and
// floors of reading the bytes and splitting lines. Four corpora are generated in a temporary
// directory: many small description files such as the database loads, one large file with
// many sections, one file of 60,000 keys in one section and one of 20,000 sections.
//
// The program runs R rounds (--rounds R, 7 by default), each a fresh process of its own (it
// runs itself with --round-out FILE), and in each round every reader reads every corpus a few
// times, the readers taking turns. Printed: per reader the median over the rounds of each
// round's median MB/s (10^6 bytes), and each ratio the engine is held to as the median over the
// rounds with its least and greatest. The floor of every ratio is the minimal one: open, read
// until the end and close each file with the system's own calls, and split the lines. The
// earlier floor (C streams, a seek for the size, one fread) stays as a row. The last lines
// ("ratio NAME median min max") are what scripts/bench collects. A program for people, not a
// test.
#include <INIReader.h>
#include <ini.h>
// Debian's SimpleIni.h holds its template bodies behind SI_IMPLEMENTATION; with it the header is
// used header-only, as SimpleIni is meant to be. Bytes are kept as they are (no conversion).
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/open/benchOpenHost.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"

namespace fs = std::filesystem;
namespace kq = nKqTalvoren_16_2;

namespace {

struct tOptions {
  int smallFiles = 2000;
  int largeMegabytes = 20;
  int repetitions = 5;
  int rounds = 7;
  bool keep = false;
  std::string roundOut;  // a child's file for its figures
};

// What a generator hands to the readers: the paths in the order they were written, the total size
// that every MB/s figure is divided by, and one value to look up.
struct tCorpus {
  std::string name;
  std::vector<std::string> files;
  uint64_t bytes = 0;
  // A value every reader must find, to show that it really read the files.
  std::string probeSection, probeKey, probeValue;
};

// Reads every file of a corpus once; returns the number of items it saw (0 when it cannot count)
// and sets found to the probe's value when the reader can look values up.
struct tReader {
  const char* name;
  // std::function lets plain functions and capture-free lambdas stand in one table. The whole call
  // is timed, so whatever a reader does to count items or look up the probe is part of its figure.
  std::function<uint64_t(const tCorpus&, std::string& found)> run;
};

// ---- corpora ---------------------------------------------------------------------------------

uint32_t nextRandom(uint32_t& state) {
  // The generators start from fixed seeds, so the same options give the same corpora on every run.
  // The arithmetic wraps modulo 2^32, which is well defined for unsigned values.
  state = state * 1664525u + 1013904223u;
  // The low bits of such a generator repeat after short cycles (the lowest 8 at most every 256
  // steps), and the callers take small remainders, so those 8 bits are dropped.
  return state >> 8;
}

void writeFile(const std::string& path, const std::string& text) {
  // Binary mode writes the text byte for byte, CR LF included. The generators take corpus.bytes
  // from the size of the string and count on the file being exactly that long.
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A corpus that cannot be written would make every later figure meaningless, so the program
  // stops here rather than returning an error.
  if (!out) {
    std::fprintf(stderr, "bench_ini: cannot write %s\n", path.c_str());
    std::exit(2);
  }
}

// Controller descriptions as the database holds them, about 15 lines each.
tCorpus makeSmallCorpus(const fs::path& dir, int count) {
  tCorpus corpus;
  corpus.name = "small description files";
  fs::create_directories(dir);
  const char* const slots[] = {"1C,00", "01,00", "1E,00,04", "1D,00", "02,00,01"};
  for (int i = 0; i < count; ++i) {
    char model[32];
    // The model doubles as the file name, so it must differ for every i: 2000 files run from
    // KQ-1000 to KQ-2999.
    std::snprintf(model, sizeof model, "KQ-%04d", 1000 + i);
    // The five slot paths take turns, so neighbouring files differ in more than the model. File 7
    // gets slots[2], which makes its GPIBPortSlotPath 1E,00,04,01.
    const char* slot = slots[i % 5];
    std::ostringstream t;
    t << "; PXI embedded controller " << model << ".\r\n"
      << "[Controller]\r\n"
      << "Type = Embedded\r\n"
      << "Vendor = Brannoc\r\n"
      << "Model = " << model << "\r\n"
      << "SMBIOSProduct = \"" << model << "\"\r\n"
      << "SMBIOSProductExact = " << model << " Embedded Controller\r\n"
      << "GPIBPortSlotPath = " << slot << ",01\r\n"
      << "IsUnknownController = No\r\n"
      << "\r\n"
      << "[Embedded]\r\n"
      << "PCISlotPath = MR00:" << slot << "\r\n"
      << "IDSELMap = 1F,1E,1D,1C,1B,1A,19,18\r\n"
      << "Description Line0001 = \"Embedded controller " << model << " with \"\r\n"
      << "Description Line0002 = \"two Ethernet ports and a GPIB port\"\r\n";
    const std::string path = (dir / (std::string(model) + ".ini")).string();
    const std::string text = t.str();
    writeFile(path, text);
    corpus.files.push_back(path);
    corpus.bytes += text.size();
  }
  // Every file has this section and key, and a reader overwrites its result file by file, so the
  // value left at the end is that of the last file: KQ-2999 for 2000 files. Model is written
  // without quotes, so the comparison doesn't depend on whether a reader strips them.
  corpus.probeSection = "Controller";
  corpus.probeKey = "Model";
  char last[32];
  std::snprintf(last, sizeof last, "KQ-%04d", 1000 + count - 1);
  corpus.probeValue = last;
  return corpus;
}

// One file of many sections (every name distinct) of 25 keys with values of 8 to 90 characters.
tCorpus makeLargeCorpus(const fs::path& dir, int megabytes, uint64_t& sections, uint64_t& keys) {
  tCorpus corpus;
  corpus.name = "one large file";
  fs::create_directories(dir);
  // Widened before the multiplication, since a plain 32-bit int would overflow from 2148 megabytes
  // on.
  const uint64_t target = uint64_t(megabytes) * 1000000u;
  uint32_t random = 12345;
  std::string text;
  // The loop starts a section only while the text is below the target, so it overshoots by less
  // than one section. The longest is about 2.5 KB (25 lines of at most 101 characters plus the
  // heading), so 4096 spare bytes avoid a regrowth at the end.
  text.reserve(target + 4096);
  sections = keys = 0;
  std::string lastSection, lastValue;
  while (text.size() < target) {
    char name[48];
    std::snprintf(name, sizeof name, "Device %07llu", static_cast<unsigned long long>(sections + 1));
    text += "; generated section\n[";
    text += name;
    text += "]\n";
    for (int k = 1; k <= 25; ++k) {
      std::string value;
      // The remainder is 0 to 82, which gives lengths of 8 to 90, 49 on average. A section then
      // comes to about 1.5 KB, and the default 20 MB to some 13,000 sections.
      const uint32_t length = 8 + nextRandom(random) % 83;
      for (uint32_t c = 0; c < length; ++c) value += char('a' + nextRandom(random) % 26);
      // Keys 7, 14 and 21 of each section are quoted, so readers that handle quotes have some to
      // handle.
      if (k % 7 == 0) value = "\"" + value + "\"";
      char key[24];
      std::snprintf(key, sizeof key, "Key%02d", k);
      text += key;
      text += " = ";
      text += value;
      text += "\n";
      ++keys;
      // Key01 is never among the quoted keys, so the probe compares equal with or without quote
      // stripping.
      if (k == 1) lastValue = value;
    }
    text += "\n";
    ++sections;
    // Overwritten on each turn, so after the loop the probe names the last section, and a reader
    // that stopped early would miss it.
    lastSection = name;
  }
  const std::string path = (dir / "large.ini").string();
  writeFile(path, text);
  corpus.files.push_back(path);
  corpus.bytes = text.size();
  corpus.probeSection = lastSection;
  corpus.probeKey = "Key01";
  corpus.probeValue = lastValue;
  return corpus;
}

// One section of `keys` distinct keys: the shape that makes a merging reader search its keys.
tCorpus makeWideSectionCorpus(const fs::path& dir, int keys) {
  tCorpus corpus;
  corpus.name = "one section of " + std::to_string(keys) + " keys";
  fs::create_directories(dir);
  std::string text = "[Wide]\n";
  uint32_t random = 777;
  std::string lastKey, lastValue;
  for (int k = 1; k <= keys; ++k) {
    char key[32];
    std::snprintf(key, sizeof key, "Setting%06d", k);
    std::string value;
    // Lengths of 4 to 15: short values keep the number of keys, rather than the amount of text, as
    // the main cost.
    const uint32_t length = 4 + nextRandom(random) % 12;
    for (uint32_t c = 0; c < length; ++c) value += char('a' + nextRandom(random) % 26);
    text += key;
    text += " = ";
    text += value;
    text += "\n";
    // The last key ends up as the probe, Setting060000 for 60,000 keys, so finding it shows the
    // section was read to its end.
    lastKey = key;
    lastValue = value;
  }
  const std::string path = (dir / "wide.ini").string();
  writeFile(path, text);
  corpus.files.push_back(path);
  corpus.bytes = text.size();
  corpus.probeSection = "Wide";
  corpus.probeKey = lastKey;
  corpus.probeValue = lastValue;
  return corpus;
}

// `count` distinct sections of three short keys: the shape that makes a merging reader search
// its sections.
tCorpus makeManySectionsCorpus(const fs::path& dir, int count) {
  tCorpus corpus;
  corpus.name = std::to_string(count) + " sections of 3 keys";
  fs::create_directories(dir);
  std::string text;
  std::string lastSection;
  for (int s = 1; s <= count; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "Slot %06d", s);
    text += "[";
    text += name;
    text += "]\nBus = ";
    text += std::to_string(s % 256);
    text += "\nDevice = ";
    text += std::to_string(s % 32);
    text += "\nName = \"card ";
    text += std::to_string(s);
    text += "\"\n";
    lastSection = name;
  }
  const std::string path = (dir / "sections.ini").string();
  writeFile(path, text);
  corpus.files.push_back(path);
  corpus.bytes = text.size();
  corpus.probeSection = lastSection;
  corpus.probeKey = "Device";
  // The same formula as the Device line of the last section, where s equals count. For 20,000
  // sections it is 20000 % 32 = 0, so the expected value is the text "0".
  corpus.probeValue = std::to_string(count % 32);
  return corpus;
}

// ---- readers ---------------------------------------------------------------------------------

volatile uint64_t gFloorSink;  // keeps the line splitting from being optimised away

// Touches every line, as a reader must.
uint64_t nonEmptyLines(const char* p, const char* end) {
  uint64_t lines = 0;
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    if (!eol) eol = end;
    lines += (eol != p);
    p = eol + 1;
  }
  return lines;
}

// The minimal floor: open, read until the end and close, with the system's own calls and one
// buffer for all files; a small file takes one read, and one more that finds the end.
uint64_t readFloorMinimal(const tCorpus& corpus, std::string&) {
  uint64_t lines = 0;
  static char buffer[256 * 1024];
  for (const std::string& path : corpus.files) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) continue;
    ssize_t got = 0;
    while ((got = read(file, buffer, sizeof buffer)) > 0) {
      lines += nonEmptyLines(buffer, buffer + got);
      if (size_t(got) < sizeof buffer) break;  // a short read of a file is its end
    }
    close(file);
  }
  gFloorSink = gFloorSink + lines;
  return 0;
}

uint64_t readFloor(const tCorpus& corpus, std::string&) {
  uint64_t lines = 0;
  std::vector<char> buffer;
  for (const std::string& path : corpus.files) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) continue;
    std::fseek(file, 0, SEEK_END);
    buffer.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    lines += nonEmptyLines(buffer.data(), buffer.data() + got);
  }
  gFloorSink = gFloorSink + lines;
  return 0;
}

// merge: the settings the INI file class uses for descriptions (merging on, case-sensitive
// names, double quotes stripped); else merging off with the document's defaults.
uint64_t readEngine(const tCorpus& corpus, std::string& found, bool merge) {
  uint64_t items = 0;
  for (const std::string& path : corpus.files) {
    const std::u16string wide(path.begin(), path.end());  // the generated paths are ASCII
    // A new document for each file, so nothing is carried over from one file to the next. Creating
    // and destroying it is part of the measured time.
    kq::tIniDocument* document = kq::iniDocCreate();
    if (!document) std::abort();
    document->mergeDuplicates = merge ? 1 : 0;
    document->caseSensitive = merge ? 1 : 0;
    document->readFlags = kq::kIniReadStripDoubleQuotes;
    if (kq::iniDocReadFile(document, wide.c_str()) != 0) {
      std::fprintf(stderr, "bench_ini: the engine could not read %s\n", path.c_str());
      std::exit(2);
    }
    // Sections are numbered from 1, so the loop runs up to and including the count.
    for (uint32_t s = 1; s <= kq::iniSectionCount(document); ++s) items += kq::iniItemCount(kq::iniSectionAt(document, s));
    const char* value = nullptr;
    // found takes its own copy of the text here, before the document is destroyed below.
    if (kq::iniGetValue(document, corpus.probeSection.c_str(), corpus.probeKey.c_str(), &value) == 1) found = value;
    kq::iniDocDestroy(document);
  }
  return items;
}

// The engine's parse alone: the file read whole as the floor reads it, then iniDocReadMemory,
// with the description settings. What iniDocReadFile costs once it reads files that way.
uint64_t readEngineMemory(const tCorpus& corpus, std::string& found) {
  uint64_t items = 0;
  std::vector<char> buffer;
  for (const std::string& path : corpus.files) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) std::exit(2);
    std::fseek(file, 0, SEEK_END);
    buffer.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    kq::tIniDocument* document = kq::iniDocCreate();
    if (!document) std::abort();
    document->caseSensitive = 1;
    document->readFlags = kq::kIniReadStripDoubleQuotes;
    // The length is passed along, as the buffer has no terminating zero and may hold fewer bytes
    // than its size if the read came up short.
    if (kq::iniDocReadMemory(document, buffer.data(), got) != 0) std::exit(2);
    for (uint32_t s = 1; s <= kq::iniSectionCount(document); ++s) items += kq::iniItemCount(kq::iniSectionAt(document, s));
    const char* value = nullptr;
    if (kq::iniGetValue(document, corpus.probeSection.c_str(), corpus.probeKey.c_str(), &value) == 1) found = value;
    kq::iniDocDestroy(document);
  }
  return items;
}

// The handler inih calls for each key and value. user is the counter readInih passes in; a return
// of 0 would tell inih that the line failed.
int countItem(void* user, const char*, const char*, const char*) {
  ++*static_cast<uint64_t*>(user);
  return 1;
}

uint64_t readInih(const tCorpus& corpus, std::string&) {
  uint64_t items = 0;
  for (const std::string& path : corpus.files) {
    // Negative results mean the file could not be opened or memory ran out. A positive one is the
    // number of the first line in error and does not stop the benchmark. Each small file has 11
    // keys, so 2000 of them count 22,000 items.
    if (ini_parse(path.c_str(), countItem, &items) < 0) std::exit(2);
  }
  return items;
}

uint64_t readIniReader(const tCorpus& corpus, std::string& found) {
  for (const std::string& path : corpus.files) {
    INIReader reader(path);
    if (reader.ParseError() < 0) std::exit(2);
    // The empty default stands for "not found", which works because no probe value is empty.
    const std::string value = reader.Get(corpus.probeSection, corpus.probeKey, "");
    if (!value.empty()) found = value;
  }
  return 0;
}

uint64_t readSimpleIni(const tCorpus& corpus, std::string& found) {
  uint64_t items = 0;
  for (const std::string& path : corpus.files) {
    CSimpleIniA ini;
    // SimpleIni reports failures as negative codes; zero and above are successes.
    if (ini.LoadFile(path.c_str()) < 0) std::exit(2);
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    // The names come from the document itself, so each section exists and its size is a real
    // count, not the -1 given for a missing one.
    for (const auto& s : sections) items += uint64_t(ini.GetSectionSize(s.pItem));
    const char* value = ini.GetValue(corpus.probeSection.c_str(), corpus.probeKey.c_str(), nullptr);
    if (value) found = value;
  }
  return items;
}

// ---- measuring -------------------------------------------------------------------------------

// Median seconds of one pass over the corpus per reader, the readers taking turns; checks
// what each reader saw in one untimed pass first (which also warms the page cache).
struct tRound {
  std::vector<double> median;
  std::vector<uint64_t> items;
  std::vector<std::string> probe;  // "ok", "WRONG" or "-"
};

tRound measureCorpus(const tCorpus& corpus, const std::vector<tReader>& readers, int repetitions) {
  tRound round;
  std::vector<std::vector<double>> seconds(readers.size());
  for (const tReader& reader : readers) {
    std::string found;
    round.items.push_back(reader.run(corpus, found));
    round.probe.push_back(found.empty() ? "-" : (found == corpus.probeValue ? "ok" : "WRONG"));
  }
  for (int r = 0; r < repetitions; ++r) {
    for (size_t i = 0; i < readers.size(); ++i) {
      std::string found;
      const auto start = std::chrono::steady_clock::now();
      readers[i].run(corpus, found);
      seconds[i].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  for (std::vector<double>& s : seconds) {
    std::sort(s.begin(), s.end());
    round.median.push_back(s[s.size() / 2]);
  }
  return round;
}

struct tSpread {
  double median = 0, least = 0, greatest = 0;
};

tSpread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  if (n == 0) return {};
  return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(), values.back()};
}

std::string cpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 matches only at the start of the line. The first CPU listed speaks for
    // all; where the file or the line is absent, the loop ends and the fallback is returned.
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

// Physical cores from /proc/cpuinfo (distinct physical id and core id pairs); 0 when unknown.
unsigned physicalCores() {
  std::ifstream in("/proc/cpuinfo");
  std::string line, physical;
  std::set<std::string> cores;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string value = line.substr(colon + 1);
    // Each CPU's block gives its physical id before its core id, so the package is remembered
    // until the core line arrives. Two hardware threads of one core give the same pair, and the
    // set counts them once.
    if (line.rfind("physical id", 0) == 0) physical = value;
    if (line.rfind("core id", 0) == 0) cores.insert(physical + "/" + value);
  }
  return unsigned(cores.size());
}

void printMachine() {
  const char* sanitize = KQ_BENCH_SANITIZE;
  std::printf("machine: %s, %u physical cores, %u logical CPUs online\n", cpuModel().c_str(), physicalCores(),
              std::thread::hardware_concurrency());
  std::printf("build: %s, compiler %s, sanitizers: %s\n", KQ_BENCH_BUILD_TYPE[0] ? KQ_BENCH_BUILD_TYPE : "(none)",
              __VERSION__, sanitize[0] ? sanitize : "none");
  // Only the exact name "Release" passes; other optimised build types also print the note.
  if (std::strcmp(KQ_BENCH_BUILD_TYPE, "Release") != 0 || sanitize[0]) {
    std::printf("note: not an optimised build without sanitizers; figures are not representative\n");
  }
}

// Positions of the readers in the table below.
enum { kFloor, kFloorStdio, kEngine, kEngineNoMerge, kInih, kIniReader, kSimpleIni, kEngineMemory };
enum { kSmall, kLarge, kWide, kSections, kCorpora };

int usage() {
  std::fprintf(stderr,
               "usage: bench_ini [--small-files N] [--large-mb N] [--repetitions N] [--rounds N] [--keep]\n"
               "  defaults: 2000 small files, a 20 MB large file, 5 repetitions per round, 7 rounds\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto number = [&](int& out) {
      if (i + 1 >= argc) return false;
      out = std::atoi(argv[++i]);
      return out > 0;
    };
    if (a == "--small-files") {
      if (!number(options.smallFiles)) return usage();
    } else if (a == "--large-mb") {
      if (!number(options.largeMegabytes)) return usage();
    } else if (a == "--repetitions") {
      if (!number(options.repetitions)) return usage();
    } else if (a == "--rounds") {
      if (!number(options.rounds)) return usage();
    } else if (a == "--round-out" && i + 1 < argc) {
      options.roundOut = argv[++i];
    } else if (a == "--keep") {
      options.keep = true;
    } else {
      return usage();
    }
  }

  const std::vector<tReader> readers = {
      {"floor: open, read, close, split lines", readFloorMinimal},
      {"floor: C stream, seek for the size", readFloor},
      {"engine, description settings", [](const tCorpus& c, std::string& f) { return readEngine(c, f, true); }},
      {"engine, merging of duplicates off", [](const tCorpus& c, std::string& f) { return readEngine(c, f, false); }},
      {"inih ini_parse (callback, counts)", readInih},
      {"inih INIReader (stores in a map)", readIniReader},
      {"SimpleIni CSimpleIniA::LoadFile", readSimpleIni},
      {"engine, one read + iniDocReadMemory", readEngineMemory},
  };
  const fs::path dir = fs::temp_directory_path() / ("kqbench-ini-" + std::to_string(getpid()));
  fs::remove_all(dir);
  uint64_t sections = 0, keys = 0;
  const tCorpus corpora[kCorpora] = {makeSmallCorpus(dir / "small", options.smallFiles),
                                     makeLargeCorpus(dir / "large", options.largeMegabytes, sections, keys),
                                     makeWideSectionCorpus(dir / "wide", 60000),
                                     makeManySectionsCorpus(dir / "sections", 20000)};

  if (!options.roundOut.empty()) {
    // One round: every corpus with every reader, written for the parent.
    std::FILE* out = std::fopen(options.roundOut.c_str(), "w");
    if (out == nullptr) return 2;
    for (int c = 0; c < kCorpora; ++c) {
      const tRound round = measureCorpus(corpora[c], readers, options.repetitions);
      for (size_t r = 0; r < readers.size(); ++r) {
        std::fprintf(out, "%d %zu %.9g %llu %s\n", c, r, round.median[r], static_cast<unsigned long long>(round.items[r]),
                     round.probe[r].c_str());
      }
    }
    std::fclose(out);
    fs::remove_all(dir);
    return 0;
  }

  std::printf("INI reading benchmark\n");
  printMachine();
  std::printf("corpora: %d small files of 15 lines (CR LF); one file of %llu sections, %llu keys (LF)\n",
              options.smallFiles, static_cast<unsigned long long>(sections), static_cast<unsigned long long>(keys));
  std::printf("%d rounds in fresh processes, %d passes per reader and round, readers taking turns; MB = 10^6 bytes\n",
              options.rounds, options.repetitions);
  std::printf("items: as each reader counts them (the engine joins numbered continuation lines); probe: a\n"
              "known value looked up in the last file read (- when the reader cannot look it up)\n");
  std::fflush(stdout);

  // seconds[c][r]: one median per round.
  std::vector<std::vector<std::vector<double>>> seconds(kCorpora, std::vector<std::vector<double>>(readers.size()));
  std::vector<std::vector<std::string>> probes(kCorpora, std::vector<std::string>(readers.size(), "-"));
  std::vector<std::vector<unsigned long long>> items(kCorpora, std::vector<unsigned long long>(readers.size(), 0));
  const std::string result = (dir / "round.txt").string();
  std::vector<std::string> arguments = {"--small-files", std::to_string(options.smallFiles), "--large-mb",
                                        std::to_string(options.largeMegabytes), "--repetitions",
                                        std::to_string(options.repetitions), "--round-out", result};
  for (int round = 0; round < options.rounds; ++round) {
    if (kq::nBenchOpen::runProgram(kq::nBenchOpen::programPath(), arguments) != 0) {
      std::fprintf(stderr, "bench_ini: round %d failed\n", round + 1);
      return 1;
    }
    std::FILE* in = std::fopen(result.c_str(), "r");
    int c = 0;
    size_t r = 0;
    double median = 0;
    unsigned long long count = 0;
    char probe[16];
    while (in != nullptr && std::fscanf(in, "%d %zu %lg %llu %15s", &c, &r, &median, &count, probe) == 5) {
      if (c < 0 || c >= kCorpora || r >= readers.size()) break;
      seconds[c][r].push_back(median);
      items[c][r] = count;
      if (probes[c][r] != "WRONG") probes[c][r] = probe;
    }
    if (in != nullptr) std::fclose(in);
  }
  for (int c = 0; c < kCorpora; ++c) {
    const tCorpus& corpus = corpora[c];
    std::printf("\n== %s: %zu file(s), %.2f MB\n", corpus.name.c_str(), corpus.files.size(), corpus.bytes / 1e6);
    std::printf("%-38s %10s %12s %14s  %s\n", "reader", "items", "median MB/s", "median/floor", "probe");
    const double floor = spreadOf(seconds[c][kFloor]).median;
    for (size_t r = 0; r < readers.size(); ++r) {
      const double median = spreadOf(seconds[c][r]).median;
      std::printf("%-38s %10s %12.1f %13.2fx  %s\n", readers[r].name,
                  items[c][r] ? std::to_string(items[c][r]).c_str() : "-", corpus.bytes / 1e6 / median,
                  median / floor, probes[c][r].c_str());
    }
  }

  // A ratio per round, then its median, least and greatest over the rounds.
  const size_t rounds = seconds[kSmall][kFloor].size();
  auto ratio = [&](const char* name, auto perRound) {
    std::vector<double> values;
    for (size_t i = 0; i < rounds; ++i) values.push_back(perRound(i));
    const tSpread s = spreadOf(values);
    std::printf("%-52s %6.2fx [%.2f, %.2f]\n", name, s.median, s.least, s.greatest);
    return s;
  };
  // Each ratio: reader a of corpus c over reader b of corpus d, per byte when the corpora differ.
  const struct {
    const char* key;
    const char* label;
    int c, a, d, b;
  } kRatios[] = {
      {"small/floor", "small files, engine / minimal floor:", kSmall, kEngine, kSmall, kFloor},
      {"small/stdio-floor", "small files, engine / C stream floor:", kSmall, kEngine, kSmall, kFloorStdio},
      {"small/inih", "small files, engine / inih ini_parse:", kSmall, kEngine, kSmall, kInih},
      {"small/simpleini", "small files, engine / SimpleIni:", kSmall, kEngine, kSmall, kSimpleIni},
      {"small-memory/floor", "small files, one read + iniDocReadMemory / floor:", kSmall, kEngineMemory, kSmall,
       kFloor},
      {"large/inih", "large file, engine / inih ini_parse:", kLarge, kEngine, kLarge, kInih},
      {"large-nomerge/inih", "large file, merging off / inih ini_parse:", kLarge, kEngineNoMerge, kLarge, kInih},
      {"wide/small-per-byte", "60,000-key section, per byte / small files:", kWide, kEngine, kSmall, kEngine},
      {"sections/small-per-byte", "20,000 sections, per byte / small files:", kSections, kEngine, kSmall, kEngine},
  };
  struct tNamed {
    const char* key;
    tSpread spread;
  };
  std::vector<tNamed> named;
  std::printf("\n== ratios, median [least, greatest] over %zu rounds (engine with the description settings unless said)\n",
              rounds);
  for (const auto& r : kRatios) {
    const double bytes = double(corpora[r.d].bytes) / double(corpora[r.c].bytes);
    named.push_back({r.key, ratio(r.label, [&](size_t i) { return seconds[r.c][r.a][i] / seconds[r.d][r.b][i] * bytes; })});
  }
  for (const tNamed& n : named) {
    std::printf("ratio ini-%s %.3f %.3f %.3f\n", n.key, n.spread.median, n.spread.least, n.spread.greatest);
  }

  if (options.keep) {
    std::printf("\ncorpora kept in %s\n", dir.c_str());
  } else {
    fs::remove_all(dir);
  }
  return 0;
}
