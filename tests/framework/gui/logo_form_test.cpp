/*
 * Tests the logo form in its two roles, chosen by the last argument of CreateForm: false gives the
 * about box, true the splash that closes itself. The fixture starts TInfoApp before each test, and
 * the form's labels are compared with the texts it supplies. Where a form frees itself on closing,
 * the test first releases it from its smart pointer and registers a plain pointer with
 * SetOwnerRef, which the form sets to null.
 */
#include "framework/gui/logo_form.h"

#include "framework/app.h"
#include "framework/shell.h"
#include "support/lang_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TInfoApp : public TQORApp {
public:
    void HandleException(const std::exception&) override {}
    void Run() override {}
    std::string GetInfo(TQORAppInfoKind kind) const override
    {
        switch (kind) {
        case QORInfo_SystemName: return "Kit";
        case QORInfo_ProductName: return "Analyzer";
        case QORInfo_FullVersion: return "2.13a";
        case QORInfo_ReleaseDate: return "2026-12-14";
        case QORInfo_CompanyName: return "Maker";
        // Both languages share one string, each after its tag: "enu" must show "Rights" and
        // LangPLK "Prawa".
        case QORInfo_LegalNotice: return "<PLK>Prawa<ENU>Rights";
        case QORInfo_CompanyHost: return "www.example.com";
        case QORInfo_SupportMail: return "support@example.com";
        default: return "";
        }
    }
};

class LogoFormTest : public ::testing::Test {
protected:
    void SetUp() override { RunApplication(AppClassOf<TInfoApp>()); }
    void TearDown() override { FreeApp(); }
};

QString LabelText(QWidget* form, const char* name)
{
    auto* label = form->findChild<QLabel*>(name);
    // A label that is not found gives a text that matches no expected value, so the comparison
    // fails instead of a null pointer being used.
    return label ? label->text() : "<missing>";
}

void Click(QWidget* w)
{
    const QPointF pos(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The release names the left button as its cause but lists no button as held, since by then it
    // is up. Both events go through sendEvent, so their handlers have finished when Click returns.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST_F(LogoFormTest, AboutBoxShowsTheProductInformation)
{
    ScopedLanguage language("enu");
    auto form = CreateForm<TQORLogoBlueForm>(nullptr, false);
    const struct {
        const char* Label;
        const char* Text;
    } cases[] = {
        {"SystemNameLabel", "Kit"},
        {"CompanyNameLabel", "Maker"},
        {"ProductNameLabel", "Analyzer"},
        {"ProductVersionAndDateLabel", "Version 2.13a released 2026-12-14"},
        {"LegalNoticeLabel", "Rights"},
        {"MailtoLabel", "support@example.com"},
        {"HTTPLabel", "www.example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelText(form.get(), c.Label), c.Text) << c.Label;
    // The form is never shown here, so isVisible() would be false for every child; isHidden()
    // tells whether the button itself was hidden.
    EXPECT_FALSE(form->findChild<QPushButton*>("FinishButton")->isHidden());
    EXPECT_EQ(form->findChild<QPushButton*>("FinishButton")->text(), "E&xit");

    GetLangManager().SetLanguage(LangPLK);
    form->LanguageChanged();
    EXPECT_EQ(LabelText(form.get(), "ProductVersionAndDateLabel"), "Wersja 2.13a wydana 2026-12-14");
    EXPECT_EQ(LabelText(form.get(), "LegalNoticeLabel"), "Prawa");
    form.release()->deleteLater(); // closing would free it
}

TEST_F(LogoFormTest, StandsInTheMiddleOfTheScreenNotOfItsOwner)
{
    QWidget owner;
    // The owner's middle is near (109, 84), so a form centred on its owner would miss the middle
    // of an ordinary screen.
    owner.setGeometry(10, 10, 200, 150);
    owner.show();
    TQORLogoForm* form = CreateForm<TQORLogoBlueForm>(&owner, false).release();
    // Closing must not free the form, because the test deletes it itself below.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    QApplication::processEvents();
    const QRect screen = owner.screen()->geometry();
    EXPECT_EQ(form->frameGeometry().center(), screen.center());
    delete form;
}

TEST_F(LogoFormTest, LinksOpenThroughTheShellAndCloseTheBox)
{
    const struct {
        const char* Label;
        const char* Target;
    } cases[] = {
        {"MailtoLabel", "mailto:support@example.com"},
        {"HTTPLabel", "http://www.example.com"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> opened;
        // The opener holds a reference to this pass's list, so the saved one has to be put back
        // before the pass ends.
        TQORShellOpener saved = SetShellOpener([&](const std::string& t, bool) {
            opened.push_back(t);
            return true;
        });
        TQORLogoForm* field = CreateForm<TQORLogoBlueForm>(nullptr, false).release();
        // The form keeps the address of this variable and writes null to it, so the variable must
        // outlive the form.
        field->SetOwnerRef(&field);
        field->show();
        Click(field->findChild<QLabel*>(c.Label));
        // No event loop is running to carry out the deferred deletion, so it is forced here; until
        // then the field would still point to the form.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(opened, std::vector<std::string>{c.Target});
        EXPECT_EQ(field, nullptr) << "closing frees the box and clears the owner's field";
        SetShellOpener(saved);
    }
}

TEST_F(LogoFormTest, SplashClosesItselfAfterTwoSecondsAndClearsTheOwnersField)
{
    // The form counts from its creation, so the test's clock starts before it.
    QElapsedTimer clock;
    clock.start();
    TQORLogoForm* splash = CreateForm<TQORLogoBlueForm>(nullptr, true).release();
    splash->SetOwnerRef(&splash);
    EXPECT_TRUE(splash->findChild<QPushButton*>("FinishButton")->isHidden());
    splash->show();
    // QPointer turns null by itself when the form is destroyed, so the closing time is measured
    // without relying on SetOwnerRef, which is checked separately at the end.
    QPointer<TQORLogoForm> watch(splash);
    qint64 closedAt = -1;
    // A splash that never closes ends the loop at 3500 ms with closedAt still -1, which fails the
    // check for at least 2000.
    while (clock.elapsed() < 3500 && closedAt < 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not carry out deferred deletions when called outside a running event
        // loop, so they are sent separately.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!watch)
            closedAt = clock.elapsed();
    }
    EXPECT_GE(closedAt, 2000);
    EXPECT_LE(closedAt, 3000); // ticks every 200 ms; slack for a loaded machine
    EXPECT_EQ(splash, nullptr);

    // The about box never closes by itself.
    auto about = CreateForm<TQORLogoBlueForm>(nullptr, false);
    // A tick delivered by hand must leave the about box alone, as must the 300 ms wait below,
    // which is longer than one 200 ms tick.
    about->TimerTick();
    about->show();
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(about->isVisible());
    about->setAttribute(Qt::WA_DeleteOnClose, false);
}

} // namespace
