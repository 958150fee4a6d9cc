#pragma once
// Answers the modal dialogs of a test as they show: each new modal dialog is handed to the
// next step of the script, which closes it (or leaves it open, for a question that keeps it).
// A dialog beyond the script fails the test and is closed with Cancel.
#include <QApplication>
#include <QDialog>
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
        if (!modal || modal == Last_)
            return;
        Last_ = modal;
        if (Next_ < Steps_.size()) {
            Steps_[Next_++](modal);
            return;
        }
        ADD_FAILURE() << "a dialog beyond the script: " << modal->objectName().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
    }

    std::vector<TModalStep> Steps_;
    std::size_t Next_ = 0;
    QPointer<QWidget> Last_;
    QTimer Timer_;
};
