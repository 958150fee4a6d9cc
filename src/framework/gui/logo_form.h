#pragma once
// The logo form: the splash that closes itself about 2000 ms after it was created, and the
// about box that shows the product information until the user closes it.
#include "framework/gui/form.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>

class QPushButton;
class QTimer;

class TQORLogoForm : public QDialog, public TQORFormForm {
    Q_OBJECT
public:
    // The splash closes itself (autoClose); the about box does not. Closing frees the form.
    TQORLogoForm(QWidget* owner, bool autoClose);
    ~TQORLogoForm() override;

    bool AutoClose() const { return AutoClose_; }
    // The owner's variable that refers to this form; cleared when the form is freed.
    void SetOwnerRef(TQORLogoForm** ref) { OwnerRef_ = ref; }
    // Closes the splash once more than 2000 ms have passed since creation.
    void TimerTick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool AutoClose_;
    TQORLogoForm** OwnerRef_ = nullptr;
    QElapsedTimer Started_;
    QTimer* Timer_;
};

// A label that reports clicks.
class TQORClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The designed about and splash layout with the product information.
class TQORLogoBlueForm : public TQORLogoForm {
    Q_OBJECT
public:
    TQORLogoBlueForm(QWidget* owner, bool autoClose);
    void SetTexts() override;

private:
    void OpenAndClose(const std::string& target);

    QLabel* SystemNameLabel_;
    QLabel* CompanyNameLabel_;
    QLabel* ProductNameLabel_;
    QLabel* ProductVersionAndDateLabel_;
    QLabel* AllRightsReservedLabel_;
    QLabel* LegalNoticeLabel_;
    TQORClickLabel* MailtoLabel_;
    TQORClickLabel* HTTPLabel_;
    QLabel* CopyWarningLabel_;
    QPushButton* FinishButton_;
};
