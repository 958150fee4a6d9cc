/*
 * Tells the GUI framework what the analyzer is: its product texts, its main form and its file
 * extension, which the preferences' extensions page also reads.
 */
#include "shell/mur_app.h"

#include "datakit/media/quarter_hours.h"
#include "shell/app_icon.h"
#include "shell/main_form.h"

#include <QApplication>

std::string TMURApp::GetInfo(TQORAppInfoKind kind) const
{
    switch (kind) {
    case QORInfo_ProductName: return "QOR Data Analyzer";
    case QORInfo_ProductPage: return "<PLK>www.example.com/pl/analyzer<ENU>www.example.com/en/analyzer";
    default: return GetKitAboutText(kind); // the data kit answers the rest
    }
}

void TMURApp::CreateForms()
{
    TQORAppGUI::CreateForms();
    // Windows that have no icon of their own show this one.
    QApplication::setWindowIcon(MURAppIcon());
    AddForm(CreateForm<TMURAppForm>());
}

TDynStringArr TMURApp::GetFileExtensions() const { return {".wsv"}; }
