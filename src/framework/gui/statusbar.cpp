/*
 * Lays out and fills a status bar of three panels: progress at the left, status text in the
 * middle, a logo at the right. Texts are stored in full and fitted into their labels again
 * whenever a text or the width changes, so a shortened text grows back when there is room.
 * ShowText adds a colour and a hold time that keeps weak messages from replacing a held one too
 * soon.
 */
#include "framework/gui/statusbar.h"

#include "framework/delphi.h"
#include "framework/files.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int ProgressBorder = 1;
constexpr int StatusBorder = 2;
constexpr int LogoMargin = 4;

// One source shared by all panes; while it is empty, Ticks falls back to the steady clock.
TQORStatusbarPane::TTickSource& TickSource()
{
    static TQORStatusbarPane::TTickSource source;
    return source;
}

QFrame* MakePanel(QWidget* parent, const char* name, QFrame::Shadow shadow, int border)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(border);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // Ignoring the width hint keeps a long text from widening the panel; FitText shortens the text
    // instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The text on one line: CR LF pairs and lone line breaks become blanks, runs of blanks one.
QString OneLine(QString text)
{
    text.replace("\r\n", " ");
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    // One pass only halves a run, so it repeats: four blanks become two, then one.
    while (text.contains("  "))
        text.replace("  ", " ");
    return text;
}

} // namespace

TQORStatusbarPane::TQORStatusbarPane(QWidget* parent) : TQORPaneForm(parent)
{
    setObjectName("QORStatusbarPane");
    setMinimumWidth(200);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    MainPanel_ = MakePanel(this, "MainPanel", QFrame::Raised, 1);
    // The main panel gets no layout of its own; ResizePanels places the three panels inside it by
    // hand.
    outer->addWidget(MainPanel_);

    ProgressPanel_ = MakePanel(MainPanel_, "ProgressPanel", QFrame::Sunken, ProgressBorder);
    auto* progressLayout = new QGridLayout(ProgressPanel_);
    progressLayout->setContentsMargins(ProgressBorder, ProgressBorder, ProgressBorder, ProgressBorder);
    ProgressLabel_ = MakeLabel(ProgressPanel_, "ProgressLabel");
    ProgressBar_ = new QProgressBar(ProgressPanel_);
    ProgressBar_->setObjectName("ProgressBar");
    ProgressBar_->setTextVisible(false);
    ProgressBar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ProgressBar_->hide();
    progressLayout->addWidget(ProgressLabel_, 0, 0);
    // The bar shares the label's grid cell and lies above it, so it covers the progress text while
    // visible.
    progressLayout->addWidget(ProgressBar_, 0, 0);

    StatusPanel_ = MakePanel(MainPanel_, "StatusPanel", QFrame::Sunken, StatusBorder);
    auto* statusLayout = new QHBoxLayout(StatusPanel_);
    statusLayout->setContentsMargins(StatusBorder, 0, StatusBorder, 0);
    StatusLabel_ = MakeLabel(StatusPanel_, "StatusLabel");
    statusLayout->addWidget(StatusLabel_);

    LogoPanel_ = new QFrame(MainPanel_);
    LogoPanel_->setObjectName("LogoPanel");
    LogoImage_ = new QLabel(LogoPanel_);
    LogoImage_->setObjectName("LogoImage");
}

void TQORStatusbarPane::SetTickSource(TTickSource source) { TickSource() = std::move(source); }

std::int64_t TQORStatusbarPane::Ticks()
{
    if (TickSource())
        return TickSource()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TQORStatusbarPane::ShowText(const QString& text, const QColor& colour, bool held, bool weak)
{
    // A held text starts a new hold and an ordinary one ends it; both show at once. A weak text
    // arriving during a hold is dropped, not queued. With a hold begun at tick 1000, one at 1000 +
    // HoldMs is still dropped and one a tick later is shown.
    if (held || !weak) {
        HoldSet_ = held;
        HoldTime_ = held ? Ticks() : 0;
    } else {
        if (HoldSet_ && Ticks() - HoldTime_ <= HoldMs)
            return;
        HoldSet_ = false;
        HoldTime_ = 0;
    }
    QPalette palette = StatusLabel_->palette();
    palette.setColor(QPalette::WindowText, colour);
    // Set before SetStatusText, which returns early for an unchanged text, so a new colour applies
    // even then.
    StatusLabel_->setPalette(palette);
    SetStatusText(text);
}

void TQORStatusbarPane::AdjustHeight() { setFixedHeight(QFontMetrics(font()).height() + 11); }

void TQORStatusbarPane::AdjustLayout()
{
    // The height and the logo panel's width must be settled before UpdateLayout, because
    // ResizePanels reads both.
    AdjustHeight();
    LogoImage_->adjustSize();
    LogoPanel_->setFixedWidth(LogoImage_->width() + 2 * LogoMargin);
    UpdateLayout();
}

void TQORStatusbarPane::SetProgressText(const QString& text)
{
    if (text == ProgressText_)
        return;
    ProgressText_ = text;
    FitProgressText();
    // Paints at once instead of waiting for the event loop, so progress shows during long work.
    repaint();
}

int TQORStatusbarPane::GetProgressMax() const { return ProgressBar_->maximum(); }
void TQORStatusbarPane::SetProgressMax(int value) { ProgressBar_->setMaximum(value); }
int TQORStatusbarPane::GetProgressMin() const { return ProgressBar_->minimum(); }
void TQORStatusbarPane::SetProgressMin(int value) { ProgressBar_->setMinimum(value); }
int TQORStatusbarPane::GetProgressPosition() const { return ProgressBar_->value(); }

void TQORStatusbarPane::SetProgressPosition(int value)
{
    ProgressBar_->setValue(value);
    repaint();
}

// Asks for the bar's own hidden flag, since isVisible would also be false while the pane itself is
// not on screen.
bool TQORStatusbarPane::GetProgressVisible() const { return !ProgressBar_->isHidden(); }

void TQORStatusbarPane::SetProgressVisible(bool visible)
{
    if (visible == GetProgressVisible())
        return;
    // Starts from the minimum so that the previous run's position does not show.
    if (visible)
        ProgressBar_->setValue(ProgressBar_->minimum());
    ProgressBar_->setVisible(visible);
}

void TQORStatusbarPane::SetStatusText(const QString& text)
{
    const QString line = OneLine(text);
    if (line == StatusText_)
        return;
    StatusText_ = line;
    FitStatusText();
    repaint();
}

void TQORStatusbarPane::UpdateLayout()
{
    // The panels come first because both fits measure against the new panel widths.
    ResizePanels();
    FitProgressText();
    FitStatusText();
}

void TQORStatusbarPane::FitProgressText() { FitText(ProgressLabel_, ProgressPanel_, ProgressBorder, ProgressText_, PathFlag_); }

void TQORStatusbarPane::FitStatusText() { FitText(StatusLabel_, StatusPanel_, StatusBorder, StatusText_, false); }

void TQORStatusbarPane::ResizePanels()
{
    // QRect's right() is the last column inside, hence the + 1. In a pane 800 wide with an area
    // from 1 to 798 and a logo panel of 58, progress takes 200 from 1, status 540 from 201 and the
    // logo starts at 741.
    const QRect area = MainPanel_->contentsRect();
    const int progress = static_cast<int>(Round(width() * 0.25));
    const int logo = LogoPanel_->width();
    ProgressPanel_->setGeometry(area.left(), area.top(), progress, area.height());
    LogoPanel_->setGeometry(area.right() + 1 - logo, area.top(), logo, area.height());
    const int statusLeft = area.left() + progress;
    StatusPanel_->setGeometry(statusLeft, area.top(), std::max(0, area.right() + 1 - logo - statusLeft), area.height());
    LogoImage_->move(LogoMargin, (area.height() - LogoImage_->height()) / 2);
}

void TQORStatusbarPane::FitText(QLabel* label, QFrame* panel, int border, const QString& text, bool asPath)
{
    const QFontMetrics metrics(label->font());
    // A panel 200 wide with border 1 leaves 196, and a text must be narrower than that, so 195 is
    // the widest that fits.
    const int available = panel->width() - 2 * border - 2;
    auto fits = [&](const QString& shown) { return metrics.horizontalAdvance(shown) < available; };
    if (fits(text)) {
        label->setText(text);
        label->setToolTip(QString());
        return;
    }
    // The tooltip carries the full text only while the label shows a shortened one.
    label->setToolTip(text);
    const std::string path = text.toStdString();
    QString shown = text;
    // Each step shortens the original text again, not the last result, and takes one character
    // fewer. It stops at one character even if that is still too wide. A path is cut by
    // ShortenPath, other text at its end with "..." added.
    for (int n = static_cast<int>(text.size()); n > 1 && !fits(shown);) {
        --n;
        shown = asPath ? QString::fromStdString(ShortenPath(path, n)) : text.left(n) + "...";
    }
    label->setText(shown);
}

void TQORStatusbarPane::showEvent(QShowEvent* event)
{
    TQORPaneForm::showEvent(event);
    // Measures the font and logo on each show; a plain resize only places the panels and fits the
    // texts again.
    AdjustLayout();
}

void TQORStatusbarPane::resizeEvent(QResizeEvent* event)
{
    TQORPaneForm::resizeEvent(event);
    UpdateLayout();
}
