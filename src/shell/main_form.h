#pragma once
// The application's main window.
#include "framework/gui/form.h"

#include <QMainWindow>

class QAction;
class QMenu;
class TQORLogoForm;

class TMURAppForm : public QMainWindow, public TQORFormForm {
    Q_OBJECT
public:
    TMURAppForm();
    ~TMURAppForm() override;

    void SetTexts() override;
    // The version check of the application.
    void FirstIdle() override;
    // Shows the about box modally and frees it.
    void ShowAbout();

private:
    QMenu* HelpMenu_;
    QAction* HelpAboutAction_;
    TQORLogoForm* LogoForm_ = nullptr;
};
