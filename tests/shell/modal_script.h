#pragma once
// Answers the modal dialogs of a test as they show: each new modal dialog is handed to the
// next step of the script, which closes it (or leaves it open, for a question that keeps it).
// A dialog beyond the script, or one still open five seconds after its step (a step that
// failed), fails the test and is closed with Cancel, so that a test never hangs.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using TModalStep = std::function<void(QWidget* dialog)>;

class TModalScript {
public:
    explicit TModalScript(std::vector<TModalStep> steps) : Steps_(std::move(steps))
    {
        QObject::connect(&Timer_, &QTimer::timeout, [this] { Poll(); });
        Timer_.start(5);
    }
    TModalScript(const TModalScript&) = delete;
    TModalScript& operator=(const TModalScript&) = delete;

    // Whether every step was taken.
    bool Done() const { return Next_ == Steps_.size(); }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal == Last_) {
            if (Since_.elapsed() > 5000) {
                ADD_FAILURE() << "a dialog stays open after its step: " << modal->objectName().toStdString();
                Close(modal);
            }
            return;
        }
        Last_ = modal;
        Since_.start();
        if (Next_ < Steps_.size()) {
            Steps_[Next_++](modal);
            return;
        }
        ADD_FAILURE() << "a dialog beyond the script: " << modal->objectName().toStdString();
        Close(modal);
    }
    static void Close(QWidget* modal)
    {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->QDialog::done(QDialog::Rejected);
    }

    std::vector<TModalStep> Steps_;
    std::size_t Next_ = 0;
    QPointer<QWidget> Last_;
    QElapsedTimer Since_;
    QTimer Timer_;
};
