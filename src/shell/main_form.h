#pragma once
// The application's main window.
#include "framework/gui/app_mdi_form.h"

class TMURAppForm : public TQORAppMDIForm {
    Q_OBJECT
public:
    TMURAppForm();

    // The window tab bar starts hidden.
    bool ShowChildListToolbarByDefault() const override { return false; }
};
