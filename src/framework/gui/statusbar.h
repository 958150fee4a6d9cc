#pragma once
// The main window's status bar: a progress panel (text and bar) on the left quarter, the
// status text in the middle and the logo on the right. Texts and the progress position are
// painted at once, since long work on the main thread does not return to the event loop.
#include "framework/gui/pane.h"

#include <QColor>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;

class TQORStatusbarPane : public TQORPaneForm {
    Q_OBJECT
public:
    explicit TQORStatusbarPane(QWidget* parent = nullptr);

    // A held text stays at least this long against weak texts.
    static constexpr std::int64_t HoldMs = 5000;
    // The monotonic clock in milliseconds that the hold time is measured on; tests replace it
    // (nullptr restores the steady clock).
    using TTickSource = std::function<std::int64_t()>;
    static void SetTickSource(TTickSource source);
    static std::int64_t Ticks();

    // Shows a status text in the colour. A held text (progress messages) is not replaced by a
    // weak one (the idle "ready" text) for 5000 ms; any other text replaces it at once.
    void ShowText(const QString& text, const QColor& colour, bool held, bool weak);

    virtual void AdjustHeight();
    virtual void AdjustLayout();
    virtual QString GetProgressText() const { return ProgressText_; }
    virtual void SetProgressText(const QString& text);
    virtual int GetProgressMax() const;
    virtual void SetProgressMax(int value);
    virtual int GetProgressMin() const;
    virtual void SetProgressMin(int value);
    virtual int GetProgressPosition() const;
    virtual void SetProgressPosition(int value);
    virtual bool GetProgressVisible() const;
    virtual void SetProgressVisible(bool visible);
    virtual QString GetStatusText() const { return StatusText_; }
    // Line breaks become blanks and runs of blanks one blank.
    virtual void SetStatusText(const QString& text);
    virtual void UpdateLayout();
    virtual void FitProgressText();
    virtual void ResizePanels();
    virtual void FitStatusText();

    // When set, a progress text that does not fit is shortened as a path instead of cut.
    bool PathFlag() const { return PathFlag_; }
    void SetPathFlag(bool on) { PathFlag_ = on; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the text in the label, cut (or shortened as a path) until it fits the panel; the
    // full text becomes the tooltip when it does not fit.
    void FitText(QLabel* label, QFrame* panel, int border, const QString& text, bool asPath);

    QFrame* MainPanel_;
    QFrame* ProgressPanel_;
    QLabel* ProgressLabel_;
    QProgressBar* ProgressBar_;
    QFrame* StatusPanel_;
    QLabel* StatusLabel_;
    QFrame* LogoPanel_;
    QLabel* LogoImage_;

    bool PathFlag_ = false;
    QString StatusText_;
    QString ProgressText_;
    bool HoldSet_ = false;
    std::int64_t HoldTime_ = 0;
};
