// Fuzz target: a definitions file (parameter definitions or chart templates), loaded into a
// file of a survey, saved, loaded again and saved again: a file that loads saves stably.
#include "datakit/survey.h"
#include "datakit/survey_info.h"
#include "fuzz/fuzz_support.h"
#include "parameters/rw_object_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        auto survey = TMUBSurvey::Create<TMUBSurvey>("seeds.wsv");
        auto info = std::make_unique<TMUBInfo>();
        info->ID = "small";
        info->Namespace = "seeds";
        survey->SetInfo(std::move(info));
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        TMURRWObjectFile file(survey.get(), MURRWObjectFileKind_Parameters);
        try {
            TQORMemoryStream stream(bytes);
            file.LoadFromStream(stream);
        } catch (const EQORException&) {
            return 0; // refused: a wrong signature or version
        }
        const std::string saved = file.SaveToBytes();
        TMURRWObjectFile again(survey.get(), MURRWObjectFileKind_Parameters);
        TQORMemoryStream stream(saved);
        again.LoadFromStream(stream);
        if (again.Elems().Count() != file.Elems().Count())
            Fail("the saved file holds " + std::to_string(again.Elems().Count()) +
                 " definitions, the loaded one " + std::to_string(file.Elems().Count()));
        if (again.SaveToBytes() != saved)
            Fail("the file does not save stably");
    } catch (const EQORException& e) {
        Fail("error escaped: " + e.Message());
    } catch (const std::exception& e) {
        Fail(std::string("not a clear error: ") + e.what());
    }
    return 0;
}
