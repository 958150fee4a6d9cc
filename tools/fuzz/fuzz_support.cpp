/*
 * Drives survey files and definition texts through their readers and aborts the process when a
 * rule is broken. An EQORException raised while opening a survey or reading a column counts as a
 * refusal of the input, while one that escapes elsewhere is a fault. An opened survey has its
 * columns read and then its panel joins checked; a definition text is read straight from memory.
 * The scratch helpers share one global folder, which an exit handler removes.
 */
#include "fuzz/fuzz_support.h"

#include "datakit/data_objects.h"
#include "datakit/question_tree.h"
#include "datakit/media/radio.h"
#include "datakit/media/tv.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "framework/codepage.h"
#include "support/kit_survey.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>
#include <unistd.h>

// Does not return or throw, so a call inside a try block cannot be swallowed by the catch blocks
// around it. Abort skips the exit handlers, so the scratch folder remains after a fault.
void Fail(const std::string& text)
{
    std::fprintf(stderr, "fault: %s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {

// The scratch folder, removed at exit.
std::filesystem::path ScratchFolder;

void RemoveScratchFolder()
{
    // The error_code overload keeps a failed removal from throwing during exit.
    std::error_code ec;
    std::filesystem::remove_all(ScratchFolder, ec);
}

} // namespace

std::string MakeScratchFile(const std::string& folderPrefix, const std::string& name)
{
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // The process number keeps parallel runs apart. The exit handler removes only the folder set
    // last, so keep to one prefix per process.
    ScratchFolder = base / (folderPrefix + std::to_string(::getpid()));
    std::filesystem::create_directories(ScratchFolder);
    std::atexit(RemoveScratchFolder);
    return (ScratchFolder / name).string();
}

void WriteScratchFile(const std::string& fileName, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(fileName.c_str(), "wb");
    // The fclose result counts too, because buffered bytes may fail to reach the file only then.
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        Fail("cannot write " + fileName);
}

// Ignores the name: each call gives a new stream made from Bytes.
std::unique_ptr<TQORStream> TMemorySurvey::OpenStream(const std::string&)
{
    return std::make_unique<TQORMemoryStream>(Bytes);
}

namespace {

void ReadEveryColumn(TMURSurvey& survey)
{
    for (int i = 0; i < survey.RecsetList().Count(); ++i) {
        TMURRecset* recset = survey.GetRecset(i);
        if (!recset)
            Fail("record set " + std::to_string(i) + " is not the application's");
        const auto names = recset->GetColumnsMatching("*");
        if (!names)
            Fail("no column list");
        // Must come before the cast below, which would turn a negative count into a huge size.
        if (recset->GetRecCount() < 0)
            Fail("a negative record count");
        const auto records = static_cast<std::size_t>(recset->GetRecCount());
        for (const std::string& name : *names) {
            // The second round repeats the read on the same record set, so a result that changes
            // size after a first success or refusal is caught.
            for (int round = 0; round < 2; ++round) {
                TDynDoubleArr values;
                try {
                    recset->ReadColumn(name, values);
                    if (values.size() != records)
                        Fail("column " + name + " holds " + std::to_string(values.size()) +
                             " values for " + std::to_string(records) + " records");
                } catch (const EQORException&) {
                }
            }
            TDynByteArr bytes;
            try {
                recset->ReadByteColumnByName(name, bytes);
                if (bytes.size() != records)
                    Fail("byte column " + name + " has the wrong size");
            } catch (const EQORException&) {
            }
        }
    }
}

void CheckPanelJoins(TMURSurvey& survey)
{
    const auto& joins = survey.PanelJoins();
    // Joins and record sets share the index p; entry 0 is passed over, and a null entry means
    // there is no join to check.
    for (std::size_t p = 1; p < joins.size(); ++p) {
        if (!joins[p])
            continue;
        const std::int32_t panelRecs = survey.RecsetList().GetItem(int(p))->GetRecCount();
        // Last is inclusive: a panel of 5 records allows 0 to 4. Empty ranges are exempt from the
        // bounds.
        for (const TMUBCaseRange& r : joins[p]->Ranges())
            if (!r.Empty() && (r.First < 0 || r.Last >= panelRecs))
                Fail("a join range outside the panel");
    }
}

// A survey of the kit that reads every section, the media ones included.
using TDefinitionSurvey = TKitMediaSurvey;

} // namespace

void OpenAndReadSurvey(TMURSurvey& survey, const std::string& fileName)
{
    try {
        TQORMsgList messages(100, 100);
        try {
            survey.Open(fileName, messages);
        } catch (const EQORException& e) {
            // Refusing a file is a valid outcome, but only with a message text.
            if (e.RawMessage().empty())
                Fail("an error without a message");
            return;
        }
        ReadEveryColumn(survey);
        CheckPanelJoins(survey);
    } catch (const EQORException& e) {
        // Refused columns are already caught in ReadEveryColumn, so what arrives here comes from
        // another step, such as listing columns or fetching the joins.
        Fail("error escaped after the open: " + e.Message());
    } catch (const std::exception& e) {
        Fail(std::string("not a clear error: ") + e.what());
    }
}

void ReadWholeDefinition(const std::uint8_t* data, std::size_t size)
{
    try {
        std::string text = Win1250ToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
        TQORMsgList messages(0, 100);
        auto survey = TMUBSurvey::Create<TDefinitionSurvey>("/nowhere/fuzz.wsv");
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::move(text), &messages);
        try {
            // After a fatal message the survey keeps what was read so far, and the queries below
            // must cope with that partial state too.
            survey->ReadDefinition(*scanner);
        } catch (const EMsgList_FatalError&) {
            // A fatal message ends the reading: an answer, not a fault.
        }
        (void)survey->GetFullID();
        // Results are discarded, since found and not found are both fine; only an escaping
        // exception is a fault.
        if (const TMUZData* kit = survey->Data())
            for (const char* id : {"sex", "press.t1", "r1", "age", "nothing"})
                (void)kit->FindQuestion(id, false);
    } catch (const EQORException& e) {
        Fail("error escaped the definition reader: " + e.Message());
    } catch (const std::exception& e) {
        Fail(std::string("not a clear error: ") + e.what());
    }
}
