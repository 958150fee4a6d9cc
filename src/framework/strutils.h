#pragma once
// The system's library of string routines: trimming, splitting at the n-th occurrence,
// counting, replacing, doubling, wildcard matching and formatting with a point as the
// decimal separator.
//
// Texts are handled byte by byte and comparisons are exact (case-sensitive) unless a routine
// says otherwise. Positions count from 1; 0 means "not found". A routine given an empty piece
// to look for finds nothing (and so changes nothing).
#include "framework/delphi.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text without the leading (TrimLeftChar), trailing (TrimRightChar) or both (TrimChar)
// runs of the character.
std::string TrimLeftChar(const std::string& s, char c);
std::string TrimRightChar(const std::string& s, char c);
std::string TrimChar(const std::string& s, char c);

// The text without any number of repetitions of the piece at its start (or end).
std::string TrimLeftStr(const std::string& s, const std::string& piece);
std::string TrimRightStr(const std::string& s, const std::string& piece);

// The text with every occurrence of the character removed.
std::string DeleteChar(const std::string& s, char c);
// The text with every occurrence of oldChar replaced by newChar.
std::string ReplaceChar(const std::string& s, char oldChar, char newChar);
// Left to right, every non-overlapping occurrence of the piece replaced (removed when the
// replacement is empty); the inserted replacement is not searched again.
std::string ReplaceSubstr(const std::string& s, const std::string& piece, const std::string& replacement);

// The text preceded by as many characters c as make it width bytes long.
std::string PadLeft(const std::string& s, char c, int width);
// The longest common beginning of the two texts.
std::string CommonPrefix(const std::string& a, const std::string& b);
// The first n bytes (the whole text when shorter; empty for n <= 0).
std::string CopyHead(const std::string& s, int n);
// The last n bytes (the whole text when shorter; empty for n <= 0).
std::string CopyTail(const std::string& s, int n);

// The parts before and after the first (or last) occurrence of the separator; without one,
// the whole text and an empty part.
std::pair<std::string, std::string> SplitAtFirst(const std::string& s, const std::string& separator);
std::pair<std::string, std::string> SplitAtFirst(const std::string& s, char separator);
std::pair<std::string, std::string> SplitAtLast(const std::string& s, const std::string& separator);
std::pair<std::string, std::string> SplitAtLast(const std::string& s, char separator);

// The position of the n-th occurrence of the character counted from the left (or from the
// right); 0 when there is none or n < 1.
int PosNthChar(const std::string& s, char c, int n);
int PosNthLastChar(const std::string& s, char c, int n);
// The position of the first (or last) occurrence of the piece; 0 when there is none.
int PosStr(const std::string& s, const std::string& piece);
int LastPosStr(const std::string& s, const std::string& piece);

// The text before (or after) the n-th occurrence of the character from the left (or, for
// the "Last" forms, from the right); empty when there is none.
std::string CopyBeforeNthChar(const std::string& s, char c, int n);
std::string CopyAfterNthChar(const std::string& s, char c, int n);
std::string CopyBeforeNthLastChar(const std::string& s, char c, int n);
std::string CopyAfterNthLastChar(const std::string& s, char c, int n);

// The text before (or after) the first occurrence of the piece; empty when there is none.
std::string CopyBeforeStr(const std::string& s, const std::string& piece);
std::string CopyAfterStr(const std::string& s, const std::string& piece);
// The text before the last occurrence of the piece; empty when there is none.
std::string CopyBeforeLastStr(const std::string& s, const std::string& piece);

// The number of occurrences of the character.
int CountChar(const std::string& s, char c);
// The number of occurrences of the piece, overlapping ones included ("aa" occurs twice in "aaa").
int CountSubstr(const std::string& s, const std::string& piece);

// Every occurrence of the piece doubled, found scanning from the end of the text to its start
// (so that "aaa" with "aa" gives "aaaaa"). Used to escape closers in written texts.
std::string DoubleSubstr(const std::string& s, const std::string& piece);
// Every doubled occurrence of the piece made single, scanning from the start; undoes
// DoubleSubstr for pieces that do not overlap themselves in the text.
std::string UndoubleSubstr(const std::string& s, const std::string& piece);

// Whether the text matches the mask.
// - An empty mask matches only an empty text; other characters match themselves exactly.
// - With wildcards on, "?" matches any one character and "*" any run of characters.
// - With sets on, "[...]" matches one character that is in the set ("[!...]" or "[^...]":
//   not in it); inside, "x-y" is a range of codes, "\" makes the next character literal and
//   a leading "-" is literal. A set without its closing "]" never matches.
// - With either flag on, "\" makes the next mask character literal.
// Characters are UTF-8 sequences, so "?" matches one letter such as "ą" and set ranges
// compare code points; bytes that are not valid UTF-8 count as characters of their own.
bool MatchWildcard(const std::string& text, const std::string& mask, bool wildcards, bool sets);

// The code points of a UTF-8 text. A byte that does not start a well-formed sequence becomes a
// character of its own, 0xDC00 + byte, a value no well-formed sequence decodes to; so equal
// code points always mean equal bytes.
std::u32string DecodeUtf8(std::string_view text);

// Format with the given settings (or the language manager's), then every character equal to
// their decimal separator replaced by "." - also inside texts the arguments bring along.
std::string FormatDot(const std::string& format, const std::vector<TFormatArg>& args, const TFormatSettings& settings);
std::string FormatDot(const std::string& format, const std::vector<TFormatArg>& args);

// Deletes every line equal, without regard to case (UTF-8 letters included), to an earlier
// one; the first of each stays, the order is kept.
void RemoveDuplicateLines(std::vector<std::string>& lines);

// The last byte of the text; '\0' for an empty text.
char GetLastChar(const std::string& s);
// n blanks (empty for n <= 0).
std::string MakeSpaces(int n);

// The folder of the running program, with a trailing "/"; empty when it cannot be found.
std::string GetProgramDir();
