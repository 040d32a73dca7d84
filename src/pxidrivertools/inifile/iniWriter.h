// Writing an INI document back as text: headers, items in stored order, values between their
// quote characters, long values as numbered continuation lines that the reader joins again,
// and CR LF line ends. A file is overwritten directly or replaced through a temporary file, so
// that a failure never leaves a half-written target behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pxidrivertools/inifile/tIniDocument.h"

namespace nKqTalvoren_16_2 {

// A sink of bytes.
struct tIniByteSink {
  void* context;
  // Writes size bytes and returns how many were taken.
  size_t (*write)(void* context, const void* data, size_t size);
};

// Writes the text with every LF as CR LF; none writes nothing. 0, or -28 on a short write.
int32_t iniWriteText(tIniByteSink* sink, const char* text);
// 0 or more on success, else a negative engine result. A piece of a value without quote
// characters that begins and ends with a quote the reader strips is written between quotes of
// its own, so it comes back whole; iniWriteItem and iniWriteSection assume the default read
// flags, iniWriteDocument takes the document's.
int32_t iniWriteItem(const tIniItem* item, tIniByteSink* sink, int32_t lineWidth, uint32_t breakChar,
                     uint32_t writeFlags);
int32_t iniWriteSection(const tIniSection* section, tIniByteSink* sink, int32_t lineWidth, uint32_t breakChar,
                        uint32_t writeFlags);
int32_t iniWriteDocument(const tIniDocument* document, tIniByteSink* sink);

// Whether a section name, or a key, given to a setter comes back as itself, in its place, when
// the document is written and read back with its read flags. Refused: names with white space
// at either end (stored trimmed, they would not match the name given), line ends, a section
// name holding ']', the name of the headerless section "(null)" for a section not there yet
// (written first without a header, its items would be dropped or join the wrong section), and
// keys holding the separator ('=', and ':' when it is one), beginning with '[' or ';' (a header
// or a comment), or ending in " Line" and a number (joined with their neighbours). None and
// the empty name are refused too.
bool iniSectionNameCarried(const tIniDocument* document, const char* name);
bool iniKeyCarried(const tIniDocument* document, const char* key);

// Writes the document to the UTF-8 path as its write flags say; on success the document's path
// holds the path and fileTime the written file's last-write time.
int32_t iniDocWriteFile(tIniDocument* document, const char* path);
// 0 and the last-write time of the UTF-8 path; -4 for an empty path, -22 when nothing is found.
int32_t iniGetFileTime(const char* path, uint64_t* fileTime);

// The temporary name used without unique names: the target's extension replaced by "TMP", or
// ".TMP" appended. A heap string freed with iniFree; none when memory runs out.
char* iniDerivedTempName(const char* path);

}  // namespace nKqTalvoren_16_2
