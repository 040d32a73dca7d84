// Splits a byte source into lines by the loader's rule, for tools that show lines by number (the
// loader itself splits its text in bulk, iniLoad.cpp). A line ends at LF, CR or NUL; the first byte
// of a line is dropped when it is one of these and differs from the byte that ended the line
// before, so CR LF and LF CR pairs end one line while files using a single CR or a single LF
// throughout work too.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pxidrivertools/inifile/iniReader.h"

namespace nKqTalvoren_16_2 {

constexpr size_t kIniReadBufferSize = 2084;

struct tIniLineReader {
  tIniByteSource* source;
  unsigned char buffer[kIniReadBufferSize];
  size_t unread;
  size_t position;
  int32_t completedLines;  // the number of the line that ended last
  unsigned char previousEnd;
  bool endOfLine;
  bool endOfFile;
  // State of the line being read, which may take several calls.
  size_t lineLength;
  bool lineBegun;
};

void iniLineReaderInit(tIniLineReader* reader, tIniByteSource* source);

// Reads on in the current line (a new one after the previous ended), storing at most room
// bytes at dest and a NUL after them; *stored gets the count. Sets endOfLine when the line
// ended, endOfFile when no line was left; neither when room ran out first. 0, or -5002.
int32_t iniReadLine(tIniLineReader* reader, char* dest, size_t room, size_t* stored);

}  // namespace nKqTalvoren_16_2
