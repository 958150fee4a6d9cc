#pragma once
// Conversion between the program's UTF-8 strings and the Windows-1250 (Central European)
// single-byte code page in which definition texts and stream strings are kept on disk.
// The conversion is table-driven and does not depend on the process locale.
#include <cstddef>
#include <string>
#include <string_view>

// Every byte becomes its character. The five bytes that the code page leaves unassigned
// (0x81, 0x83, 0x88, 0x90, 0x98) become the control characters of the same value, so that
// the way back gives every byte unchanged.
std::string Win1250ToUtf8(std::string_view text);

// Every character becomes its Windows-1250 byte. A character the code page cannot hold, and
// every byte of a malformed UTF-8 sequence, is written as "?".
std::string Utf8ToWin1250(std::string_view text);

// Decodes the one well-formed UTF-8 sequence at text[i] (i < text.size()) into cp; answers its
// length, or 0 when the bytes there are none (a stray continuation byte, a truncated, overlong
// or surrogate sequence, a value beyond U+10FFFF).
std::size_t DecodeUtf8Char(std::string_view text, std::size_t i, char32_t& cp);

// Appends the UTF-8 sequence of the code point (at most U+10FFFF).
void AppendUtf8Char(std::string& out, char32_t cp);
