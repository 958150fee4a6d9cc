/*
 * Reads a survey file in two steps that share only the stream and its position. The header is
 * walked field by field in file order, the version deciding which fields are present, and yields
 * the offsets of the sections. The definition reader jumps to the offset it is handed, takes the
 * packed bytes, inflates them and converts the text to UTF-8. The picture length, the compressed
 * size and the definition and record-set offsets are checked against the stream's length before
 * they are relied on. A separate helper turns a file's modification time into a local date-time.
 */
#include "parameters/survey_file.h"

#include "framework/codepage.h"

#include <chrono>
#include <ctime>
#include <system_error>

const char* const SMURSurvey_InternalNotSupported =
    "<PLK>Badania wewnętrzne (internal) nie są już obsługiwane."
    "<ENU>Internal surveys are not supported anymore.";
const char* const SMURSurvey_LoadError =
    "<PLK>Błąd otwarcia badania.<ENU>Error loading the survey.";
const char* const SMURSurvey_NotEnoughMemory =
    "<PLK>Za mało pamięci, aby otworzyć badanie.<ENU>Not enough memory to open the survey.";
const char* const SMURSurveyFile_OutsideFile =
    "<PLK>Uszkodzony plik badania: pole \"%s\" wskazuje pozycję %s poza plikiem o długości %s "
    "bajtów."
    "<ENU>Damaged survey file: the field \"%s\" points to the position %s outside the file of "
    "%s bytes.";
const char* const SMURSurveyFile_BadSize =
    "<PLK>Uszkodzony plik badania: pole \"%s\" podaje rozmiar %s, a do końca pliku zostało %s "
    "bajtów."
    "<ENU>Damaged survey file: the field \"%s\" gives the size %s, but only %s bytes are left "
    "in the file.";

namespace {

std::string Num(std::int64_t v)
{
    return IntToStr(v);
}

// The offset must name an existing byte, so one equal to the file size fails too: in a file of 100
// bytes 99 passes and 100 raises.
void CheckOffsetInFile(const TQORStream& stream, const char* field, std::int32_t offset)
{
    if (offset < 0 || offset >= stream.GetSize())
        throw EMURSurveyFileError(SMURSurveyFile_OutsideFile,
                                  {field, Num(offset), Num(stream.GetSize())});
}

// Measures from the current position, so it has to run right after the size field is read. A size
// equal to what is left passes.
void CheckSizeLeft(const TQORStream& stream, const char* field, std::int32_t size)
{
    if (size < 0 || size > stream.Remaining())
        throw EMURSurveyFileError(SMURSurveyFile_BadSize,
                                  {field, Num(size), Num(stream.Remaining())});
}

// zlib cannot expand data by much more than this factor; a stated size above it is wrong
// and must not decide how much memory the first buffer takes.
constexpr std::int64_t MaxInflateRatio = 1032;

} // namespace

TMURSurveyFileHeader ReadSurveyFileHeader(TQORStream& stream,
                                          const std::function<void(TQORStream&, std::int32_t)>& loadPicture)
{
    TMURSurveyFileHeader header;
    stream.SetPosition(0);
    header.Version = ReadCheckGUIDSignature(stream, MURSurveyFileGUID, MURSurveyFileVersionMin,
                                            MURSurveyFileVersion);
    // The string is dropped but must be read, because each later field is found only by the
    // position the previous one leaves.
    if (header.Version >= 6)
        ReadStreamRawString(stream);

    if (ReadStreamRawString(stream) != MURSurveyFileBanner)
        throw ESIGErr();

    if (header.Version >= 8)
        ReadStreamRawString(stream);
    if (header.Version >= 1) {
        header.Date = stream.ReadDouble();
        header.HasDate = true;
    }
    if (header.Version >= 3 && stream.ReadUInt8() != 0)
        throw EMURSurveyFileError(SMURSurvey_InternalNotSupported);

    if (header.Version >= 5) {
        const std::int32_t length = stream.ReadInt32();
        // Zero or a negative length counts as no picture, and both picture fields stay 0.
        if (length > 0) {
            CheckSizeLeft(stream, "picture", length);
            header.PicturePos = stream.GetPosition();
            header.PictureLength = length;
            if (loadPicture)
                loadPicture(stream, length);
            stream.SetPosition(header.PicturePos + length);
        }
    }

    header.DefinitionOffset = stream.ReadInt32();
    header.RecsetOffset = stream.ReadInt32();
    if (header.Version >= 2)
        header.ExtraOffset = stream.ReadInt32();
    CheckOffsetInFile(stream, "definition", header.DefinitionOffset);
    CheckOffsetInFile(stream, "recordsets", header.RecsetOffset);
    return header;
}

std::string ReadSurveyDefinitionText(TQORStream& stream, std::int64_t offset)
{
    stream.SetPosition(offset);
    ReadCheckGUIDSignature(stream, MURDefSectionGUID, MURDefSectionVersion, MURDefSectionVersion);
    const std::int32_t compressed = stream.ReadInt32();
    const std::int32_t inflated = stream.ReadInt32();
    // Has to come before the cast below, which would turn a negative size into a huge unsigned
    // count.
    CheckSizeLeft(stream, "compressed size", compressed);

    const TDynByteArr packed = stream.ReadBytes(static_cast<std::size_t>(compressed));
    // The stated size only sizes the first buffer; 0 (unknown) lets the buffer grow from the
    // compressed size, and so does a size no zlib stream of this length could reach.
    std::int64_t hint = inflated;
    // With 99 compressed bytes the limit is 100 * 1032 = 103200, so a stated 200000 becomes 0. The
    // 64-bit cast keeps the product from overflowing.
    if (hint > (static_cast<std::int64_t>(compressed) + 1) * MaxInflateRatio)
        hint = 0;
    const TDynByteArr text = InflateBuffer(packed, hint);
    return Win1250ToUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

bool GetFileDateTime(const std::filesystem::path& fileName, TDateTime& dateTime)
{
    std::error_code ec;
    // The overload with an error code reports a missing or unreadable file through ec instead of
    // throwing.
    const auto fileTime = std::filesystem::last_write_time(fileName, ec);
    if (ec)
        return false;
    const auto sysTime = std::chrono::file_clock::to_sys(fileTime);
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sysTime));
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    TDateTime date = 0.0;
    TDateTime time = 0.0;
    // The C calendar counts years from 1900 and months from 0, so 124 and 0 become January 2024. A
    // leap second (60) is cut to 59.
    if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date) ||
        !TryEncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0, time))
        return false;
    // Whole days plus the fraction of a day. The caller's value is written only here, so it is
    // untouched when false is returned.
    dateTime = date + time;
    return true;
}
