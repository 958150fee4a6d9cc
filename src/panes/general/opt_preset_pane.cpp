/*
 * Turns the choice between three radio buttons into two numbers of the parameter and back. The
 * parameter stores no separate mode: LoadFromObject works out the button from which number is
 * above 0, and SaveToObject writes a number only for the chosen preset. The radio buttons are the
 * pane's one shared state; the enabling, the focus, the check in CanAccept and the saving all read
 * them afresh. The icon of the hint is painted by code on a 16-unit grid, so it needs no image
 * file.
 */
#include "panes/general/opt_preset_pane.h"

#include "framework/delphi.h"
#include "framework/lang.h"
#include "panes/last_layouts.h"
#include "parameters/opt_criteria.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The number in the edit with the language's format settings; -1 when it is not one.
double EditNumber(const QLineEdit* edit) { return StrToFloatDef(edit->text().toStdString(), -1); }

QString GeneralText(double value) { return Q(Format("%g", {value})); }

// Coordinates are in sixteenths of the icon and scaled by s. At size 24, s is 1.5, so the first
// bar starts at (1.5, 15) and is 4.5 wide and 7.5 high. All three bars end at unit 15 (10+5, 7+8,
// 4+11), which gives them a common base line.
QPixmap OptimizePixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it must be cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size / 16.0;
    // Three rising bars under an arrow pointing up and right.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x5F, 0xAF));
    painter.drawRect(QRectF(1 * s, 10 * s, 3 * s, 5 * s));
    painter.drawRect(QRectF(6 * s, 7 * s, 3 * s, 8 * s));
    painter.drawRect(QRectF(11 * s, 4 * s, 3 * s, 11 * s));
    QPen arrow(QColor(0x2E, 0x9E, 0x3E), 1.6 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(arrow);
    // Without this the head, an open path of two strokes, would be filled with the blue brush of
    // the bars.
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(1.5 * s, 7.5 * s), QPointF(12.5 * s, 1.5 * s));
    QPainterPath head;
    head.moveTo(9 * s, 1 * s);
    head.lineTo(13 * s, 1.2 * s);
    head.lineTo(11.4 * s, 4.8 * s);
    painter.drawPath(head);
    return pixmap;
}

} // namespace

QIcon MUROptimizeIcon()
{
    QIcon icon;
    // Each size is painted on its own, so lines stay sharp instead of being scaled; the hint below
    // uses the 24 pixel one.
    for (int size : {16, 24, 32})
        icon.addPixmap(OptimizePixmap(size));
    return icon;
}

QOR_PANE_CLASS_IMPL(TMURParPaneMPOptPresetPane, TMURLastParDlgLayout)

TMURParPaneMPOptPresetPane::TMURParPaneMPOptPresetPane(QWidget* owner, TMURRWObject& object)
    : TMURParPanel_Frame(owner, object)
{
    setObjectName("MURParPaneMPOptPresetPane");
    HelpKeyword = "optimization";
    MainPanel = new QFrame(this);
    MainPanel->setObjectName("MainPanel");
    auto* main = new QVBoxLayout(MainPanel);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(6);

    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(2, 1);
    // Builds one preset in two grid rows: the button across all three columns, then its label and
    // edit, indented by the 20 pixels of column 0. The next preset therefore starts two rows
    // further down: 0, 2, and 4 for the free one.
    auto preset = [&](const char* buttonName, const char* labelName, const char* editName, QRadioButton*& button,
                      QLabel*& label, QLineEdit*& edit, int row) {
        button = new QRadioButton(MainPanel);
        button->setObjectName(buttonName);
        grid->addWidget(button, row, 0, 1, 3);
        label = new QLabel(MainPanel);
        label->setObjectName(labelName);
        edit = new QLineEdit(MainPanel);
        edit->setObjectName(editName);
        edit->setMaximumWidth(120);
        // The buddy lets the label's & shortcut move the focus to the edit.
        label->setBuddy(edit);
        grid->addWidget(label, row + 1, 1);
        grid->addWidget(edit, row + 1, 2, Qt::AlignLeft);
    };
    preset("OptBudgetRadioButton", "OptBudgetLabel", "OptBudgetEdit", OptBudgetRadioButton, OptBudgetLabel,
           OptBudgetEdit, 0);
    preset("OptReachRadioButton", "OptReachLabel", "OptReachEdit", OptReachRadioButton, OptReachLabel, OptReachEdit,
           2);
    OptFreeRadioButton = new QRadioButton(MainPanel);
    OptFreeRadioButton->setObjectName("OptFreeRadioButton");
    grid->addWidget(OptFreeRadioButton, 4, 0, 1, 3);
    main->addLayout(grid);

    OptButtonGroup = new QButtonGroup(this);
    OptButtonGroup->setObjectName("OptButtonGroup");
    OptButtonGroup->setExclusive(true);
    for (QRadioButton* button : {OptBudgetRadioButton, OptReachRadioButton, OptFreeRadioButton})
        OptButtonGroup->addButton(button);

    OptHintPanel = new QFrame(MainPanel);
    OptHintPanel->setObjectName("OptHintPanel");
    OptHintPanel->setFrameShape(QFrame::HLine);
    OptHintPanel->setFrameShadow(QFrame::Sunken);
    main->addWidget(OptHintPanel);

    auto* hint = new QHBoxLayout;
    OptHintImage = new QLabel(MainPanel);
    OptHintImage->setObjectName("OptHintImage");
    OptHintImage->setPixmap(MUROptimizeIcon().pixmap(24, 24));
    OptHintImage->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    OptHintLabel = new QLabel(MainPanel);
    OptHintLabel->setObjectName("OptHintLabel");
    OptHintLabel->setTextFormat(Qt::PlainText);
    OptHintLabel->setWordWrap(true);
    OptHintLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    hint->addWidget(OptHintImage);
    hint->addWidget(OptHintLabel, 1);
    main->addLayout(hint);
    main->addStretch(1);
    PaneLayout->addWidget(MainPanel, 1);

    // Qt emits clicked for the user's action but not for setChecked, so loading the object does
    // not pull the focus into an edit. The buttonToggled signal comes in both cases and keeps the
    // enabling right.
    for (QRadioButton* button : {OptBudgetRadioButton, OptReachRadioButton, OptFreeRadioButton})
        connect(button, &QRadioButton::clicked, this, [this] { OptRadioButtonClick(); });
    connect(OptButtonGroup, &QButtonGroup::buttonToggled, this, [this] { UpdateEnabling(); });
    OptFreeRadioButton->setChecked(true);
    UpdateEnabling();
}

void TMURParPaneMPOptPresetPane::SetTexts()
{
    TMURParPanel_Frame::SetTexts();
    OptBudgetRadioButton->setText(Q(Tr("<PLK>Mi&nimalizuj budżet<ENU>Mi&nimize budget")));
    // The names follow the preset, not the value: OptBudgetEdit takes a reach in percent and
    // OptReachEdit a budget. Within each language the five & letters differ (n, r, z, u, o in
    // English), and a new text has to keep them distinct.
    OptBudgetLabel->setText(Q(Tr("<PLK>Minimalny &zasięg (%)<ENU>Minimum &reach (%)")));
    OptReachRadioButton->setText(Q(Tr("<PLK>&Maksymalizuj zasięg<ENU>Maximi&ze reach")));
    OptReachLabel->setText(Q(Tr("<PLK>Maksymalny &budżet<ENU>Maximum b&udget")));
    OptFreeRadioButton->setText(Q(Tr("<PLK>Do&wolna optymalizacja (ręczne wprowadzanie wszystkich parametrów)"
                                     "<ENU>Free &optimization (enter all parameters manually)")));
    // The label breaks lines at the line feeds; the carriage returns of the text are not shown.
    OptHintLabel->setText(Q(Tr(
        "<PLK>Gdy ustawienia optymalizacji w raporcie będą gotowe,\r\nnaciśnij ten przycisk na pasku narzędzi, "
        "aby uruchomić optymalizację.\r\n\r\nAby zdefiniować kryteria, według których algorytm optymalizacji ocenia "
        "plany,\r\nwpisz min lub max (odpowiednio dla minimalizacji i maksymalizacji).\r\n\r\nAby zdefiniować "
        "warunki, które muszą spełniać wszystkie pokazywane media-plany,\r\nwpisz wyrażenia typu <= 10000 lub > 5 "
        "w komórki, które te warunki określają."
        "<ENU>After you are satisfied with the optimization settings in the report,\r\npress this button in the "
        "toolbar to start optimization.\r\n\r\nTo define criteria by which the optimization algorithm is "
        "evaluated,\r\nenter min or max (for minimization and maximization respectively).\r\n\r\nTo define "
        "criteria that must be met by all reported media-plans,\r\nenter expressions of the type <= 10000 or > 5 "
        "into those cells that define these criteria."))
                              .remove(QLatin1Char('\r')));
}

// The cast is unchecked, so the pane may be created only for a TMURParDefOpt.
TMURParDefOpt& TMURParPaneMPOptPresetPane::Opt() const { return static_cast<TMURParDefOpt&>(GetPar()); }

void TMURParPaneMPOptPresetPane::LoadFromObject()
{
    TMURParPanel_Frame::LoadFromObject();
    // The order decides when both numbers are above 0: the reach wins and the budget is not shown.
    // Only the chosen preset's edit is filled.
    if (Opt().PresetMinReach > 0) {
        OptBudgetRadioButton->setChecked(true);
        OptBudgetEdit->setText(GeneralText(Opt().PresetMinReach));
    } else if (Opt().PresetMaxBudget > 0) {
        OptReachRadioButton->setChecked(true);
        OptReachEdit->setText(GeneralText(Opt().PresetMaxBudget));
    } else {
        OptFreeRadioButton->setChecked(true);
    }
    // Setting a button that is already checked emits no signal, so the enabling is updated here in
    // any case.
    UpdateEnabling();
}

void TMURParPaneMPOptPresetPane::SaveToObject()
{
    TMURParPanel_Frame::SaveToObject();
    // Both are reset first so that no number of an earlier choice survives. After a change from a
    // reach of 50 to a budget of 20000 the object holds -1 and 20000; a leftover 50 would bring
    // back the budget preset at the next load.
    Opt().PresetMinReach = -1;
    Opt().PresetMaxBudget = -1;
    if (OptBudgetRadioButton->isChecked())
        Opt().PresetMinReach = EditNumber(OptBudgetEdit);
    else if (OptReachRadioButton->isChecked())
        Opt().PresetMaxBudget = EditNumber(OptReachEdit);
}

bool TMURParPaneMPOptPresetPane::CanAccept()
{
    if (OptBudgetRadioButton->isChecked()) {
        // Text that is not a number gives -1 and fails the lower bound, so no separate test is
        // needed; 120 fails the upper one.
        const double reach = EditNumber(OptBudgetEdit);
        return reach >= 0 && reach <= 100;
    }
    if (OptReachRadioButton->isChecked())
        return EditNumber(OptReachEdit) >= 0;
    return true;
}

void TMURParPaneMPOptPresetPane::UpdateEnabling()
{
    const bool budget = OptBudgetRadioButton->isChecked();
    const bool reach = OptReachRadioButton->isChecked();
    OptBudgetLabel->setEnabled(budget);
    OptBudgetEdit->setEnabled(budget);
    OptReachLabel->setEnabled(reach);
    OptReachEdit->setEnabled(reach);
}

void TMURParPaneMPOptPresetPane::OptRadioButtonClick()
{
    // Must come first, because a disabled edit does not accept the focus.
    UpdateEnabling();
    if (OptBudgetRadioButton->isChecked())
        OptBudgetEdit->setFocus(Qt::OtherFocusReason);
    else if (OptReachRadioButton->isChecked())
        OptReachEdit->setFocus(Qt::OtherFocusReason);
}
