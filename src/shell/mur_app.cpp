#include "shell/mur_app.h"

#include "shell/main_form.h"

std::string GetProductAboutText(TQORAppInfoKind kind)
{
    switch (kind) {
    case QORInfo_SystemName: return "QOR Data Kit";
    case QORInfo_FullVersion: return "0.1.0a";
    case QORInfo_ReleaseDate: return "2026-12-14";
    case QORInfo_Version: return "0.1";
    case QORInfo_CompanyName: return "QOR Software";
    case QORInfo_LegalNotice: return "Copyright (c) 2026 QOR Software";
    case QORInfo_Credits: return "<PLK>Podziękowania dla wszystkich testerów.<ENU>Thanks to all testers.";
    case QORInfo_CompanyHost: return "www.example.com";
    case QORInfo_SystemPage: return "<PLK>www.example.com/pl/datakit<ENU>www.example.com/en/datakit";
    case QORInfo_SupportMail: return "support@example.com";
    default: return {};
    }
}

std::string TMURApp::GetInfo(TQORAppInfoKind kind) const
{
    switch (kind) {
    case QORInfo_ProductName: return "QOR Data Analyzer";
    case QORInfo_ProductPage: return "<PLK>www.example.com/pl/analyzer<ENU>www.example.com/en/analyzer";
    default: return GetProductAboutText(kind);
    }
}

void TMURApp::CreateForms()
{
    TQORAppGUI::CreateForms();
    AddForm(CreateForm<TMURAppForm>());
}

TDynStringArr TMURApp::GetFileExtensions() const { return {".wsv"}; }
