// Line splitting over a 2084-byte read buffer.
#include "support/iniReference/iniLineReader.h"

namespace nIniReference {

namespace {
bool isLineEnd(unsigned char c) { return c == '\n' || c == '\r' || c == '\0'; }

// False at the end of the source; -5002 in *result on a source error.
bool refill(tIniLineReader* reader, int32_t* result) {
  // The source sets this only on an error, so it has to start at zero.
  int failed = 0;
  reader->unread = reader->source->read(reader->source->context, reader->buffer, kIniReadBufferSize, &failed);
  reader->position = 0;
  if (failed != 0) {
    // Bytes delivered together with an error are dropped, so no later call hands them out.
    reader->unread = 0;
    *result = kIniStreamError;
    return false;
  }
  return reader->unread != 0;
}

void finishLine(tIniLineReader* reader) {
  reader->endOfLine = true;
  if (reader->completedLines < INT32_MAX) ++reader->completedLines;
  reader->lineLength = 0;
  reader->lineBegun = false;
}
}  // namespace

void iniLineReaderInit(tIniLineReader* reader, tIniByteSource* source) {
  reader->source = source;
  reader->unread = 0;
  reader->position = 0;
  reader->completedLines = 0;
  reader->previousEnd = '\0';
  reader->endOfLine = false;
  reader->endOfFile = false;
  reader->lineLength = 0;
  reader->lineBegun = false;
}

// Stores up to room bytes plus a terminator, so dest must hold room + 1. A longer line comes back
// in pieces: endOfLine stays false, and lineLength and lineBegun carry over to the next call.
int32_t iniReadLine(tIniLineReader* reader, char* dest, size_t room, size_t* stored) {
  reader->endOfLine = false;
  reader->endOfFile = false;
  size_t count = 0;
  int32_t result = 0;
  while (count < room) {
    if (reader->unread == 0 && !refill(reader, &result)) {
      dest[count] = '\0';
      *stored = count;
      if (result != 0) return result;
      // Bytes stored since the last line end, by this call or an earlier one, form an unterminated
      // last line that still counts; the call after it reports the end of the file.
      if (reader->lineLength == 0) {
        reader->endOfFile = true;
        reader->lineBegun = false;
      } else {
        finishLine(reader);
      }
      return 0;
    }
    const unsigned char c = reader->buffer[reader->position++];
    --reader->unread;
    const bool first = !reader->lineBegun;
    reader->lineBegun = true;
    if (isLineEnd(c)) {
      // A line that opens with a different end character than the last one skips it: in "a\r\nb"
      // the CR ends the line and the LF is passed over, while in "a\n\nb" the second LF equals
      // previousEnd and ends an empty line.
      if (first && c != reader->previousEnd) continue;
      reader->previousEnd = c;
      dest[count] = '\0';
      *stored = count;
      finishLine(reader);
      return 0;
    }
    dest[count++] = char(c);
    ++reader->lineLength;
  }
  dest[count] = '\0';
  *stored = count;
  return 0;
}

}  // namespace nIniReference
