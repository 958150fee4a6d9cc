#pragma once
// What the fuzz targets share: opening a survey from bytes (in memory or through a file) as the
// application does, reading every column of it, and reading a whole definition text with every
// section's reader. A fault is reported by Fail, which prints it and aborts, so that libFuzzer
// keeps the input; a clear error of the readers (EQORException) is an answer, not a fault.
#include "parameters/app_survey.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Prints "fault: " and the text to stderr and aborts.
[[noreturn]] void Fail(const std::string& text);

// Makes a folder of this process named folderPrefix and the process id (in memory when the
// system has one), removed at exit, and answers the name of the file of that name in it.
std::string MakeScratchFile(const std::string& folderPrefix, const std::string& name);

// Writes the bytes to the file; fails when it cannot.
void WriteScratchFile(const std::string& fileName, const std::uint8_t* data, std::size_t size);

// A survey that reads its file from bytes held in memory instead of opening the file.
class TMemorySurvey : public TMURSurvey {
public:
    TDynByteArr Bytes;

protected:
    explicit TMemorySurvey(std::string fileName) : TMURSurvey(std::move(fileName)) {}
    friend class TMUBSurvey;

    std::unique_ptr<TQORStream> OpenStream(const std::string& fileName) override;
};

// Opens the survey (the survey's own stream: a memory survey's bytes or the file); when it
// opens, reads every column of every record set as doubles and as bytes, twice (the second
// time through the cache), and checks the sizes and the panel joins. Fails on anything but a
// clear error.
void OpenAndReadSurvey(TMURSurvey& survey, const std::string& fileName);

// Reads a definition text (bytes in Windows-1250, as the survey file stores them) into a data
// kit survey that reads every section, the media ones included, and asks it a few questions.
void ReadWholeDefinition(const std::uint8_t* data, std::size_t size);
