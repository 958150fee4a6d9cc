/*
 * Checks the behaviour that forms share: clearing captions left from design, setting texts and
 * padding menus on creation and on a language change, and the idle step that ends creation and
 * calls FirstIdle. TTestForm counts its SetTexts and FirstIdle calls, so a test can tell a missing
 * call from a repeated one. Idle steps are either run by hand through the hub's RunIdle or left to
 * a real event loop. The hub is shared by all forms, so its run count is compared only as a
 * difference.
 */
#include "framework/gui/form.h"

#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ClearDesignCaptions, ClearsOnlyTextsLeftFromBuildingTheForm)
{
    QWidget form;
    // The title matches the class name and not the object name, so it shows that the class alone
    // is enough for clearing.
    auto* box = new QGroupBox("GroupBox1", &form);
    box->setObjectName("OptionsBox");
    const struct {
        const char* Name;
        const char* Text;
        bool Cleared;
    } labels[] = {
        {"NameLabel", "Name:", false},
        {"Label3", "Label3", true},             // begins with the class
        {"ListLabel", "ListLabel", true},       // ends with the class
        {"Caption", "Caption", true},           // equals the name
        {"Caption2", "Caption2\r\n", true},     // the name and a line end
        {"Note", "Some Label\r\n", true},       // the class and a line end
        {"Hint", "Labels are fine", true},      // begins with the class, too
        {"Title", "Result", false},
    };
    // Filled in the order of labels, so index i names the same case in both; the group box owns
    // the labels.
    std::vector<QLabel*> made;
    for (const auto& l : labels) {
        auto* label = new QLabel(l.Text, box); // nested: reached recursively
        label->setObjectName(l.Name);
        made.push_back(label);
    }
    // The two buttons have no object name, so only the class name can match: "PushButton1" goes
    // and "OK" stays.
    auto* button = new QPushButton("PushButton1", &form);
    auto* okButton = new QPushButton("OK", &form);
    // Only the first line is a design caption. It is emptied but its line break stays, leaving
    // "\nsecond line".
    auto* memo = new QPlainTextEdit("PlainTextEdit1\nsecond line", &form);

    ClearDesignCaptions(&form);

    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(labels[i].Name);
        EXPECT_EQ(made[i]->text(), labels[i].Cleared ? QString() : QString(labels[i].Text));
    }
    EXPECT_EQ(box->title(), QString());
    EXPECT_EQ(button->text(), QString());
    EXPECT_EQ(okButton->text(), "OK");
    EXPECT_EQ(memo->toPlainText(), "\nsecond line");
}

// A form whose texts depend on the language, with a main menu and a popup menu.
class TTestForm : public QWidget, public TQORFormForm {
public:
    // QWidget is the first base, so it is already constructed when its reference is passed to
    // TQORFormForm.
    TTestForm() : TQORFormForm(static_cast<QWidget&>(*this))
    {
        Bar = new QMenuBar(this);
        File = Bar->addMenu("&File");
        Open = File->addAction("Open");
        Separator = File->addSeparator();
        Recent = File->addMenu("Recent");
        // The three trailing blanks check that padding replaces blanks instead of adding to them:
        // the result has ten, not thirteen.
        First = Recent->addAction("first.wsv   ");
        // Belongs to the form but hangs on no menu bar, so padding has to find it as a child of
        // the form.
        Popup = new QMenu(this);
        Copy = Popup->addAction("Copy");
        Caption = new QLabel("Label1", this);
    }
    // Sets only Caption and Open again. Open thereby loses its ten blanks each time, so padding
    // has to follow this call, while Recent, First and Copy keep their already padded texts.
    void SetTexts() override
    {
        TQORFormForm::SetTexts();
        ++SetTextsCalls;
        Caption->setText(QString::fromStdString(Tr("<PLK>Wynik<ENU>Result")));
        Open->setText(QString::fromStdString(Tr("<PLK>&Otwórz<ENU>&Open")));
    }
    void FirstIdle() override { ++FirstIdleCalls; }

    QMenuBar* Bar;
    QMenu* File;
    QMenu* Recent;
    QMenu* Popup;
    QAction* Open;
    QAction* Separator;
    QAction* First;
    QAction* Copy;
    QLabel* Caption;
    int SetTextsCalls = 0;
    int FirstIdleCalls = 0;
};

const QString Ten(10, ' ');

TEST(FormForm, CreationAndLanguageSwitchSetTextsAndPadDropDownsByTenBlanks)
{
    ScopedLanguage language("enu");
    auto form = CreateForm<TTestForm>();
    // A call from the base constructor could not reach this override, so the one call happens
    // after the form is fully built.
    EXPECT_EQ(form->SetTextsCalls, 1);
    EXPECT_EQ(form->Caption->text(), "Result");
    EXPECT_EQ(form->Open->text(), "&Open" + Ten);

    GetLangManager().SetLanguage(LangPLK);
    form->LanguageChanged();
    // The second call meets texts that are already padded, which would show any growth. With the
    // call made on creation, SetTexts has then run three times.
    form->LanguageChanged();
    EXPECT_EQ(form->SetTextsCalls, 3);
    EXPECT_EQ(form->Caption->text(), "Wynik");
    EXPECT_EQ(form->Open->text(), "&Otwórz" + Ten);
    // Items not set again keep exactly ten blanks, however often they are padded.
    EXPECT_EQ(form->Recent->menuAction()->text(), "Recent" + Ten);
    EXPECT_EQ(form->First->text(), "first.wsv" + Ten);
    EXPECT_EQ(form->Copy->text(), "Copy" + Ten);
    // Top-level captions and separators stay as they are.
    EXPECT_EQ(form->File->menuAction()->text(), "&File");
    EXPECT_TRUE(form->Separator->text().isEmpty());
}

// A menu bar too narrow for its menus lists the ones that do not fit in a menu of its own;
// padding the form's menus must not pad their captions through that menu.
TEST(FormForm, TopLevelCaptionsStayUnpaddedAfterTheMenuBarWasNarrow)
{
    ScopedLanguage language("enu");
    auto form = CreateForm<TTestForm>();
    std::vector<std::pair<QMenu*, std::string>> menus{{form->File, "&File"}};
    // Together with File this makes five menus, far more than a bar 60 pixels wide can show.
    for (const char* title : {"&Report", "&Analysis", "&Edit", "&Window"})
        menus.emplace_back(form->Bar->addMenu(title), title);
    form->show();
    form->Bar->resize(60, 30);
    // The bar lays itself out while events are processed. Without this step between the two
    // resizes it might never pass through the narrow state.
    QApplication::processEvents();
    form->Bar->resize(800, 30);
    QApplication::processEvents();
    form->LanguageChanged();
    for (const auto& [menu, title] : menus)
        EXPECT_EQ(menu->menuAction()->text().toStdString(), title);
    EXPECT_EQ(form->Open->text(), "&Open" + Ten);
}

TEST(FormForm, FirstIdleRunsOncePerFormAfterItWasShown)
{
    auto a = CreateForm<TTestForm>();
    EXPECT_TRUE(a->IsCreating());
    // This step ends the creating state even though the form is hidden, but FirstIdle has to wait
    // until the form is shown.
    TQORIdleHub::Get().RunIdle();
    EXPECT_FALSE(a->IsCreating());
    EXPECT_EQ(a->FirstIdleCalls, 0); // not shown yet
    a->show();
    TQORIdleHub::Get().RunIdle();
    auto b = CreateForm<TTestForm>();
    b->show();
    TQORIdleHub::Get().RunIdle();
    // A repeated step, and another after a is hidden, must leave both counts at 1.
    TQORIdleHub::Get().RunIdle();
    a->hide();
    TQORIdleHub::Get().RunIdle();
    EXPECT_EQ(a->FirstIdleCalls, 1);
    EXPECT_EQ(b->FirstIdleCalls, 1);
}

TEST(FormForm, TheEventLoopRunsIdleStepsWithoutSpinning)
{
    auto form = CreateForm<TTestForm>();
    form->show();
    const long before = TQORIdleHub::Get().RunCount();
    QEventLoop loop;
    // Ends the loop after 300 ms, long enough for idle steps to run and for a busy loop to push
    // the count far beyond 50.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(form->FirstIdleCalls, 1);
    const long runs = TQORIdleHub::Get().RunCount() - before;
    EXPECT_GE(runs, 1);
    EXPECT_LT(runs, 50); // once per burst of events, not a busy loop
}

TEST(FormForm, FirstIdleRunsWhileAnotherFormIsModal)
{
    QDialog modal;
    std::unique_ptr<TTestForm> form;
    // Stays at -1 if the inner timer never ran, which keeps that failure apart from a FirstIdle
    // count of 0.
    int seen = -1;
    // A zero timer fires only once modal.exec() runs its loop, so the form is created and shown
    // while the dialog is already modal.
    QTimer::singleShot(0, [&] {
        form = CreateForm<TTestForm>();
        form->show();
        QTimer::singleShot(200, [&] {
            seen = form->FirstIdleCalls;
            modal.accept();
        });
    });
    QTimer::singleShot(5000, &modal, &QDialog::reject); // never hang
    modal.exec();
    EXPECT_EQ(seen, 1);
}

TEST(MenuHelpers, ItemsSeparatorsAndTags)
{
    QMenu menu;
    QAction target("Target");
    int triggered = 0, clicked = 0;
    QObject::connect(&target, &QAction::triggered, [&] { ++triggered; });
    // The action itself goes into the menu, not a copy, so the same pointer comes back.
    EXPECT_EQ(AddActionMenuItem(&menu, &target), &target);
    QAction* separator = AddMenuSeparator(&menu);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_TRUE(separator->text().isEmpty()); // a styled menu would draw a separator's text
    // Unlike AddActionMenuItem, this makes an item of its own that carries 7 as its data.
    // Triggering it once both triggers the target and calls the callback, so each counter ends at
    // 1.
    QAction* item = CreateMenuItem(&menu, "Item", 7, &target, [&] { ++clicked; });
    EXPECT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(item->data().toInt(), 7);
    item->trigger();
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(clicked, 1);
}

} // namespace
