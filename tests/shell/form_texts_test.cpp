// The texts of the program's dialogs and windows in both languages, on the demo survey: no two
// controls shown at once share an access key, no text shows a raw language marker or a word of
// the other language, and no label or button is narrower than the caption it shows.
#include "access_keys.h"
#include "main_form_fixture.h"
#include "modal_script.h"
#include "rep_window_fixture.h"
#include "win_wiz_fixture.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/press.h"
#include "deflang/code_lists.h"
#include "framework/gui/child_mdi.h"
#include "framework/gui/child_mdi_list.h"
#include "framework/gui/form.h"
#include "framework/gui/input_dialog.h"
#include "framework/gui/logo_form.h"
#include "framework/gui/master_detail.h"
#include "framework/prompt.h"
#include "panes/general/load_save.h"
#include "panes/general/user_defs_pane.h"
#include "panes/general/value_ranges.h"
#include "panes/grids/price_edit.h"
#include "panes/media/day_sel.h"
#include "panes/media/ind_dialogs.h"
#include "panes/media/media_panes.h"
#include "panes/object_dialogs.h"
#include "parameters/pane_registry.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"
#include "parameters/user_def.h"
#include "reports/gui/copy_dialog.h"
#include "reports/gui/copy_move_dialog.h"
#include "reports/gui/export_dialog.h"
#include "results/gui/opt_dialog_form.h"
#include "results/mpopt_fixture.h"
#include "results/selectors.h"
#include "shell/analysis/wiz_beg_dialog.h"
#include "shell/analysis/wiz_fin_dialog.h"
#include "shell/manager/survey_manager.h"
#include "shell/report/chart_dialog.h"
#include "shell/report/chart_pane.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"
#include "shell/report/sort_dialog.h"
#include "shell/testgen/backward_check_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A caption as shown: the single "&" before the access key dropped, "&&" shown as "&".
QString Shown(const QString& caption)
{
    // Both cases come from one step: the "&" is skipped and whatever follows it is added unseen.
    // "Hide &base" gives "Hide base", and "A && B" gives "A & B", because the second "&" is copied
    // and not tested again.
    QString shown;
    for (int i = 0; i < caption.size(); ++i) {
        // An "&" that ends the caption has nothing after it to mark, so it is kept as a plain
        // character.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// The widest line of the text in the font.
int TextWidth(const QFontMetrics& metrics, const QString& text)
{
    // An empty text splits into one empty line and measures 0, so the result is never below zero.
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// What the checks found, each fault as one line naming the window, the language and the control.
class TTextCheck {
public:
    // Checks the window as it stands now, with the page and the element it shows. For the same
    // `where` the "enu" call has to come before the "plk" call: the first records the captions and
    // the second is compared with them.
    void Window(const QString& where, const std::string& language, QWidget& window)
    {
        // Widths are read from the controls' geometry, so the events still waiting, layout among
        // them, are handled first.
        QApplication::processEvents();
        const QString place = QString::fromStdString(language) + " " + where;
        Keys.Window(place, window);
        Caption(place, language, where + " title", window.windowTitle());
        // The search goes down through all levels. Controls hidden by themselves or through a
        // parent, such as those on a tab page not in front, are passed over, which is why
        // WindowPages brings up the other pages one at a time.
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (widget->isHidden() || !widget->isVisibleTo(&window))
                continue;
            // The name leaves the language out, unlike `place`, so that a control's English and
            // Polish captions meet under the same key in English_.
            const QString name = where + " " + widget->objectName();
            if (!widget->toolTip().isEmpty())
                Caption(place, language, name + " hint", widget->toolTip());
            // The items are read from the combo box itself, with its list closed. They go through
            // the language checks but are not measured, as a drop-down's width is no guide to the
            // list's.
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                for (int i = 0; i < combo->count(); ++i)
                    Caption(place, language, name + " item " + QString::number(i),
                            combo->itemText(i));
            // A tree's header item has texts even when the header is not displayed, so the columns
            // count only when a user can see them.
            if (auto* tree = qobject_cast<QTreeWidget*>(widget); tree && !tree->isHeaderHidden())
                for (int i = 0; i < tree->columnCount(); ++i)
                    Caption(place, language, name + " column " + QString::number(i),
                            tree->headerItem()->text(i));
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                Caption(place, language, name, label->text());
                // Three kinds of label are not measured: a wrapped one breaks its lines to fit, a
                // rich text would be measured with its tags, and a picture has no caption to cut.
                if (!label->wordWrap() && !Qt::mightBeRichText(label->text()) &&
                    label->pixmap().isNull())
                    Width(place, *widget, label->contentsRect().width(), Shown(label->text()));
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                Caption(place, language, name, button->text());
                // These two draw an indicator beside the text, so the contents width says too
                // little about the room left for the caption. The size hint counts the indicator,
                // the gap and the text together, and is compared instead.
                if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
                    if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                        Faults.push_back(Line(place, *widget, "cut: " + Shown(button->text())));
                } else if (qobject_cast<QPushButton*>(widget)) {
                    // This branch comes after the check boxes and radio buttons, and a push button
                    // has no indicator, so the whole contents width is there for its caption.
                    Width(place, *widget, button->contentsRect().width(), Shown(button->text()));
                } else if (auto* tool = qobject_cast<QToolButton*>(widget);
                           tool && (tool->toolButtonStyle() == Qt::ToolButtonTextOnly ||
                                    tool->icon().isNull())) {
                    // A tool button that has an icon and is not set to text alone may show no
                    // caption at all, so its text is checked for language above but not for width.
                    Width(place, *widget, tool->contentsRect().width(), Shown(tool->text()));
                }
            } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
                Caption(place, language, name, box->title());
                Width(place, *widget, box->contentsRect().width(), Shown(box->title()));
            } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                // Tab captions are read for every tab, in front or not, so one visit to the window
                // covers them all. The bar inside a QTabWidget is found here too, being its child.
                for (int i = 0; i < tabs->count(); ++i)
                    Caption(place, language, name + " tab " + QString::number(i), tabs->tabText(i));
            }
        }
    }

    // The window, then again with each further page of each of its page controls shown.
    void WindowPages(const QString& where, const std::string& language, QWidget& window)
    {
        // With three pages and page 0 in front, this makes three checks: one named `where` alone,
        // then two ending in "page 1" and "page 2". The page's name is part of the key in
        // English_, so the same page has to be reached under the same name in both languages.
        Window(where, language, window);
        for (QTabWidget* pages : window.findChildren<QTabWidget*>()) {
            // Asked when the control's turn comes, after the earlier ones have been put back to
            // their first page. A page control that lies on a page not in front is therefore
            // passed over.
            if (!pages->isVisibleTo(&window))
                continue;
            const int shown = pages->currentIndex();
            for (int i = 0; i < pages->count(); ++i) {
                // The page in front was covered by the first call, and a disabled page is one the
                // user cannot open.
                if (i == shown || !pages->isTabEnabled(i))
                    continue;
                pages->setCurrentIndex(i);
                Window(where + " " + pages->objectName() + " page " + QString::number(i), language,
                       window);
            }
            // The first page is restored so that the next page control is checked with the window
            // as it opened, and the caller gets the window back unchanged.
            pages->setCurrentIndex(shown);
        }
    }

    // Gathers over all the windows given to one TTextCheck. The test compares its Shared list once
    // at the end, so one run reports every clash and does not stop at the first.
    TAccessKeyCheck Keys;
    std::vector<std::string> Faults;
    // Set for a window whose captions are written in one language for both.
    bool OneLanguage = false;

private:
    static std::string Line(const QString& place, const QWidget& widget, const QString& what)
    {
        return (place + " " + widget.objectName() + " (" + widget.metaObject()->className() +
                "): " + what)
            .toStdString();
    }

    void Width(const QString& place, const QWidget& widget, int width, const QString& shown)
    {
        // A caption exactly as wide as its room passes; one that needs 52 pixels in 40 is reported
        // as "cut to 40 of 52". The control's own font is used, since it may differ from the
        // window's, and a caption of several lines is judged by its widest.
        if (!shown.isEmpty() && width < TextWidth(widget.fontMetrics(), shown))
            Faults.push_back(Line(place, widget,
                                  QString("cut to %1 of %2: ")
                                          .arg(width)
                                          .arg(TextWidth(widget.fontMetrics(), shown)) +
                                      shown));
    }

    // A text with a raw marker, a Polish letter shown in English, or a Polish caption the same
    // as the English one of the same control.
    void Caption(const QString& place, const std::string& language, const QString& name,
                 const QString& text)
    {
        // Tested before OneLanguage is looked at, so a raw marker is a fault even in a window
        // written in one language. The return keeps such a text out of English_ and from being
        // reported a second time.
        if (text.contains("<PLK>", Qt::CaseInsensitive) ||
            text.contains("<ENU>", Qt::CaseInsensitive)) {
            Faults.push_back((place + " " + name + ": marker: " + text).toStdString());
            return;
        }
        // With one set of captions for both languages the two tests below would report them all:
        // Polish letters under "enu" and equal texts under "plk".
        if (OneLanguage)
            return;
        static const QString polish = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
        if (language == "enu") {
            for (const QChar c : text)
                if (polish.contains(c)) {
                    Faults.push_back(
                        (place + " " + name + ": Polish in English: " + text).toStdString());
                    // One fault for a caption is enough, however many Polish letters it has.
                    break;
                }
            // Recorded even when a fault was found, so that the Polish pass has something to
            // compare with.
            English_[name] = text;
            return;
        }
        // Nothing recorded under this name means that the control did not show in English, or
        // shows there under another name; the comparison is then left out.
        const auto english = English_.find(name);
        // Only letters count, and more than three are needed before equal texts are a fault. "OK"
        // has two and "1 - 10" has none, so both may be the same in the two languages, while
        // "Close" with five may not. Same_ is searched by the shown text, so "&Start" matches
        // "Start".
        int letters = 0;
        for (const QChar c : text)
            letters += c.isLetter();
        // A file's path is the user's, in no language.
        if (english != English_.end() && english->second == text && letters > 3 &&
            !Same_.contains(Shown(text)) && !text.contains('/'))
            Faults.push_back((place + " " + name + ": English in Polish: " + text).toStdString());
    }

    // English captions by control name, without the language. Kept for the whole life of the
    // check, as the two languages of a window are visited in separate calls.
    std::map<QString, QString> English_;
    // Captions the two languages write alike.
    const QStringList Same_{"Excel", "Internet", "XLSX", "Media-plan", "Start", "Status"};
};

// Holds what the cases share: the survey and folder of its base, one text check that gathers all
// faults, and a scripted prompt in place of the user. Its members are public because
// ShowParameterDialogs, a free function, and the lambdas of the cases reach them through a
// reference to the fixture.
class FormTexts : public TWinWizDemoTest {
public:
    using TWinWizDemoTest::Folder;
    using TWinWizDemoTest::Survey;

    void SetUp() override
    {
        TWinWizDemoTest::SetUp();
        // From here to TearDown the program's questions go to the scripted prompt, so none waits
        // for a person to answer.
        SavedPrompt_ = SetUserPrompt(&Prompt);
    }
    void TearDown() override
    {
        // Prompt is a member and goes with the fixture, so the former prompt is put back while
        // Prompt still lives, and before the base takes down the survey.
        SetUserPrompt(SavedPrompt_);
        TWinWizDemoTest::TearDown();
    }

    // A form shown, checked and freed.
    template <class F>
    void Check(const QString& where, const std::string& language, std::unique_ptr<F> form)
    {
        // The form must be shown before its texts are read, since layout gives the controls their
        // real widths. The events come first and the idle work second, so that whatever the form
        // puts off until it is idle is also done. The form is freed on return, as the pointer is
        // held by value.
        form->show();
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        Texts.WindowPages(where, language, *form);
        form->hide();
    }

    // A report window on the demo survey with one analysis of two tables, the first with a
    // chart; the body gets it and the analysis.
    void
    WithReportWindow(const std::function<void(TMURRepWindow_Form&, TMURRepElemAnalysis&)>& body)
    {
        // The reference to the analysis is taken before the report moves into the window. It stays
        // good, as the move hands over the pointer and leaves the object where it is, but it ends
        // with the window below.
        auto report = std::make_unique<TMURRep>(Survey.get());
        TMURRepElemAnalysis& analysis = AddTestAnalysis(*report, 1, 2, true);
        auto* window =
            CreateChildForm<TMURRepWindow_Form>(nullptr, std::string(), std::move(report));
        // A fixed size keeps the width checks from depending on the size the window would open
        // with.
        window->resize(900, 700);
        window->show();
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        body(*window, analysis);
        // This is reached even when an ASSERT in the body fails, since that returns from the
        // body's lambda alone. Nothing the body took from the window or the report may be used
        // after the delete.
        window->SetModified(false);
        delete window;
    }

    TTextCheck Texts;
    TQORScriptedPrompt Prompt;

protected:
    IQORUserPrompt* SavedPrompt_ = nullptr;
};

// The dialog of every parameter class the survey registers, in its simple form and, where it
// has one, its complex form; as the last step (OK) and as a wizard's step (Next and Back).
void ShowParameterDialogs(FormTexts& t, const QString& where, const std::string& language)
{
    const TMURParPaneRegList& registry = t.Survey->PaneRegList();
    int dialogs = 0;
    // Each class takes two rounds: i = 0 is class 0 as the last step, i = 1 is class 0 as a
    // wizard's step, i = 2 is class 1 as the last step, and so on.
    for (int i = 0; i < registry.Count() * 2; ++i) {
        const TMURParPaneReg& reg = *registry[i / 2];
        const bool finalStep = i % 2 == 0;
        std::unique_ptr<TMURRWObject> made = reg.ParClass->Create(t.Survey.get());
        // A registered class may make an object that is no TMURPar. The cast then gives null, the
        // round is skipped and `made` frees the object.
        auto* madePar = dynamic_cast<TMURPar*>(made.get());
        if (!madePar)
            continue;
        // Ownership is let go only once the cast has succeeded, and the list takes it over at
        // AddPar. Releasing earlier would leak the objects that are skipped.
        made.release();
        const QString name =
            where + " " + QString::fromStdString(reg.ParClass->Name) + (finalStep ? "" : " step");
        // A new list for each round, so no dialog sees the parameters of an earlier one. The list
        // owns the parameter, so `par` is good until the round ends.
        TMURParList list(t.Survey.get(), true);
        list.DataBasedOn = t.Survey->DataBasedOnList().Item(0);
        TMURPar* par = list.AddPar(std::unique_ptr<TMURPar>(madePar));
        list.NotifyParListChanged();
        bool checked = false;
        // Queued before the dialog is opened, because ExecuteObjectDialog returns only when the
        // dialog has closed; the timer fires inside the dialog's own event loop. Capturing the
        // locals by reference works for the same reason: the round is still waiting while the
        // lambda runs.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TMURParDialogForm*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no parameter dialog shows";
                return;
            }
            TQORIdleHub::Get().RunIdle();
            t.Texts.WindowPages(name, language, *dialog);
            // The visible button is the sign that the parameter has a complex form. After the
            // switch the whole dialog is checked again under a name of its own, as its controls
            // differ.
            if (dialog->SimpleComplexButton && dialog->SimpleComplexButton->isVisible()) {
                dialog->SwitchForm();
                TQORIdleHub::Get().RunIdle();
                t.Texts.WindowPages(name + " complex", language, *dialog);
            }
            checked = true;
            // A step cancelled would ask whether to build the report: it goes back instead.
            if (finalStep)
                dialog->reject();
            else
                dialog->findChild<QPushButton*>("Back_Button")->click();
        });
        ExecuteObjectDialog(*par, "", finalStep, finalStep, nullptr);
        // `checked` stays false when the dialog closed, or never opened, without the lambda
        // reaching its end, so a class that was not examined cannot pass unnoticed.
        EXPECT_TRUE(checked) << reg.ParClass->Name;
        dialogs += checked;
    }
    // Each parameter class counts twice, so 42 means 21 classes. Registering one more calls for 44
    // here; a lower count means that a dialog was left out.
    EXPECT_EQ(dialogs, 42);
}

// Every dialog and window of the program that a survey or a report window is enough for, each in
// English and in Polish.
TEST_F(FormTexts, EveryDialogShowsItsCaptionsWholeWithDistinctKeysInItsLanguage)
{
    TMUVCodeList allowed;
    // The codes 1 to 10 are what the dialog may choose from. The list, like `messages` and
    // `userDefs`, is a local of the test because the cases hold it by reference.
    allowed.Add(std::make_unique<TMUVCodeRange>(1, 10));
    TQORMsgList messages;
    TMUZPress* press = GetSurveyPress(Survey.get());
    ASSERT_NE(press, nullptr);
    TMUZPressInd* rr = nullptr;
    for (int i = 0; i < press->IndList()->Count(); ++i)
        if (auto* ind = dynamic_cast<TMUZPressInd*>(press->IndList()->Item(i));
            ind && ind->ID == "rr")
            rr = ind;
    // The "responses" case passes this list to its dialog, so the test stops here if the demo
    // survey has no "rr" or if it has no responses.
    ASSERT_TRUE(rr && rr->ResponseList);
    auto* gaz = dynamic_cast<TMUZPressTitle*>(
        press->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), "gaz"));
    ASSERT_NE(gaz, nullptr);
    TMURUserDefFileList userDefs{Survey.get()};
    using TShow = std::function<void(FormTexts&, const QString&, const std::string&)>;
    // To add a window, add a case: Name is both the trace text and the `where` of its captions,
    // and Show opens the window, checks it and frees it. Show runs once for each language, so it
    // must build its window anew and leave nothing behind.
    const struct {
        const char* Name;
        TShow Show;
        bool OneLanguage = false; // the captions are written in Polish for both languages
    } cases[] = {
        {"about",
         [](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TQORLogoBlueForm>(nullptr, false));
         }},
        {"input", [](FormTexts& t, const QString& w,
                     const std::string& l) { t.Check(w, l, CreateForm<TQORDialogInputForm>()); }},
        {"value range",
         [](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TMURWinSelRangeForm>(nullptr, nullptr, nullptr, false, true));
         }},
        {"value range of codes",
         [&allowed](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TMURWinSelRangeExForm>(nullptr, &allowed));
         }},
        {"responses",
         [rr](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TMURWinSelResponseForm>(nullptr, rr->ResponseList.get()));
         }},
        {"days",
         [](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TMURDaySelDialog>(nullptr, TQORDaySet(0x3F), TQORDaySet(0)));
         }},
        {"price",
         [gaz](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TMURPriceEditDialog>(nullptr, nullptr, gaz));
         }},
        {"error list",
         [&messages](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l,
                     CreateForm<TMURErrorListDialog_Form>(nullptr, messages,
                                                          TQORMsgKinds{&TMUBMsgKind_RepOutInfo}));
         }},
        {"definitions",
         [](FormTexts& t, const QString& w, const std::string& l) {
             // The two forms of the dialog get different names, so that the captions of one are
             // not compared with those of the other.
             for (const bool save : {false, true}) {
                 TMURParList list(t.Survey.get(), true);
                 auto* par = list.AddPar(std::make_unique<TMURParDefBase>(t.Survey.get()));
                 auto dialog = std::make_unique<TMURRWObjectLoadSaveDialog_Form>(
                     nullptr, save, 0, *par, t.Folder.File("defs.wqt"));
                 dialog->DialogCreate();
                 t.Check(w + (save ? " save" : " load"), l, std::move(dialog));
             }
         }},
        {"user definitions",
         [&userDefs](FormTexts& t, const QString& w, const std::string& l) {
             auto window = CreateForm<TMURWinUserDefsPane>(nullptr, userDefs);
             // This pane is shown as a window by itself, so it is given a size in which its
             // controls are laid out and measured.
             window->resize(300, 400);
             t.Check(w, l, std::move(window));
         }},
        {"parameters", ShowParameterDialogs},
        {"optimisation",
         [](FormTexts& t, const QString& w, const std::string& l) {
             RegisterResultElements();
             TMPOptTable table(t.Survey.get());
             table.Add({"gaz", "tyg"}, "reach", "max");
             table.Add({"tyg"}, "noi", "2 : 4");
             // A pane that does nothing will do, since the dialog is shown and hidden without
             // being accepted. It is a local of the case and outlives the form, which Check frees.
             struct : IMURMPOptTable {
                 int LayerSelection(const TMURPar&) const override { return -1; }
                 void RecalculateTablesUsing(TMURPar&) override {}
             } pane;
             t.Check(w, l,
                     CreateForm<TMURMPOptDialogForm>(nullptr, table.CriteriaList(),
                                                     table.CellList(), table.List, pane));
         }},
        {"copy",
         [](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TMURCopyDialogForm>(nullptr));
         }},
        {"backward check",
         [](FormTexts& t, const QString& w, const std::string& l) {
             t.Check(w, l, CreateForm<TMURBackwardCheckDialog_Form>(nullptr, "demo/", *t.Survey));
         },
         true},
        {"wizard start",
         [](FormTexts& t, const QString& w, const std::string& l) {
             auto d = std::make_unique<TMURWizBegDialog>(nullptr, *t.Survey);
             d->FormCreate();
             t.Check(w, l, std::move(d));
         }},
        {"wizard finish",
         [](FormTexts& t, const QString& w, const std::string& l) {
             auto d = std::make_unique<TMURWizFinDialog>(nullptr, true, nullptr, "Analysis 1",
                                                         "Radio media plan");
             // This dialog is made directly and not through CreateForm, so its FormCreate is
             // called by hand before it is shown.
             d->FormCreate();
             t.Check(w, l, std::move(d));
         }},
        {"report window",
         [](FormTexts& t, const QString& w, const std::string& l) {
             t.WithReportWindow([&](TMURRepWindow_Form& window, TMURRepElemAnalysis& analysis) {
                 // The analysis goes first, then each child followed by its own children. The
                 // first table is thus element 1 and the chart under it element 2, and the numbers
                 // are the same in both languages.
                 std::vector<TMURRepElem*> elems{&analysis};
                 for (int i = 0; i < analysis.ChildCount(); ++i) {
                     elems.push_back(analysis.GetChild(i));
                     for (int j = 0; j < analysis.GetChild(i)->ChildCount(); ++j)
                         elems.push_back(analysis.GetChild(i)->GetChild(j));
                 }
                 for (std::size_t i = 0; i < elems.size(); ++i) {
                     // The window shows a different pane for the selected element, so each
                     // selection is checked as a window of its own, after the events and idle work
                     // that fill the pane.
                     window.SelectElement(elems[i]);
                     QApplication::processEvents();
                     TQORIdleHub::Get().RunIdle();
                     t.Texts.Window(w + QString(" element %1").arg(i), l, window);
                 }
                 // The chart's settings, from its pane.
                 window.SelectElement(analysis.GetChild(0)->GetChild(0));
                 QApplication::processEvents();
                 auto* chartPane = window.findChild<TMURRepPaneChart_Frame*>();
                 ASSERT_NE(chartPane, nullptr);
                 {
                     // The script has to exist before the action is triggered, as the trigger does
                     // not return until the modal dialog is closed, which the script itself does.
                     // Done() then tells that the dialog really came up, and the block ends the
                     // script before the next dialogs open.
                     TModalScript settings({[&](QWidget* dialog) {
                         t.Texts.WindowPages(w + " chart settings", l, *dialog);
                         qobject_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                     }});
                     chartPane->ChartOptions_Action->trigger();
                     EXPECT_TRUE(settings.Done());
                 }
                 // The new chart's gallery (its templates page asks for a definitions file).
                 auto chartDialog =
                     CreateForm<TMURChartDialogForm>(&window, t.Survey.get(), "Chart 2");
                 chartDialog->show();
                 QApplication::processEvents();
                 t.Texts.Window(w + " new chart", l, *chartDialog);
                 chartDialog->hide();
                 chartDialog.reset();
                 auto* table = static_cast<TMURRepElemTable*>(analysis.GetChild(0));
                 t.Check(w + " sort", l, CreateForm<TMURSortDialog_Form>(&window, nullptr, *table));
                 t.Check(w + " export", l,
                         CreateForm<TMURExportDialogForm>(&window, std::vector<TMURRepElem*>{table},
                                                          elems, &window.Report()));
                 // The dialog learns of the open windows from this provider, here one window with
                 // a report. The former provider is put back right after the check, since the
                 // lambda refers to a window that is deleted soon after.
                 const TMURChildWindowProvider saved = SetMURChildWindowProvider([&] {
                     return std::vector<TMURChildWindowInfo>{
                         {&window, true, "/r/a.wrp", &window.Report()}};
                 });
                 t.Check(w + " copy or move", l,
                         CreateForm<TMURCopyMoveDialog_Form>(nullptr, &window));
                 SetMURChildWindowProvider(saved);
                 // The pivot tool box belongs to the table's pane, so the table must be the
                 // selected element before that pane is looked for.
                 window.SelectElement(table);
                 QApplication::processEvents();
                 auto* pane = window.findChild<TMURRepPaneTable_Frame*>();
                 ASSERT_NE(pane, nullptr);
                 pane->ToolBox_ToolButtonClick();
                 ASSERT_TRUE(pane->Toolbox);
                 t.Texts.Window(w + " pivot", l, *pane->Toolbox);
                 pane->ToolBox_ToolButtonClick();
                 QApplication::processEvents();
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set for every case, so that a window written in one language does not switch the
        // comparison off for the cases after it.
        Texts.OneLanguage = c.OneLanguage;
        // English goes first because the Polish captions are compared with the English ones
        // recorded in this same round.
        for (const char* language : {"enu", "plk"}) {
            // The program and the survey have a language manager each, and a dialog can show texts
            // of both. Both are set before the window is made and go back at the end of the round.
            ScopedLanguage shown(language);
            ScopedLanguage surveyShown(Survey->Environ().LangManager(), language);
            c.Show(*this, c.Name, language);
        }
    }
    // The wizard step's Back against a check box of the base parameter and a choice of the
    // statistics parameter's display page: all three captions are fixed as they stand.
    EXPECT_EQ(Texts.Keys.Shared,
              (std::vector<std::string>{
                  "enu parameters TMURParDefBase step: Hide &base when no missing data / &Back",
                  "enu parameters TMURParStats step Selected_PageControl page 2: Hide when &base = "
                  "0 / &Back"}));
    EXPECT_EQ(Texts.Faults, std::vector<std::string>{});
}

// The titles, stations and channels dialogs in the complex form at the size they open with: every
// tool of the Selected side stands on its tool bar, none is left to the bar's overflow menu,
// where a user would not look for the sub-total or the weekdays of dailies.
TEST_F(FormTexts, TheMediaDialogsShowEveryToolOfTheSelectedSide)
{
    const TMURParPaneRegList& registry = Survey->PaneRegList();
    for (const char* language : {"enu", "plk"}) {
        ScopedLanguage shown(language);
        ScopedLanguage surveyShown(Survey->Environ().LangManager(), language);
        int panes = 0;
        // One round for each class is enough here, as the tool bar is looked at in the last-step
        // dialog alone.
        for (int i = 0; i < registry.Count(); ++i) {
            const TMURParPaneReg& reg = *registry[i];
            std::unique_ptr<TMURRWObject> made = reg.ParClass->Create(Survey.get());
            auto* madePar = dynamic_cast<TMURPar*>(made.get());
            if (!madePar)
                continue;
            made.release();
            SCOPED_TRACE(std::string(language) + " " + reg.ParClass->Name);
            TMURParList list(Survey.get(), true);
            list.DataBasedOn = Survey->DataBasedOnList().Item(0);
            TMURPar* par = list.AddPar(std::unique_ptr<TMURPar>(madePar));
            list.NotifyParListChanged();
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<TMURParDialogForm*>(QApplication::activeModalWidget());
                if (!dialog) {
                    ADD_FAILURE() << "no parameter dialog shows";
                    return;
                }
                TQORIdleHub::Get().RunIdle();
                if (dynamic_cast<TMURParPaneMediaPane*>(dialog->Pane())) {
                    dialog->SwitchForm();
                    QApplication::processEvents();
                    TQORIdleHub::Get().RunIdle();
                    // The pane is asked for again after the switch and not kept from before, so
                    // the test looks at the one the dialog now holds.
                    auto* pane = dynamic_cast<TMURParPaneMediaPane*>(dialog->Pane());
                    if (!pane || !pane->IsComplexForm()) {
                        ADD_FAILURE() << "no complex form";
                    } else {
                        ++panes;
                        QToolBar* bar = pane->SubPar_ToolBar;
                        std::vector<std::string> overflow;
                        for (QAction* action : bar->actions()) {
                            // Separators are no tools, and an action that is itself hidden is not
                            // meant to be on the bar, so neither counts as missing.
                            if (action->isSeparator() || !action->isVisible())
                                continue;
                            // When a QToolBar runs out of room it hides the buttons that do not
                            // fit and offers them in its extension menu, while their actions still
                            // report themselves visible. So the button is examined and not the
                            // action: it must exist, be shown, and lie wholly within the bar.
                            QWidget* button = bar->widgetForAction(action);
                            if (!button || !button->isVisibleTo(bar) ||
                                !bar->rect().contains(button->geometry()))
                                overflow.push_back(action->objectName().toStdString() + " \"" +
                                                   action->text().toStdString() + "\"");
                        }
                        EXPECT_EQ(overflow, std::vector<std::string>{})
                            << "tool bar " << bar->width() << " wide, dialog " << dialog->width();
                    }
                }
                // Runs for every parameter dialog, with a media pane or without, and after a
                // failure too; the dialog is modal, and ExecuteObjectDialog below would not return
                // while it stays open.
                dialog->reject();
            });
            ExecuteObjectDialog(*par, "", true, true, nullptr);
        }
        // Counted afresh for each language. Without this the test would pass with no media dialog
        // examined at all.
        EXPECT_EQ(panes, 3);
    }
}

// A fixture of its own, because this test needs the whole main form running and not single
// dialogs; its text check and prompt are locals of the test.
class FormTextsMain : public TMainFormTest {};

// The main window with the survey open, each page of its survey manager, the list of its windows
// and a report window with each of its elements shown, in English and then in Polish, switched
// while they are open.
TEST_F(FormTextsMain, TheMainWindowAndItsManagerShowTheirCaptionsWholeWithDistinctKeys)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    // Declared after the prompt it installs, so it is destroyed first and the prompt is never in
    // use once gone.
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    TTextCheck texts;
    int pages = 0;
    const std::string file = (Root_ / "texts.wrp").string();
    Run(
        [&](TMURAppForm& main) {
            {
                // The report is built and saved inside a block, so this copy is gone before the
                // main window opens the file and loads a report of its own.
                TMURRep report(main.Survey());
                AddTestAnalysis(report, 1, 2, true);
                report.SaveToFile(file);
            }
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(file, abort);
            // A failed ASSERT leaves this lambda and not the test. The checks after Run are still
            // made, and the count of pages then fails as well.
            ASSERT_NE(window, nullptr);
            // The main window and the report window are the same objects in both rounds, so a
            // caption set once when they were made and not renewed on the switch shows up as
            // English in Polish.
            for (const char* language : {"enu", "plk"}) {
                // The survey's own texts follow its language, switched with the program's.
                main.SetLanguages(language, language);
                QApplication::processEvents();
                TQORIdleHub::Get().RunIdle();
                texts.Window("main window", language, main);
                auto* manager = dynamic_cast<TMURSurveyManagerForm*>(main.ProjectManager());
                ASSERT_NE(manager, nullptr);
                for (int page = 0; page < manager->Master->GetDetailCount(); ++page) {
                    // A page's controls are visible to the check only while it is the active one,
                    // so each is brought forward in turn and named by its number.
                    manager->Master->SetActiveIndex(page);
                    QApplication::processEvents();
                    texts.Window(QString("manager page %1").arg(page), language, *manager);
                    ++pages;
                }
                // Made new in each round and freed at its end, so this list is checked as it opens
                // in the language, not as it follows a switch.
                auto list = CreateForm<TQORChildMDIListForm>(&main, 0);
                list->show();
                QApplication::processEvents();
                texts.Window("window list", language, *list);
                list.reset();
                std::vector<TMURRepElem*> elems;
                // Takes every level below the root, each element before its children; the root
                // itself is not listed. It is a std::function and not a plain lambda because it
                // calls itself. The list is built again for each language and comes out in the
                // same order, so "report element 2" is the same element in both.
                std::function<void(TMURRepElem&)> walk = [&](TMURRepElem& elem) {
                    for (int i = 0; i < elem.ChildCount(); ++i) {
                        elems.push_back(elem.GetChild(i));
                        walk(*elem.GetChild(i));
                    }
                };
                walk(window->Report().Root());
                for (std::size_t i = 0; i < elems.size(); ++i) {
                    window->SelectElement(elems[i]);
                    QApplication::processEvents();
                    TQORIdleHub::Get().RunIdle();
                    texts.Window(QString("report element %1").arg(i), language, *window);
                }
            }
            // The language is set back to English before the main window closes, so that Polish
            // does not remain for whatever runs next.
            main.SetLanguages("enu", "enu");
        },
        true);
    // The count runs over both languages: a manager of three pages gives 6 and passes, one of two
    // pages gives 4 and fails.
    EXPECT_GT(pages, 4);
    // No clash is accepted here, unlike in the dialogs' test, which lists two that are known.
    EXPECT_EQ(texts.Keys.Shared, std::vector<std::string>{});
    EXPECT_EQ(texts.Faults, std::vector<std::string>{});
}

} // namespace
