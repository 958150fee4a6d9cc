/*
 * Runs two menu commands, one opening the generator dialog and one saving and exporting the active
 * report.
 */
#include "shell/testgen/qa_menu.h"

#include "framework/gui/app_mdi_form.h"
#include "shell/report/rep_window.h"
#include "shell/testgen/backward_check_dialog.h"

#include <filesystem>

void MURQAAutoGenMenuClick(TQORAppMDIForm& form, TMURSurvey* survey)
{
    if (!survey)
        return;
    auto dialog = CreateForm<TMURBackwardCheckDialog_Form>(&form, std::string(), *survey);
    dialog->exec();
}

void MURQAReportExportMenuClick(TQORAppMDIForm& form)
{
    auto* window = qobject_cast<TMURRepWindow_Form*>(form.ActiveChild());
    if (!window)
        return;
    // Open edits must be committed first, so that the modified test sees them.
    window->CommitPendingEdits();
    if (window->GetModified())
        window->Save();
    // Still modified means the save did not happen, so nothing is exported.
    if (!window->GetModified())
        MURExportReportText(window->Report(),
                           std::filesystem::path(window->GetFileName()).replace_extension(".txt").string());
}
