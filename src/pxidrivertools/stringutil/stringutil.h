// The library's text helpers: conversion between its narrow text (UTF-8, or the ANSI code page
// for text from narrow Windows functions) and the UTF-16 text that Windows file and registry
// functions take, and the comparison that ignores letter case. The conversions do nothing when
// the status already holds an error, and leave the out string unchanged on failure (an
// out-of-memory while assigning may leave it partly changed).
#pragma once
#include <cstdint>
#include <string>

#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {

// Code page selectors of ToWide.
constexpr uint32_t kTextAnsi = 0;
constexpr uint32_t kTextUtf8 = 1;

// Converts NUL-terminated narrow text (or none, giving an empty string) to UTF-16.
// -313325 for input that does not convert, -313328 for other failures (an unknown selector
// among them), -52000 when memory runs out.
void ToWide(const char* text, std::u16string& out, uint32_t codePage, tStatus& status);

// Converts NUL-terminated UTF-16 text (or none) to UTF-8; an unpaired surrogate gives -313325.
void ToUtf8(const char16_t* text, std::string& out, tStatus& status);

// Whether pattern occurs in text, ignoring case; an empty text or pattern matches nothing.
bool containsIgnoreCase(const std::string& text, const std::string& pattern);

// Lower-cases by the character classification of the global locale: in the classic locale
// only A to Z change, and the bytes of UTF-8 sequences stay as they are.
void toLowerInPlace(std::string& text);

}  // namespace nKqTalvoren_16_2
