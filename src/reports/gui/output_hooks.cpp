/*
 * Connects the table output's clipboard and screen resolution hooks to Qt. Both hooks stay
 * installed after the calls return, so what they refer to must outlive those calls or be able to
 * vanish without harm.
 */
#include "reports/gui/output_hooks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

void TMURQtClipboard::SetText(const std::string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MURInstallQtClipboard()
{
    // Static, since SetMURClipboard gets only the address of the sink.
    static TMURQtClipboard sink;
    SetMURClipboard(&sink);
}

void MURInstallScreenPpi(QWidget* mainWindow)
{
    // The guarded pointer turns null when the window is destroyed, and the provider then answers
    // 96 by 96. The screen is looked up at each call, so moving the window to another screen
    // counts.
    QPointer<QWidget> window(mainWindow);
    SetMURScreenPpiProvider([window]() -> std::pair<double, double> {
        if (!window)
            return {96, 96};
        if (const QScreen* screen = window->screen())
            return {screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()};
        return {static_cast<double>(window->logicalDpiX()), static_cast<double>(window->logicalDpiY())};
    });
}
