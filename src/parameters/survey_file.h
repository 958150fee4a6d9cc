#pragma once
// The survey file (".wsv"): its header, the compressed definition section and the checks
// that keep a damaged file from being read past its end.
//
// Header, from offset 0: signature (GUID + version 0..8); a string (version 6 on, ignored);
// the banner; a string (version 8 on, ignored); the data-processed date (version 1 on); the
// internal-survey flag (version 3 on, must be 0); the picture length and bytes (version 5
// on); the definition and record-set offsets; a further offset (version 2 on, ignored).
// The definition section holds its own signature (version 0), the compressed and inflated
// sizes and one zlib stream of Windows-1250 definition text.
#include "deflang/streams.h"
#include "framework/delphi.h"
#include "framework/kernel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// The file signature (the same GUID as a record-set header) and the versions read.
inline constexpr TGUID MURSurveyFileGUID{
    0x3991C166, 0xF2A3, 0x4C70, {0xB1, 0x15, 0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03}};
inline constexpr std::uint8_t MURSurveyFileVersionMin = 0;
inline constexpr std::uint8_t MURSurveyFileVersion = 8;

// The definition section's signature and its only version.
inline constexpr TGUID MURDefSectionGUID{
    0x2F5B4C9C, 0x9AC8, 0x4A7D, {0xBD, 0x8E, 0x2E, 0x2E, 0x64, 0xA1, 0xF3, 0x19}};
inline constexpr std::uint8_t MURDefSectionVersion = 0;

// The banner every survey file carries, byte for byte (78 bytes).
inline constexpr char MURSurveyFileBanner[] =
    "\r\nQOR Data Analyzer survey file.\r\nDo not change - may not function properly.\r\n";

// Files of this version and later support the extended features (sum and share statistics,
// search tools in the panes).
inline constexpr int MURExtendedFeaturesVersion = 6;

// A survey file that cannot be read: a damaged structure, or a kind no longer supported.
class EMURSurveyFileError : public EQORException {
public:
    using EQORException::EQORException;
};

extern const char* const SMURSurvey_InternalNotSupported;
extern const char* const SMURSurvey_LoadError;
extern const char* const SMURSurvey_NotEnoughMemory;
extern const char* const SMURSurveyFile_OutsideFile; // field, position, file size
extern const char* const SMURSurveyFile_BadSize;     // field, value, bytes available

// The header fields the reader keeps.
struct TMURSurveyFileHeader {
    int Version = 0;
    // The data-processed date (version 1 on).
    bool HasDate = false;
    TDateTime Date = 0.0;
    // Where the picture bytes start and how many there are (0: none).
    std::int64_t PicturePos = 0;
    std::int32_t PictureLength = 0;
    std::int32_t DefinitionOffset = 0;
    std::int32_t RecsetOffset = 0;
    // The further offset of version 2 on; read and not interpreted.
    std::int32_t ExtraOffset = 0;

    bool ExtendedFeatures() const { return Version >= MURExtendedFeaturesVersion; }
};

// Reads the header from the start of the stream. When the file holds a picture,
// loadPicture (when given) is called with the stream at the picture's first byte and its length; whatever it
// consumes, reading goes on right behind the picture's bytes. Raises ESIGErr for a wrong
// signature or banner, EVERErr for a version above 8, EMURSurveyFileError for the internal
// flag, a picture that runs past the end of the file, or a definition or record-set offset
// outside the file, and EStreamReadError when the file ends inside the header.
TMURSurveyFileHeader ReadSurveyFileHeader(TQORStream& stream,
                                          const std::function<void(TQORStream&, std::int32_t)>& loadPicture);

// Reads the definition section at offset and answers its text as UTF-8. Raises ESIGErr or
// EVERErr for its signature, EMURSurveyFileError for a compressed size that is negative or
// runs past the end of the file, and EInflateError for a damaged zlib stream.
std::string ReadSurveyDefinitionText(TQORStream& stream, std::int64_t offset);

// The modification time of the file as a local date-time; false when it cannot be read.
bool GetFileDateTime(const std::filesystem::path& fileName, TDateTime& dateTime);
