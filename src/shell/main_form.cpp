#include "shell/main_form.h"

#include "framework/app.h"
#include "framework/gui/app_gui.h"
#include "framework/gui/logo_form.h"
#include "framework/lang.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string AppInfo(TQORAppInfoKind kind)
{
    const TQORApp* app = GetApp();
    return app ? Tr(app->GetInfo(kind)) : std::string();
}
} // namespace

TMURAppForm::TMURAppForm() : TQORFormForm(static_cast<QWidget&>(*this))
{
    setObjectName("TMURAppForm");
    resize(1024, 700);
    HelpMenu_ = menuBar()->addMenu(QString());
    HelpMenu_->setObjectName("HelpMenu");
    HelpAboutAction_ = new QAction(this);
    HelpAboutAction_->setObjectName("HelpAboutAction");
    HelpMenu_->addAction(HelpAboutAction_);
    connect(HelpAboutAction_, &QAction::triggered, this, &TMURAppForm::ShowAbout);
}

TMURAppForm::~TMURAppForm() { delete LogoForm_; }

void TMURAppForm::SetTexts()
{
    TQORFormForm::SetTexts();
    // The product name on one line, then the full version.
    QString name = Q(AppInfo(QORInfo_ProductName)).replace("\r\n", " ");
    setWindowTitle(name + " " + Q(AppInfo(QORInfo_FullVersion)));
    HelpMenu_->setTitle(Q(Tr("<PLK>Pomo&c<ENU>&Help")));
    HelpMenu_->setToolTip(Q(Tr("<PLK>Jeżeli masz problemy z programem lub chcesz się dowiedzieć czegoś więcej...<ENU>If you have problems with this program or you would like to know a bit more...")));
    HelpAboutAction_->setText(Q(Tr("<PLK>&O programie...<ENU>&About...")));
    HelpAboutAction_->setStatusTip(Q(Tr("<PLK>Garść informacji o tym fantastycznym programie<ENU>Some information about this fantastic program")));
}

void TMURAppForm::FirstIdle()
{
    TQORFormForm::FirstIdle();
    if (auto* app = dynamic_cast<TQORAppGUI*>(GetApp()))
        app->CheckVersion();
}

void TMURAppForm::ShowAbout()
{
    auto form = CreateForm<TQORLogoBlueForm>(this, false);
    LogoForm_ = form.release(); // freed when it closes (or with this form)
    LogoForm_->SetOwnerRef(&LogoForm_);
    LogoForm_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    LogoForm_->exec();
    delete LogoForm_; // already freed and cleared when the box was closed
}
