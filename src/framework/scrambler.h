#pragma once
// A byte-substitution scrambler for names that binary streams keep out of plain sight.
// It is not encryption: it only keeps the text from being read directly in the file.
#include <string>

// Every byte b replaced by its substitute; the length stays the same.
std::string MaskString(const std::string& text);
// The reverse of MaskString: UnmaskString(MaskString(s)) == s for every s.
std::string UnmaskString(const std::string& text);
