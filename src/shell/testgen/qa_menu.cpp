#include "shell/testgen/qa_menu.h"

#include "framework/gui/app_mdi_form.h"
#include "shell/report/rep_window.h"
#include "shell/testgen/backward_check_dialog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

QMenu* MURAddQAMenu(TQORAppMDIForm& form, TMUROpenSurvey survey)
{
    auto* menu = new QMenu("QA", &form);
    menu->setObjectName("QAMenu");
    QAction* autoGen = menu->addAction("Auto generate...");
    autoGen->setObjectName("QAAutoGenMenu");
    QObject::connect(autoGen, &QAction::triggered, &form, [&form, survey] { MURQAAutoGenMenuClick(form, survey); });
    QAction* exportText = menu->addAction("Report export");
    exportText->setObjectName("QAReportExportMenu");
    QObject::connect(exportText, &QAction::triggered, &form, [&form] { MURQAReportExportMenuClick(form); });
    form.menuBar()->addMenu(menu);
    menu->menuAction()->setVisible(false);
    return menu;
}

void MURQAAutoGenMenuClick(TQORAppMDIForm& form, const TMUROpenSurvey& survey)
{
    TMURSurvey* open = survey ? survey() : nullptr;
    if (!open)
        return;
    auto dialog = CreateForm<TMURBackwardCheckDialog_Form>(&form, std::string(), *open);
    dialog->exec();
}

void MURQAReportExportMenuClick(TQORAppMDIForm& form)
{
    auto* window = qobject_cast<TMURRepWindow_Form*>(form.ActiveChild());
    if (!window)
        return;
    if (window->GetModified())
        window->Save();
    if (!window->GetModified())
        MURExportReportText(window->Report(),
                           std::filesystem::path(window->GetFileName()).replace_extension(".txt").string());
}
