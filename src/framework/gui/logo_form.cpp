/*
 * Shows a frameless window that closes on a click or key press, either as a splash that also
 * closes itself or as an about box that waits for the user. The base form handles the timer, the
 * position and the closing; the derived form lays out the labels and fills them in SetTexts, which
 * its constructor does not call. Clickable labels keep their mouse events from the form, open a
 * mail or web address and then close the form.
 */
#include "framework/gui/logo_form.h"

#include "framework/app.h"
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/shell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TQORLogoForm::TQORLogoForm(QWidget* owner, bool autoClose)
    : QDialog(owner), TQORFormForm(static_cast<QWidget&>(*this)), AutoClose_(autoClose)
{
    setObjectName("TQORLogoForm");
    // Closing frees the form, so it has to be created with new, and a plain pointer to it is stale
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(480, 360);
    // The 2000 ms count from here, not from the first showing.
    Started_.start();
    Timer_ = new QTimer(this);
    Timer_->setObjectName("Timer");
    Timer_->setInterval(200);
    connect(Timer_, &QTimer::timeout, this, &TQORLogoForm::TimerTick);
    if (AutoClose_)
        Timer_->start();
}

TQORLogoForm::~TQORLogoForm()
{
    // Cleared only while it still points here, so a variable that by now refers to another form
    // keeps its value.
    if (OwnerRef_ && *OwnerRef_ == this)
        *OwnerRef_ = nullptr;
}

void TQORLogoForm::TimerTick()
{
    // The test is strict and the ticks come about 200 ms apart: a tick at exactly 2000 ms leaves
    // the splash open, and the next one at about 2200 ms closes it.
    if (AutoClose_ && Started_.elapsed() > 2000)
        close();
}

void TQORLogoForm::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    close();
}

void TQORLogoForm::keyPressEvent(QKeyEvent* e)
{
    // The event does not go on to QDialog, so Enter and Escape have no special meaning here and
    // close the form like other keys.
    e->accept();
    close();
}

void TQORLogoForm::showEvent(QShowEvent* e)
{
    // In the middle of the screen its owner is on, not over the owner as a dialog would be.
    const QWidget* owner = parentWidget();
    if (QScreen* screen = owner ? owner->screen() : this->screen()) {
        // On a 1920 by 1080 screen at (0, 0) the 480 by 360 form gets its top left corner at (720,
        // 360). The whole screen counts, including the room of a task bar.
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(screen->geometry().center());
        move(placed.topLeft());
    }
    // Called after the move, since QDialog places a dialog over its parent only when it has not
    // been moved yet.
    QDialog::showEvent(e);
}

void TQORClickLabel::mousePressEvent(QMouseEvent* e)
{
    // Taken here, so that the press does not reach the form, which closes on a click.
    e->accept();
}

void TQORClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A click counts on release and only inside the label, so the user can still cancel by
    // dragging off it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    e->accept();
}

namespace {

// Names the label, lets it wrap and adds it to the layout. A ready label passed in is used in
// place of a new one and returned as the same pointer.
QLabel* AddLabel(QWidget* parent, QLayout* layout, const char* name, QLabel* label = nullptr)
{
    if (!label)
        label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

QFrame* AddSeparator(QWidget* parent, QLayout* layout, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    return line;
}

// The stored text goes through Tr, so it may hold one variant per language; without an application
// the result is empty.
std::string Info(TQORAppInfoKind kind)
{
    const TQORApp* app = GetApp();
    return app ? Tr(app->GetInfo(kind)) : std::string();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TQORLogoBlueForm::TQORLogoBlueForm(QWidget* owner, bool autoClose) : TQORLogoForm(owner, autoClose)
{
    setObjectName("TQORLogoBlueForm");
    auto* outer = new QVBoxLayout(this);

    auto* top = new QWidget(this);
    top->setObjectName("TopPanel");
    auto* topLayout = new QVBoxLayout(top);
    SystemNameLabel_ = AddLabel(top, topLayout, "SystemNameLabel");
    CompanyNameLabel_ = AddLabel(top, topLayout, "CompanyNameLabel");
    outer->addWidget(top);

    auto* middle = new QWidget(this);
    middle->setObjectName("MiddlePanel");
    auto* midLayout = new QVBoxLayout(middle);
    auto* image = new QLabel(middle);
    image->setObjectName("QORImage");
    midLayout->addWidget(image);
    ProductNameLabel_ = AddLabel(middle, midLayout, "ProductNameLabel");
    QFont big = ProductNameLabel_->font();
    // Scaled from the label's own font: 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    ProductNameLabel_->setFont(big);
    ProductVersionAndDateLabel_ = AddLabel(middle, midLayout, "ProductVersionAndDateLabel");
    AddSeparator(middle, midLayout, "TopShape");
    AllRightsReservedLabel_ = AddLabel(middle, midLayout, "AllRightsReservedLabel");
    LegalNoticeLabel_ = AddLabel(middle, midLayout, "LegalNoticeLabel");
    AddSeparator(middle, midLayout, "BottomShape");
    // The cast back is valid because AddLabel returns the very label it was given.
    MailtoLabel_ = static_cast<TQORClickLabel*>(
        AddLabel(middle, midLayout, "MailtoLabel", new TQORClickLabel(middle)));
    HTTPLabel_ = static_cast<TQORClickLabel*>(
        AddLabel(middle, midLayout, "HTTPLabel", new TQORClickLabel(middle)));
    for (QLabel* link : {static_cast<QLabel*>(MailtoLabel_), static_cast<QLabel*>(HTTPLabel_)}) {
        link->setCursor(Qt::PointingHandCursor);
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
    }
    outer->addWidget(middle, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName("BottomPanel");
    auto* bottomLayout = new QHBoxLayout(bottom);
    CopyWarningLabel_ = AddLabel(bottom, bottomLayout, "CopyWarningLabel");
    FinishButton_ = new QPushButton(bottom);
    FinishButton_->setObjectName("FinishButton");
    bottomLayout->addWidget(FinishButton_);
    outer->addWidget(bottom);

    connect(FinishButton_, &QPushButton::clicked, this, &QWidget::close);
    // The address is read from the label at the moment of the click, so it is the one SetTexts put
    // there last.
    connect(MailtoLabel_, &TQORClickLabel::clicked, this,
            [this] { OpenAndClose("mailto:" + MailtoLabel_->text().toStdString()); });
    connect(HTTPLabel_, &TQORClickLabel::clicked, this,
            [this] { OpenAndClose("http://" + HTTPLabel_->text().toStdString()); });
}

void TQORLogoBlueForm::SetTexts()
{
    TQORLogoForm::SetTexts();
    FinishButton_->setText(Q(Tr("<PLK>Wyj&dź<ENU>E&xit")));
    // The splash needs no button, as it closes by itself.
    FinishButton_->setVisible(!AutoClose());
    CompanyNameLabel_->setText(Q(Info(QORInfo_CompanyName)));
    SystemNameLabel_->setText(Q(Info(QORInfo_SystemName)));
    ProductNameLabel_->setText(Q(Info(QORInfo_ProductName)));
    ProductVersionAndDateLabel_->setText(
        Q(FillPlaceholders(Tr("<PLK>Wersja %s wydana %s<ENU>Version %s released %s"),
                           {Info(QORInfo_FullVersion), Info(QORInfo_ReleaseDate)})));
    AllRightsReservedLabel_->setText(Q(Tr("<PLK>Wszelkie prawa zastrzeżone.<ENU>All rights reserved.")));
    LegalNoticeLabel_->setText(Q(Info(QORInfo_LegalNotice)));
    CopyWarningLabel_->setText(Q(Tr("<PLK>Program chroniony prawem autorskim.<ENU>This program is protected by copyright law.")));
    MailtoLabel_->setText(Q(Info(QORInfo_SupportMail)));
    HTTPLabel_->setText(Q(Info(QORInfo_CompanyHost)));
}

void TQORLogoBlueForm::OpenAndClose(const std::string& target)
{
    if (target.back() != ':' && target.back() != '/')
        ShellOpen(target);
    close();
}
