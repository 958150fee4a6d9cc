#include "framework/gui/esc_abort.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QWidget>

TQOREscAbortCheck::TQOREscAbortCheck()
    : HeldModal_(qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                              : nullptr)
{
}

bool TQOREscAbortCheck::AbortRequested()
{
    EscSeen_ = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    app->installEventFilter(this);
    ++Depth_;
    // Both hold for the processing, however it ends.
    const auto restore = qScopeGuard([&] {
        --Depth_;
        app->removeEventFilter(this);
    });
    // Events posted meanwhile (a key typed, a click) are delivered now and stopped here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return EscSeen_;
}

bool TQOREscAbortCheck::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Text typed through an input method comes as its commit, not as key presses.
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close:
    // A file dropped from another program would open under the work that checks.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // The active modal dialog keeps its input when it was opened after the check was made
        // (a question asked meanwhile).
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != HeldModal_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == modal || modal->isAncestorOf(widget)))
                return false;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            EscSeen_ = true;
        return true;
    }
    default:
        return false;
    }
}
