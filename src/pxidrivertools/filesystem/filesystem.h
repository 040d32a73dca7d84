// The two file-system questions of the description database: which entries match a wildcard
// pattern, and when a file or directory was last written. Paths are UTF-8 outside and UTF-16
// at the platform's wide file functions, so names in any language work. Both '\\' and '/'
// separate path parts, as they do for the file search.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {

// Appends the full path (the pattern's directory part and the entry's name) of every entry of
// the pattern's directory whose name matches, subdirectories included, in the order the file
// system gives them; the list is not cleared first. A name without a UTF-8 form (an unpaired
// surrogate) is left out. Nothing matching leaves the warning +313300;
// a directory that cannot be searched sets -313327; an empty pattern -313326.
void ListFiles(const char* pattern, std::vector<std::string>& files, tStatus& status);

// Sets lastWriteTime (a Windows file time) to the last-write time of the named file or
// directory; one trailing separator is ignored. The root of a drive ("C:\\") or of a share,
// which no file search finds, is asked for by path. -313325 for a missing argument (also when
// the status already holds an error, which then stays), -313316 when the path is not found.
void GetLastWriteTime(const char* path, uint64_t* lastWriteTime, tStatus& status);

// One entry of a listing: appends the directory part joined with the entry's name, in UTF-8;
// leaves out a name without a UTF-8 form. Throws when memory runs out growing the list.
void AppendListedPath(const std::u16string& directory, const char16_t* name, std::vector<std::string>& files,
                      tStatus& status);

// The directory part of a path, ending in exactly one backslash: trailing separators ('\\' or
// '/') are dropped and the text cut before the last remaining one. Empty when no separator is
// left: the path then names an entry of the current directory.
std::u16string GetDirectoryPart(const std::u16string& path);

}  // namespace nKqTalvoren_16_2
