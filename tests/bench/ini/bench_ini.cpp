// Throughput of reading INI files: our engine (iniDocReadFile) against inih and SimpleIni, and
// a floor of reading the bytes and splitting lines. Four corpora are generated in a temporary
// directory: many small description files such as the database loads, one large file with
// many sections, one file of 60,000 keys in one section and one of 20,000 sections. Prints
// MB/s (10^6 bytes) per reader, best and median of several repetitions, and the median time as
// a multiple of the floor's, then the ratios the engine is held to. A program for people, not
// a test.
#include <INIReader.h>
#include <ini.h>
// Debian's SimpleIni.h holds its template bodies behind SI_IMPLEMENTATION; with it the header is
// used header-only, as SimpleIni is meant to be. Bytes are kept as they are (no conversion).
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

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

#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"

namespace fs = std::filesystem;
namespace kq = nKqTalvoren_16_2;

namespace {

// The defaults are repeated as plain text in usage(), so a change here needs the same change
// there. The three numbers must stay above zero: main rejects anything else, and measure() relies
// on at least one repetition.
struct tOptions {
  int smallFiles = 2000;
  int largeMegabytes = 20;
  int repetitions = 7;
  bool keep = false;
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

uint64_t readFloor(const tCorpus& corpus, std::string&) {
  uint64_t lines = 0;
  std::vector<char> buffer;
  for (const std::string& path : corpus.files) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) continue;
    std::fseek(file, 0, SEEK_END);
    // The buffer is shared by all files and keeps its capacity, so after the largest file so far
    // no further allocation is made and the floor stays close to the bare cost of reading.
    buffer.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    const char* p = buffer.data();
    const char* end = p + got;
    while (p < end) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      // The last line may lack a newline; it then ends at the end of the data.
      if (!eol) eol = end;
      lines += (eol != p);  // touch every line, as a reader must
      p = eol + 1;
    }
  }
  gFloorSink = gFloorSink + lines;
  // Zero makes the table show "-" for items, and found stays untouched, so the probe column shows
  // "-" too.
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

struct tFigures {
  double best = 0, median = 0;  // seconds for one pass over the corpus
};

// Times whole passes over the corpus and keeps them all, so that one disturbed pass moves neither
// the best nor the median much. repetitions must be at least 1, or there is no first element to
// return.
tFigures measure(const tReader& reader, const tCorpus& corpus, int repetitions) {
  std::vector<double> seconds;
  std::string found;
  for (int r = 0; r < repetitions; ++r) {
    // The steady clock never jumps back when the system time is adjusted, so no duration can come
    // out negative.
    const auto start = std::chrono::steady_clock::now();
    reader.run(corpus, found);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // With 7 repetitions the median is element 3, the true middle; with an even count, such as 4, it
  // is element 2, the upper of the two middle ones.
  return {seconds.front(), seconds[seconds.size() / 2]};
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

// Median seconds per reader, in the order of the readers.
std::vector<double> runCorpus(const tCorpus& corpus, const std::vector<tReader>& readers, int repetitions) {
  std::vector<double> medians;
  std::printf("\n== %s: %zu file(s), %.2f MB\n", corpus.name.c_str(), corpus.files.size(), corpus.bytes / 1e6);
  std::printf("%-34s %10s %12s %12s %14s  %s\n", "reader", "items", "best MB/s", "median MB/s", "median/floor",
              "probe");
  double floorMedian = 0;
  for (const tReader& reader : readers) {
    // One untimed pass warms the page cache and checks what the reader saw.
    std::string found;
    // This pass alone supplies the item count and the probe. found is new for each reader, so an
    // earlier reader's result cannot be taken for this one's.
    const uint64_t items = reader.run(corpus, found);
    const tFigures f = measure(reader, corpus, repetitions);
    // The first reader in the list sets the base for the median/floor column, so the floor has to
    // come first; its own row shows 1.00x.
    if (floorMedian == 0) floorMedian = f.median;
    medians.push_back(f.median);
    const char* probe = found.empty() ? "-" : (found == corpus.probeValue ? "ok" : "WRONG");
    // The temporary string made by to_string lives until the printf call has finished, so its
    // pointer stays valid for the call.
    std::printf("%-34s %10s %12.1f %12.1f %13.2fx  %s\n", reader.name, items ? std::to_string(items).c_str() : "-",
                corpus.bytes / 1e6 / f.best, corpus.bytes / 1e6 / f.median, f.median / floorMedian, probe);
    // Rows appear as they are measured, even when the output goes to a pipe or a file.
    std::fflush(stdout);
  }
  return medians;
}

// Positions of the readers in the table below.
enum { kFloor, kEngine, kEngineNoMerge, kInih, kIniReader, kSimpleIni, kEngineMemory };

// Dividing by the size makes corpora of different sizes comparable. 20 MB in 0.1 s and 2 MB in
// 0.01 s both give 5 ns per byte; a reader whose searches grow with the number of keys or sections
// gives a higher figure on the corpora rich in them.
double perByte(const std::vector<double>& medians, int reader, const tCorpus& corpus) {
  return medians[reader] / double(corpus.bytes);
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_ini [--small-files N] [--large-mb N] [--repetitions N] [--keep]\n"
               "  defaults: 2000 small files, a 20 MB large file, 7 repetitions\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the value after an option and moves i past it, so the loop goes on with the next
    // option. A missing value, zero, a negative number or text without leading digits (atoi gives
    // 0) returns false and leads to usage().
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
    } else if (a == "--keep") {
      options.keep = true;
    } else {
      return usage();
    }
  }

  std::printf("INI reading benchmark\n");
  printMachine();
  // The process id keeps runs at the same time apart. An earlier run with the same id may have
  // left its files, for instance through --keep, so the directory is cleared before use.
  const fs::path dir = fs::temp_directory_path() / ("kqbench-ini-" + std::to_string(getpid()));
  fs::remove_all(dir);
  uint64_t sections = 0, keys = 0;
  const tCorpus small = makeSmallCorpus(dir / "small", options.smallFiles);
  const tCorpus large = makeLargeCorpus(dir / "large", options.largeMegabytes, sections, keys);
  // The 60,000 here and the 20,000 below are also written into the labels of the ratios at the
  // end, so they must change together.
  const tCorpus wide = makeWideSectionCorpus(dir / "wide", 60000);
  const tCorpus manySections = makeManySectionsCorpus(dir / "sections", 20000);
  std::printf("corpora in %s: %d small files of 15 lines (CR LF); one file of %llu sections, %llu keys (LF)\n",
              dir.c_str(), options.smallFiles, static_cast<unsigned long long>(sections),
              static_cast<unsigned long long>(keys));
  std::printf("repetitions: %d per reader, after one untimed pass; MB = 10^6 bytes\n", options.repetitions);
  std::printf("items: as each reader counts them (the engine joins numbered continuation lines); probe: a\n"
              "known value looked up in the last file read (- when the reader cannot look it up)\n");

  // The order must match the enum above: runCorpus returns the medians in list order, and the
  // ratios pick them by those positions. The two lambdas exist only to fix the merge argument.
  const std::vector<tReader> readers = {
      {"floor: read bytes, split lines", readFloor},
      {"engine, description settings", [](const tCorpus& c, std::string& f) { return readEngine(c, f, true); }},
      {"engine, merging of duplicates off", [](const tCorpus& c, std::string& f) { return readEngine(c, f, false); }},
      {"inih ini_parse (callback, counts)", readInih},
      {"inih INIReader (stores in a map)", readIniReader},
      {"SimpleIni CSimpleIniA::LoadFile", readSimpleIni},
      {"engine, one read + iniDocReadMemory", readEngineMemory},
  };
  const std::vector<double> smallTimes = runCorpus(small, readers, options.repetitions);
  const std::vector<double> largeTimes = runCorpus(large, readers, options.repetitions);
  const std::vector<double> wideTimes = runCorpus(wide, readers, options.repetitions);
  const std::vector<double> sectionTimes = runCorpus(manySections, readers, options.repetitions);

  std::printf("\n== ratios of medians from this run (engine with the description settings unless said)\n");
  std::printf("small files, engine / floor:                     %6.2fx\n", smallTimes[kEngine] / smallTimes[kFloor]);
  std::printf("small files, engine / inih ini_parse:            %6.2fx\n", smallTimes[kEngine] / smallTimes[kInih]);
  std::printf("small files, engine / SimpleIni:                 %6.2fx\n", smallTimes[kEngine] / smallTimes[kSimpleIni]);
  std::printf("small files, one read + iniDocReadMemory / floor: %4.2fx\n",
              smallTimes[kEngineMemory] / smallTimes[kFloor]);
  std::printf("large file, engine / inih ini_parse:             %6.2fx\n", largeTimes[kEngine] / largeTimes[kInih]);
  std::printf("large file, merging off / inih ini_parse:        %6.2fx\n", largeTimes[kEngineNoMerge] / largeTimes[kInih]);
  // The engine's cost on small files serves as the base for both per-byte ratios with merging on.
  // A result near 1x means the cost grows with the bytes alone; well above it, the number of keys
  // or sections weighs in.
  const double smallPerByte = perByte(smallTimes, kEngine, small);
  std::printf("60,000-key section, per byte / small files:      %6.2fx\n", perByte(wideTimes, kEngine, wide) / smallPerByte);
  // Both sides have merging off, so this shows the effect of the section's shape and not that of
  // the setting.
  std::printf("60,000-key section, merging off, per byte / small: %4.2fx\n",
              perByte(wideTimes, kEngineNoMerge, wide) / perByte(smallTimes, kEngineNoMerge, small));
  std::printf("20,000 sections, per byte / small files:         %6.2fx\n",
              perByte(sectionTimes, kEngine, manySections) / smallPerByte);
  std::printf("20,000 sections, merging off, per byte / small:  %6.2fx\n",
              perByte(sectionTimes, kEngineNoMerge, manySections) / perByte(smallTimes, kEngineNoMerge, small));

  if (options.keep) {
    std::printf("\ncorpora kept in %s\n", dir.c_str());
  } else {
    fs::remove_all(dir);
  }
  return 0;
}
