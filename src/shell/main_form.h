#pragma once
// The application's main window.
#include "framework/gui/app_gui_form.h"

class TMURAppForm : public TQORAppGUIForm {
    Q_OBJECT
public:
    TMURAppForm();
};
