// Fuzz target: a report file read against the small demo survey; every table is asked for the
// texts of its visible cells; a report that reads saves, reads back and saves the same bytes.
#include "fuzz/fuzz_support.h"
#include "fuzz/report_support.h"
#include "reports/rep_elems.h"
#include "reports/rep_file.h"
#include "reports/rep_table.h"

#include <functional>
#include <memory>

namespace {

// Every visible cell's text of every table under the element.
void AskTables(const TMURRepElem& elem)
{
    if (auto* table = dynamic_cast<const TMURRepElemTable*>(&elem)) {
        const int cols = table->GetVisibleColCount(), rows = table->GetVisibleRowCount();
        std::size_t length = 0;
        for (int col = 0; col < cols; ++col)
            for (int row = 0; row < rows; ++row)
                length += table->GetCellText(col, row).size();
        (void)length;
    }
    for (int i = 0; i < elem.ChildCount(); ++i)
        AskTables(*elem.GetChild(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMURSurvey& survey = FuzzReportSurvey();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::string saved;
        {
            TMURRep report(&survey);
            auto messages = MURCreateReportMsgList();
            try {
                report.LoadFromStream(bytes, *messages);
            } catch (const EQORException&) {
                return 0; // refused with a clear error: a wrong head or a fatal damage
            }
            AskTables(report.Root());
            saved = SaveReportText(report);
        }
        TMURRep again(&survey);
        auto messages = MURCreateReportMsgList();
        try {
            again.LoadFromStream(saved, *messages);
        } catch (const EQORException& e) {
            Fail("the saved report does not read: " + e.Message());
        }
        AskTables(again.Root());
        if (SaveReportText(again) != saved)
            Fail("the report does not save stably");
    } catch (const EQORException& e) {
        Fail("error escaped: " + e.Message());
    } catch (const std::exception& e) {
        Fail(std::string("not a clear error: ") + e.what());
    }
    return 0;
}
