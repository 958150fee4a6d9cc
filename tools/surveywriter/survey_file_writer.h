#pragma once
// Whole survey files: header of any version, the definition section and the record-set
// section. The inverse of the survey-file reader, used for test fixtures and the demo survey.
//
// Every field is written as given, including values the reader must
// refuse (a version above the last, a changed banner, the internal flag): fixtures for the
// reader's failures are written here, or patched afterwards at the positions the writer
// reports.
#include "parameters/survey_file.h"
#include "surveywriter/recset_writer.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

struct TSurveyFileData {
    // Header.
    TGUID Guid = MURSurveyFileGUID;
    std::uint8_t Version = MURSurveyFileVersion;
    std::string LeadingString = "QOR";           // version 6 on
    std::string Banner = MURSurveyFileBanner;
    std::string TrailingString;                  // version 8 on
    TDateTime Date = 0.0;                        // version 1 on
    std::uint8_t InternalFlag = 0;               // version 3 on
    TDynByteArr Picture;                         // version 5 on
    std::int32_t ExtraOffset = 0;                // version 2 on

    // Definition section: the text (UTF-8, stored in Windows-1250) and whether the inflated
    // size is stated (false writes 0, "unknown").
    std::string DefinitionText;
    bool StateInflatedSize = true;
    TGUID DefinitionGuid = MURDefSectionGUID;
    std::uint8_t DefinitionVersion = MURDefSectionVersion;

    std::vector<TRecsetData> Recsets;
};

// Where the writer put the parts of the file, for tests that damage one of them.
struct TSurveyFileLayout {
    std::int64_t BannerPos = 0;       // the banner's length byte
    std::int64_t InternalFlagPos = -1;
    std::int64_t PictureLengthPos = -1;
    std::int64_t OffsetsPos = 0;      // the definition offset, then the record-set offset
    std::int64_t DefinitionPos = 0;   // the definition section's signature
    std::int64_t DefinitionDataPos = 0; // its zlib stream
    std::int32_t DefinitionDataSize = 0;
    std::int64_t RecsetPos = 0;
    std::vector<TRecsetPlacement> Recsets;
};

struct TSurveyFileImage {
    TDynByteArr Bytes;
    TSurveyFileLayout Layout;
};

// The whole file in memory.
TSurveyFileImage BuildSurveyFile(const TSurveyFileData& data);
// Writes the file (through a temporary file renamed over the target); answers the layout.
TSurveyFileLayout WriteSurveyFile(const std::string& fileName, const TSurveyFileData& data);

// A column block for the values in the smallest layout that holds them (missing values
// included): a value table with a zlib code stream for columns of few distinct values,
// plain values otherwise.
TDynByteArr EncodeColumnAuto(std::span<const double> values);

// The columns of one data block by name, encoded with EncodeColumnAuto; every column must
// hold recordCount values.
TRecsetBlockData MakeRecsetBlock(const std::string& name, std::int32_t recordCount,
                                 const std::map<std::string, std::vector<double>>& columns);

// Columns by name, each holding one value per record.
using TColumns = std::map<std::string, std::vector<double>>;

// A record set whose blocks "w1", "w2", ... hold the given columns (MakeRecsetBlock each).
TRecsetData MakeRecset(const std::string& name, const std::vector<TColumns>& blocks);
