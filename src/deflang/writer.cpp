/*
 * Turns keys and values into definition-language statements and appends them to the caller's
 * buffer. A typed writer formats its value as "key = value;", then WriteStatement adds the comment
 * and passes the line through WriteDefLine to the stream routines. The indentation is the only
 * state carried between calls, and it lives with the caller, so each WriteDefStart needs a
 * matching WriteDefEnd for the levels to line up.
 */
#include "deflang/writer.h"

#include "framework/strutils.h"

#include <algorithm>

namespace {

std::string Indentation(int indent)
{
    // A negative indentation counts as none; cast directly to size_t, -2 would become a huge
    // length and the string constructor would throw.
    return std::string(static_cast<std::size_t>(std::max(indent, 0)), ' ');
}

// The comment is taken by value because AppendDefComment rewrites it in place.
void WriteStatement(std::string& out, int indent, const std::string& statement, std::string comment)
{
    AppendDefComment(comment);
    WriteDefLine(out, indent, statement + comment);
}

} // namespace

void AppendDefComment(std::string& comment)
{
    if (!comment.empty())
        comment = " // " + comment;
}

void WriteDefIndented(std::string& out, int indent, const std::string& text)
{
    WriteStreamText(out, Indentation(indent) + text);
}

void WriteDefLine(std::string& out, int indent, const std::string& text)
{
    // Only the front of the text is indented. Further lines inside a long text stay as they are,
    // since added blanks would become part of its content.
    WriteStreamLine(out, Indentation(indent) + text);
}

std::string FormatDefStart(const std::string& name)
{
    return "def " + name;
}

std::string FormatDefEnd()
{
    return "end;";
}

void WriteDefStart(std::string& out, int& indent, const std::string& name, const std::string& comment)
{
    // Written before the indentation grows, so "def" stands at the outer level and its contents
    // two blanks further in.
    WriteStatement(out, indent, FormatDefStart(name), comment);
    indent += 2;
}

void WriteDefEnd(std::string& out, int& indent, const std::string& comment)
{
    // Shrinks first, so that "end;" lines up with its "def": from 2 back to 0.
    indent -= 2;
    WriteStatement(out, indent, FormatDefEnd(), comment);
}

std::string FormatDefValue(const std::string& key, const std::string& value)
{
    return key + " = " + value + ";";
}

std::string FormatDefInteger(const std::string& key, std::int64_t value)
{
    return key + " = " + std::to_string(value) + ";";
}

std::string FormatDefString(const std::string& key, const std::string& text)
{
    // The text say "hi" is written as "say ""hi""".
    return key + " = \"" + DoubleSubstr(text, "\"") + "\";";
}

std::string FormatDefLongText(const std::string& key, const std::string& text)
{
    // Doubling keeps an inner ">>" from looking like the end: a>>b is written as <<a>>>>b>>.
    return key + " = <<" + DoubleSubstr(text, ">>") + ">>;";
}

void WriteDefValue(std::string& out, int indent, const std::string& key, const std::string& comment,
                   const std::string& value)
{
    WriteStatement(out, indent, FormatDefValue(key, value), comment);
}

void WriteDefIdentifier(std::string& out, int indent, const std::string& key, const std::string& comment,
                        const std::string& identifier)
{
    WriteStatement(out, indent, FormatDefValue(key, identifier), comment);
}

void WriteDefInteger(std::string& out, int indent, const std::string& key, const std::string& comment,
                     std::int64_t value)
{
    WriteStatement(out, indent, FormatDefInteger(key, value), comment);
}

void WriteDefBoolean(std::string& out, int indent, const std::string& key, const std::string& comment,
                     bool value)
{
    WriteStatement(out, indent, FormatDefValue(key, value ? "1" : "0"), comment);
}

void WriteDefDouble(std::string& out, int indent, const std::string& key, const std::string& comment,
                    double value)
{
    WriteStatement(out, indent, FormatDefValue(key, DoubleToHex("$", value)), comment);
}

void WriteDefString(std::string& out, int indent, const std::string& key, const std::string& comment,
                    const std::string& text)
{
    WriteStatement(out, indent, FormatDefString(key, text), comment);
}

// CR LF has to be folded before the lone CR; the other way round, its CR would become a second LF
// and one break would be written as two.
void WriteDefLineString(std::string& out, int indent, const std::string& key,
                        const std::string& comment, const std::string& text)
{
    // CR LF, a lone CR and a lone LF are each one line break.
    const std::string lines = ReplaceChar(ReplaceSubstr(text, "\r\n", "\n"), '\r', '\n');
    WriteDefString(out, indent, key, comment, ReplaceSubstr(lines, "\n", "\\n"));
}

void WriteDefLongText(std::string& out, int indent, const std::string& key, const std::string& comment,
                      const std::string& text)
{
    WriteStatement(out, indent, FormatDefLongText(key, text), comment);
}

void WriteDefGUID(std::string& out, int indent, const std::string& key, const std::string& comment,
                  const TGUID& guid)
{
    // The quotes are added directly, as a GUID in text form contains none that would need
    // doubling.
    WriteStatement(out, indent, FormatDefValue(key, "\"" + GUIDToString(guid) + "\""), comment);
}

void WriteDefObject(std::string& out, int indent, const std::string& name, const std::string& comment,
                    const std::string& text)
{
    std::size_t end = text.size();
    // Drops blanks, tabs, line breaks and other control characters. The unsigned cast keeps bytes
    // from 0x80 up, which could otherwise compare as negative and be cut off.
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    std::size_t start = 0;
    // Only line breaks go at the front, so the blanks that indent the first line survive. The
    // bound on end covers a text of nothing but blanks, which leaves an empty line.
    while (start < end && (text[start] == '\r' || text[start] == '\n'))
        ++start;
    WriteDefLine(out, indent, name.empty() ? "object <<" : "object " + name + " <<");
    WriteStreamLine(out, text.substr(start, end - start));
    // The comment follows the closing mark, because after "<<" it would be read as part of the
    // text.
    WriteStatement(out, indent, ">>;", comment);
}

void WriteDoNotChangeLine(std::string& out)
{
    WriteStreamLine(out, "// Do not change - may not function properly.");
    WriteStreamLine(out, "");
}

void WriteDefSignature(std::string& out, int& indent, const TQORGUIDSignature& sig)
{
    WriteDefString(out, indent, "signature", "", GUIDToString(sig.Guid));
    // The version is widened to a 64-bit integer on the way, so it is written as a decimal number.
    WriteDefInteger(out, indent, "version", "", sig.Version);
    WriteStreamLine(out, "");
}
