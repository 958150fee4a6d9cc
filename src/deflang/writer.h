#pragma once
// The routines that write definition-language text, so that every written file shares one
// layout: statements "key = value;" one per line, blocks opened by "def name" and closed by
// "end;", two blanks of indentation per block level, optional trailing " // comment".
//
// Output is appended to a byte buffer in Windows-1250 with CR LF line ends; the texts given
// are UTF-8. The caller owns the indentation (a number of blanks); WriteDefStart and
// WriteDefEnd change it.
#include "deflang/streams.h"

#include <cstdint>
#include <string>

// Comment becomes " // " + Comment when it is not empty; an empty comment stays empty.
void AppendDefComment(std::string& comment);

// The indentation blanks and the text; the line form adds the line end.
void WriteDefIndented(std::string& out, int indent, const std::string& text);
void WriteDefLine(std::string& out, int indent, const std::string& text);

std::string FormatDefStart(const std::string& name); // "def " + name
std::string FormatDefEnd();                          // "end;"

// "def name" (+ comment) at the indentation, then the indentation grows by 2.
void WriteDefStart(std::string& out, int& indent, const std::string& name, const std::string& comment = "");
// The indentation shrinks by 2, then "end;" (+ comment).
void WriteDefEnd(std::string& out, int& indent, const std::string& comment = "");

// "key = value;" with the value as given, an integer, a double-quoted string (inner double
// quotes doubled) or a long text between "<<" and ">>" (inner ">>" doubled).
std::string FormatDefValue(const std::string& key, const std::string& value);
std::string FormatDefInteger(const std::string& key, std::int64_t value);
std::string FormatDefString(const std::string& key, const std::string& text);
std::string FormatDefLongText(const std::string& key, const std::string& text);

// One statement line each, with the comment appended.
void WriteDefValue(std::string& out, int indent, const std::string& key, const std::string& comment,
                   const std::string& value);
void WriteDefIdentifier(std::string& out, int indent, const std::string& key, const std::string& comment,
                        const std::string& identifier);
void WriteDefInteger(std::string& out, int indent, const std::string& key, const std::string& comment,
                     std::int64_t value);
void WriteDefBoolean(std::string& out, int indent, const std::string& key, const std::string& comment,
                     bool value);
// "$" and the 16 hexadecimal digits of the double's bytes, so that it reads back bit for bit.
void WriteDefDouble(std::string& out, int indent, const std::string& key, const std::string& comment,
                    double value);
void WriteDefString(std::string& out, int indent, const std::string& key, const std::string& comment,
                    const std::string& text);
// A string statement for a key that the string reader reads back as one line: a line break
// in the text is written as the "\n" escape, which that reader turns into a line break again
// (written as it stands it would end the reading of the value with an error).
void WriteDefLineString(std::string& out, int indent, const std::string& key,
                        const std::string& comment, const std::string& text);
void WriteDefLongText(std::string& out, int indent, const std::string& key, const std::string& comment,
                      const std::string& text);
// The GUID in braces, as a double-quoted string.
void WriteDefGUID(std::string& out, int indent, const std::string& key, const std::string& comment,
                  const TGUID& guid);

// A component kept as form text: "object name <<" (or "object <<"), then the text as given
// (trailing blanks and leading line breaks removed, nothing indented or escaped), then ">>;"
// (+ comment). The caller doubles every ">>" in the text beforehand.
void WriteDefObject(std::string& out, int indent, const std::string& name, const std::string& comment,
                    const std::string& text);

// "// Do not change - may not function properly." and an empty line.
void WriteDoNotChangeLine(std::string& out);

// The statements "signature" (the GUID as a string) and "version" (the version byte), then
// an empty line.
void WriteDefSignature(std::string& out, int& indent, const TQORGUIDSignature& sig);
