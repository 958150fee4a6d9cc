#pragma once
// The analysis application: its product information, its forms and its document type.
#include "framework/gui/app_gui.h"

class TMURApp : public TQORAppGUI {
public:
    std::string GetInfo(TQORAppInfoKind kind) const override;
    void CreateForms() override;
    // ".wsv", the survey files.
    TDynStringArr GetFileExtensions() const override;
};
