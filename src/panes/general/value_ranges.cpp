/*
 * Checks a typed text of numbers and ranges, turns it into a code list, and runs the modal dialog
 * built on that check. ParseRangeText serves the dialog twice: a change of the text runs it
 * without storing, to switch OK on or off, and OK runs it again with storing. ExecuteSelRange then
 * moves the stored list out to its caller. The two rule flags are fixed at construction and reach
 * the parser, the sample and the hint labels alike, so the user is told the same rules that are
 * enforced.
 */
#include "panes/general/value_ranges.h"

#include "deflang/code_lists.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/kernel.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// Integers only takes precedence over open ends. With "," as decimal and ";" as list separator the
// three tails are ": 1; 3 : 5", ": 1; 3,5 : 5" and ": : 1; 3,5; 5 : 7; 9 :", the last showing a
// colon with one end left out.
std::string GetRangeNotationExample(bool intOnly, bool openEndsAllowed, const TFormatSettings& settings)
{
    const std::string list(1, settings.ListSeparator);
    std::string tail;
    if (intOnly)
        tail = Format(": %d%s %d %s %d", {1, list, 3, ":", 5}, settings);
    else if (!openEndsAllowed)
        tail = Format(": %g%s %g %s %g", {1.0, list, 3.5, ":", 5.0}, settings);
    else
        tail = Format(": %s %g%s %g%s %g %s %g%s %g %s",
                      {":", 1.0, list, 3.5, list, 5.0, ":", 7.0, list, 9.0, ":"}, settings);
    return Tr("<PLK>Przykład zapisu<ENU>Notation example") + tail;
}

// Works in stages: the separators are converted, the text is read, the rules are checked, and the
// list is handed over last. Each refusal returns before result is touched, so a failed call keeps
// the list stored by an earlier one.
bool ParseRangeText(const std::string& text, bool store, std::unique_ptr<TMUVCodeList>& result,
                    bool intOnly, bool openEndsAllowed, const TFormatSettings& settings)
{
    // The code-list reader reads "." and ",": the user's separators are turned into those
    // first, the decimal separator before the list separator.
    std::string converted = text;
    // With "," as decimal and ";" as list separator, "1,5; 3" becomes "1.5; 3" here and "1.5, 3"
    // in the next loop. In the opposite order the new list commas would be taken for decimal ones
    // and the text would end as "1.5. 3".
    for (char& c : converted)
        if (c == settings.DecimalSeparator)
            c = '.';
    for (char& c : converted)
        if (c == settings.ListSeparator)
            c = ',';

    auto list = std::make_unique<TMUVCodeList>();
    // Faults come back in two ways, as exceptions and as entries in this list, so both have to be
    // looked at before the text counts as read.
    TQORMsgList messages;
    // A blank text is the empty list: it stands for both open ends.
    if (!Trim(converted).empty()) {
        // A half-typed text is normal input here, because the dialog parses after each change. A
        // raised fault therefore becomes a plain refusal and does not leave the function.
        try {
            auto scanner = TQORScanner::CreateFromText<TMUVScanner>(converted, &messages);
            scanner->NextToken();
            ReadCodeList(*list, *scanner, nullptr);
        } catch (const std::exception&) {
            return false;
        }
    }
    // An open end is held in the list as the extreme code CodeMin or CodeMax, so comparing the
    // smallest and largest code finds it wherever it stands in the text.
    if (!openEndsAllowed && (CodeListMin(*list) == CodeMin || CodeListMax(*list) == CodeMax))
        return false;
    if (intOnly && !CodeListIsInt(*list))
        return false;
    // The reader reports some faults (a range whose first end exceeds the second) without
    // raising.
    if (messages.CountOfKinds({&TQORMsgKind_Error}) > 0)
        return false;
    if (store) {
        // Normalising comes after the checks and only for a list that is kept; a mere check drops
        // its list on return.
        NormalizeCodeList(*list);
        result = std::move(list);
    }
    return true;
}

// ---- the dialog ----------------------------------------------------------------------------

TMURWinSelRangeForm::TMURWinSelRangeForm(QWidget* owner, const TMUVCodeList* availableCodes,
                                         const TMUVCodeList* initial, bool intOnly, bool openEndsAllowed)
    : TQORDialogForm(owner), IntOnly_(intOnly), OpenEndsAllowed_(openEndsAllowed && !intOnly)
{
    setObjectName("MURWinSelRangeForm");
    const TFormatSettings& settings = GetLangManager().FormatSettings();
    if (initial)
        InitialText_ = CodeListToString(*initial, settings);

    auto* mainLayout = new QVBoxLayout(MainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    NumValsPanel = new QFrame(MainPanel);
    NumValsPanel->setObjectName("NumValsPanel");
    NumValsPanel->setAutoFillBackground(true);
    NumValsPanel->setBackgroundRole(QPalette::Base);
    mainLayout->addWidget(NumValsPanel, 1);

    auto* layout = new QVBoxLayout(NumValsPanel);
    // The two helpers append to the layout as they create, so the order of the calls below is the
    // order on screen from top to bottom.
    auto label = [this, layout](const char* name) {
        auto* l = new QLabel(NumValsPanel);
        l->setObjectName(name);
        l->setWordWrap(true);
        layout->addWidget(l);
        return l;
    };
    auto edit = [this, layout](const char* name) {
        auto* e = new QLineEdit(NumValsPanel);
        e->setObjectName(name);
        layout->addWidget(e);
        return e;
    };
    AvailableNumValsLabel = label("AvailableNumValsLabel");
    AvailableNumValsEdit = edit("AvailableNumValsEdit");
    AvailableNumValsEdit->setReadOnly(true);
    AvailableNumValsLabel->setBuddy(AvailableNumValsEdit);
    NumValsSampleLabel = label("NumValsSampleLabel");
    MinMaxAllowedLabel = label("MinMaxAllowedLabel");
    IntOnlyLabel = label("IntOnlyLabel");
    SelectedNumValsLabel = label("SelectedNumValsLabel");
    SelectedNumValsEdit = edit("SelectedNumValsEdit");
    // The buddy makes the "&" mnemonic of the label's text move the focus to the edit.
    SelectedNumValsLabel->setBuddy(SelectedNumValsEdit);
    layout->addStretch(1);

    if (availableCodes)
        AvailableNumValsEdit->setText(Q(CodeListToString(*availableCodes, settings)));
    // The text is set before textChanged is connected, so the signal does not reach the handler;
    // the explicit call at the end of the constructor gives OK its first state. During
    // construction that call reaches this class's own Validate, even if a derived class overrides
    // it.
    SelectedNumValsEdit->setText(Q(InitialText_));
    SetHelpKeyword("RangeSel");
    resize(420, 260);

    connect(SelectedNumValsEdit, &QLineEdit::textChanged, this, [this] { UpdateAcceptAction(); });
    UpdateAcceptAction();
}

// Defined here because the header only declares TMUVCodeList, and destroying Result_ needs the
// complete type.
TMURWinSelRangeForm::~TMURWinSelRangeForm() = default;

void TMURWinSelRangeForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Wybór zakresu wartości numerycznych<ENU>Select numeric values range")));
    AvailableNumValsLabel->setText(
        Q(Tr("<PLK>Kody odpowiedzi (z definicji)<ENU>Response codes (from the definition)")));
    SelectedNumValsLabel->setText(Q(Tr("<PLK>Wy&brane kody<ENU>&Selected codes")));
    MinMaxAllowedLabel->setText(
        Q(Tr(OpenEndsAllowed_ ? "<PLK>Wpisz min lub max do określenia przedziałów nieograniczonych<ENU>Use "
                                "min or max to specify unbounded ranges"
                              : "<PLK>Min i max nie mogą być używane<ENU>Min and max may not be used")));
    IntOnlyLabel->setText(
        Q(Tr(IntOnly_ ? "<PLK>Można wpisywać tylko wartości całkowite<ENU>Only integer values may be specified"
                      : "<PLK>Można wpisywać zarówno wartości całkowite jak i rzeczywiste<ENU>Integer and real "
                        "values may be specified")));
    NumValsSampleLabel->setText(
        Q(GetRangeNotationExample(IntOnly_, OpenEndsAllowed_, GetLangManager().FormatSettings())));
}

// Reads the edit afresh at each call, so no parsed state has to be kept in step with the text.
// Without store, Result_ stays as it is.
bool TMURWinSelRangeForm::Validate(bool store)
{
    return ParseRangeText(SelectedNumValsEdit->text().toStdString(), store, Result_, IntOnly_, OpenEndsAllowed_,
                          GetLangManager().FormatSettings());
}

// Ownership moves out, so a second call gives null until another list is stored.
std::unique_ptr<TMUVCodeList> TMURWinSelRangeForm::TakeResult() { return std::move(Result_); }

void TMURWinSelRangeForm::accept()
{
    // The text is parsed again, since the checks made while typing keep no list. If it is refused,
    // the dialog stays open.
    if (!Validate(true))
        return;
    QDialog::accept();
}

void TMURWinSelRangeForm::showEvent(QShowEvent* event)
{
    TQORDialogForm::showEvent(event);
    // The read-only edit with the available codes comes first in the layout; the focus is put on
    // the field the user is meant to type in.
    SelectedNumValsEdit->setFocus();
}

// A text such as "5 : 3" disables OK until it is corrected, because its first end exceeds the
// second.
void TMURWinSelRangeForm::UpdateAcceptAction() { AcceptAction->setEnabled(Validate(false)); }

// After OK the result may be an empty list, when open ends are allowed and the text is blank;
// callers must tell that from the null of Cancel.
std::unique_ptr<TMUVCodeList> ExecuteSelRange(QWidget* owner, const TMUVCodeList* availableCodes,
                                              const TMUVCodeList* initial, bool intOnly, bool openEndsAllowed)
{
    auto form = CreateForm<TMURWinSelRangeForm>(owner, availableCodes, initial, intOnly, openEndsAllowed);
    if (form->exec() != QDialog::Accepted)
        return nullptr;
    return form->TakeResult();
}
