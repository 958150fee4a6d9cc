/*
 * Edits a chart's title, legend and series on a private copy, so the caller's chart stays as it
 * was whatever the user does. The constructor copies the chart and gives each series a tag,
 * FormCreate loads the controls, and the series handlers then change the copy at once, while title
 * and legend are read back in done() on OK. Chart_.Series, Tags_ and the rows of the series list
 * run in parallel, so one row number serves all three. ShowSeries brings the series controls in
 * line with the selected row and must run after each change of selection or kind.
 */
#include "shell/report/chart_options.h"

#include "framework/delphi.h"
#include "framework/gui/chart_view.h"
#include "framework/lang.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString TrQ(const char* text) { return Q(Tr(text)); }

// The order must match SeriesKinds(): the index chosen in the kind box is used to look up the
// class there. Index 1, for instance, is "Horizontal bar" here and THorizBarSeries there.
const char* const KindCaptions[] = {"<PLK>Słupkowy<ENU>Bar",     "<PLK>Słupkowy poziomy<ENU>Horizontal bar",
                                    "<PLK>Liniowy<ENU>Line",     "<PLK>Warstwowy<ENU>Area",
                                    "<PLK>Punktowy<ENU>Point",   "<PLK>Kołowy<ENU>Pie"};

// The index in the alignment box is cast straight to TQORLegendAlignment and back, so the captions
// must stand in the order of that enum's values.
const char* const AlignmentCaptions[] = {"<PLK>z lewej<ENU>left", "<PLK>z prawej<ENU>right", "<PLK>u góry<ENU>top",
                                         "<PLK>u dołu<ENU>bottom"};

} // namespace

// Chart_ is a full copy, and all editing below works on it. The controls are only created and
// connected here; their texts come from SetTexts and their values from FormCreate.
TMURChartOptionsDialog::TMURChartOptionsDialog(QWidget* owner, const TQORChart& chart)
    : TQORDialogForm(owner), Chart_(chart)
{
    setObjectName("ChartOptionsDialog");
    // Tags count from 1: a chart of three series starts with 1, 2, 3. They are not renumbered
    // later, so a tag still names the series' place on opening after others were removed.
    for (std::size_t i = 0; i < Chart_.Series.size(); ++i)
        Tags_.push_back(static_cast<int>(i) + 1);

    auto* layout = new QVBoxLayout(MainPanel);
    auto* top = new QGridLayout;
    Title_Label = new QLabel(MainPanel);
    Title_Label->setObjectName("Title_Label");
    Title_Memo = new QPlainTextEdit(MainPanel);
    Title_Memo->setObjectName("Title_Memo");
    Title_Memo->setFixedHeight(48);
    Title_Label->setBuddy(Title_Memo);
    TitleVisible_CheckBox = new QCheckBox(MainPanel);
    TitleVisible_CheckBox->setObjectName("TitleVisible_CheckBox");
    LegendVisible_CheckBox = new QCheckBox(MainPanel);
    LegendVisible_CheckBox->setObjectName("LegendVisible_CheckBox");
    LegendAlignment_Label = new QLabel(MainPanel);
    LegendAlignment_Label->setObjectName("LegendAlignment_Label");
    LegendAlignment_ComboBox = new QComboBox(MainPanel);
    LegendAlignment_ComboBox->setObjectName("LegendAlignment_ComboBox");
    LegendAlignment_Label->setBuddy(LegendAlignment_ComboBox);
    top->addWidget(Title_Label, 0, 0);
    top->addWidget(Title_Memo, 0, 1, 1, 3);
    top->addWidget(TitleVisible_CheckBox, 1, 1);
    top->addWidget(LegendVisible_CheckBox, 2, 1);
    top->addWidget(LegendAlignment_Label, 2, 2);
    top->addWidget(LegendAlignment_ComboBox, 2, 3);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    Series_Label = new QLabel(MainPanel);
    Series_Label->setObjectName("Series_Label");
    layout->addWidget(Series_Label);
    auto* seriesRow = new QHBoxLayout;
    Series_ListBox = new QListWidget(MainPanel);
    Series_ListBox->setObjectName("Series_ListBox");
    Series_Label->setBuddy(Series_ListBox);
    seriesRow->addWidget(Series_ListBox, 1);
    auto* seriesTools = new QVBoxLayout;
    SeriesKind_Label = new QLabel(MainPanel);
    SeriesKind_Label->setObjectName("SeriesKind_Label");
    SeriesKind_ComboBox = new QComboBox(MainPanel);
    SeriesKind_ComboBox->setObjectName("SeriesKind_ComboBox");
    SeriesKind_Label->setBuddy(SeriesKind_ComboBox);
    SeriesColor_Button = new QPushButton(MainPanel);
    SeriesColor_Button->setObjectName("SeriesColor_Button");
    // Without this Enter could press the button as the dialog's automatic default instead of
    // accepting the dialog. The same holds for the remove button, where it would cost a series.
    SeriesColor_Button->setAutoDefault(false);
    SeriesMarks_CheckBox = new QCheckBox(MainPanel);
    SeriesMarks_CheckBox->setObjectName("SeriesMarks_CheckBox");
    SeriesRemove_Button = new QPushButton(MainPanel);
    SeriesRemove_Button->setObjectName("SeriesRemove_Button");
    SeriesRemove_Button->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{SeriesKind_Label, SeriesKind_ComboBox, SeriesColor_Button,
                                                      SeriesMarks_CheckBox, SeriesRemove_Button})
        seriesTools->addWidget(w);
    seriesTools->addStretch(1);
    seriesRow->addLayout(seriesTools);
    layout->addLayout(seriesRow, 1);
    resize(480, 400);

    // Moving through the list reloads the series controls. FillSeriesList blocks this signal, so
    // code that refills the list and needs the controls updated calls ShowSeries itself.
    connect(Series_ListBox, &QListWidget::currentRowChanged, this, [this] { ShowSeries(); });
    // activated comes from the user's choice and not from setCurrentIndex, so ShowSeries can set
    // the box without turning the series into another kind.
    connect(SeriesKind_ComboBox, &QComboBox::activated, this, [this](int index) { SetSeriesKind(index); });
    connect(SeriesColor_Button, &QPushButton::clicked, this, [this] { ChooseColor(); });
    // toggled, unlike activated above, is also sent when setChecked changes the box. Showing_
    // tells the two apart, so that merely selecting a series does not write to it.
    connect(SeriesMarks_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!Showing_)
            SetSeriesMarks(on);
    });
    connect(SeriesRemove_Button, &QPushButton::clicked, this, [this] { RemoveSeries(); });
}

TMURChartOptionsDialog::~TMURChartOptionsDialog() = default;

const std::vector<const char*>& TMURChartOptionsDialog::SeriesKinds()
{
    // The position in this list is the kind index that SetSeriesKind takes and ShowSeries looks
    // for; a kind added here needs its caption at the same place in KindCaptions.
    static const std::vector<const char*> kinds = {"TBarSeries",  "THorizBarSeries", "TLineSeries",
                                                   "TAreaSeries", "TPointSeries",    "TPieSeries"};
    return kinds;
}

// Loads the controls from Chart_. The alignment index takes effect only when the box already has
// its items, which SetTexts puts in.
void TMURChartOptionsDialog::FormCreate()
{
    TQORDialogForm::FormCreate();
    QStringList lines;
    for (const std::string& line : Chart_.Title.Text)
        lines << Q(line);
    Title_Memo->setPlainText(lines.join(QLatin1Char('\n')));
    TitleVisible_CheckBox->setChecked(Chart_.Title.Visible);
    LegendVisible_CheckBox->setChecked(Chart_.Legend.Visible);
    LegendAlignment_ComboBox->setCurrentIndex(static_cast<int>(Chart_.Legend.Alignment));
    FillSeriesList();
    Series_ListBox->setCurrentRow(Chart_.Series.empty() ? -1 : 0);
    // For a chart with no series the row stays at -1 and the list sends no signal, so this call is
    // what disables the series controls then.
    ShowSeries();
}

void TMURChartOptionsDialog::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(TrQ("<PLK>Ustawienia wykresu<ENU>Chart settings"));
    Title_Label->setText(TrQ("<PLK>&Tytuł:<ENU>&Title:"));
    TitleVisible_CheckBox->setText(TrQ("<PLK>Pokaż t&ytuł<ENU>Show t&itle"));
    LegendVisible_CheckBox->setText(TrQ("<PLK>Pokaż &legendę<ENU>Show &legend"));
    LegendAlignment_Label->setText(TrQ("<PLK>&Położenie legendy:<ENU>Legend &position:"));
    Series_Label->setText(TrQ("<PLK>&Serie:<ENU>&Series:"));
    SeriesKind_Label->setText(TrQ("<PLK>&Rodzaj:<ENU>Ki&nd:"));
    SeriesColor_Button->setText(TrQ("<PLK>K&olor...<ENU>&Colour..."));
    SeriesMarks_CheckBox->setText(TrQ("<PLK>&Etykiety wartości<ENU>&Value marks"));
    SeriesRemove_Button->setText(TrQ("<PLK>&Usuń serię<ENU>&Remove series"));
    // A language switch puts the items in again, keeping the choices.
    const int alignment = LegendAlignment_ComboBox->currentIndex();
    // clear() resets the current index, hence the copy taken just before. On the first call that
    // copy is -1: adding an item to an empty box selects it, and setting -1 afterwards takes that
    // selection away again.
    LegendAlignment_ComboBox->clear();
    for (const char* caption : AlignmentCaptions)
        LegendAlignment_ComboBox->addItem(TrQ(caption));
    LegendAlignment_ComboBox->setCurrentIndex(alignment);
    const int kind = SeriesKind_ComboBox->currentIndex();
    SeriesKind_ComboBox->clear();
    for (const char* caption : KindCaptions)
        SeriesKind_ComboBox->addItem(TrQ(caption));
    SeriesKind_ComboBox->setCurrentIndex(kind);
}

// Gives the series of the current row, or null when nothing is selected. The pointer belongs to
// Chart_ and is valid until that series is replaced by SetSeriesKind or erased by RemoveSeries.
TQORChartSeries* TMURChartOptionsDialog::SelectedSeries() const
{
    const int row = Series_ListBox->currentRow();
    return row >= 0 && row < static_cast<int>(Chart_.Series.size()) ? Chart_.Series[static_cast<std::size_t>(row)].get()
                                                                    : nullptr;
}

// Builds the list anew from Chart_.Series, titles with colour swatches, and keeps the selected row
// as far as it still exists.
void TMURChartOptionsDialog::FillSeriesList()
{
    const int row = Series_ListBox->currentRow();
    // Clearing and filling would otherwise send currentRowChanged for rows in between and run
    // ShowSeries on a half-filled list.
    const QSignalBlocker block(Series_ListBox);
    Series_ListBox->clear();
    for (const auto& series : Chart_.Series) {
        // Given the list as its parent, the item adds itself to the list, which then owns it.
        auto* item = new QListWidgetItem(Q(series->Title), Series_ListBox);
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(series->SeriesColor));
        item->setIcon(QIcon(swatch));
    }
    // The row is cut to the last item: row 2 with two items left becomes 1, and with an empty list
    // it becomes -1, which means no selection.
    Series_ListBox->setCurrentRow(std::min(row, Series_ListBox->count() - 1));
}

// Carries the selected series into the kind box and the marks box, and enables the series controls
// only when there is one. Showing_ is set for the whole time so that the marks handler ignores the
// change.
void TMURChartOptionsDialog::ShowSeries()
{
    Showing_ = true;
    TQORChartSeries* series = SelectedSeries();
    // It stays -1 with no selection, and also for a series whose class is not among SeriesKinds();
    // the kind box is then blank instead of naming a wrong kind.
    int kind = -1;
    if (series)
        for (std::size_t i = 0; i < SeriesKinds().size(); ++i)
            if (SameText(series->ClassName(), SeriesKinds()[i]))
                kind = static_cast<int>(i);
    SeriesKind_ComboBox->setCurrentIndex(kind);
    SeriesMarks_CheckBox->setChecked(series && series->Marks.Visible);
    for (QWidget* w : std::initializer_list<QWidget*>{SeriesKind_ComboBox, SeriesColor_Button, SeriesMarks_CheckBox,
                                                      SeriesRemove_Button})
        w->setEnabled(series != nullptr);
    Showing_ = false;
}

// A series' kind is its class, so a change of kind means a new object that takes over the old
// one's data and then its place in Chart_. No selection, an index out of range or the kind it
// already has leave everything as it is.
void TMURChartOptionsDialog::SetSeriesKind(int kindIndex)
{
    TQORChartSeries* old = SelectedSeries();
    if (!old || kindIndex < 0 || kindIndex >= static_cast<int>(SeriesKinds().size()) ||
        SameText(old->ClassName(), SeriesKinds()[static_cast<std::size_t>(kindIndex)]))
        return;
    std::unique_ptr<TQORChartSeries> series = CreateSeriesByClassName(SeriesKinds()[static_cast<std::size_t>(kindIndex)]);
    if (!series)
        return;
    // What is not copied from here on stays as CreateSeriesByClassName made it, so a further
    // property that should outlive a change of kind has to be added to this list.
    series->Title = old->Title;
    series->Active = old->Active;
    series->SeriesColor = old->SeriesColor;
    series->Marks = old->Marks;
    series->VertAxis = old->VertAxis;
    series->HorizAxis = old->HorizAxis;
    // Horizontal bars take their values along the horizontal axis, every other kind along the
    // vertical one: a series turned from one direction to the other keeps the place of its
    // value axis, which its statistic chose (counts left or bottom, percentages right or top,
    // the rest on the custom axis).
    const bool wasHorizontal = dynamic_cast<const THorizBarSeries*>(old) != nullptr;
    const bool isHorizontal = dynamic_cast<const THorizBarSeries*>(series.get()) != nullptr;
    // Overrides the axis copied above when the direction changes. A bar series on the Right axis
    // becomes a horizontal one on Top, and turned back it is on Right again; what is neither of
    // the two named sides goes to Custom.
    if (isHorizontal && !wasHorizontal)
        series->HorizAxis = old->VertAxis == TQORVertAxis::Left    ? TQORHorizAxis::Bottom
                            : old->VertAxis == TQORVertAxis::Right ? TQORHorizAxis::Top
                                                                   : TQORHorizAxis::Custom;
    else if (wasHorizontal && !isHorizontal)
        series->VertAxis = old->HorizAxis == TQORHorizAxis::Bottom ? TQORVertAxis::Left
                           : old->HorizAxis == TQORHorizAxis::Top  ? TQORVertAxis::Right
                                                                   : TQORVertAxis::Custom;
    series->Points = old->Points;
    // This destroys the old series, so old must not be used afterwards; everything needed from it
    // is copied by now. The tag is left alone, since the series still stands for the same data.
    Chart_.Series[static_cast<std::size_t>(Series_ListBox->currentRow())] = std::move(series);
    ShowSeries();
}

void TMURChartOptionsDialog::SetSeriesColor(TColor color)
{
    if (TQORChartSeries* series = SelectedSeries()) {
        series->SeriesColor = color;
        // Only the swatch in the list shows the colour, so refilling the list is enough and the
        // other controls need no update.
        FillSeriesList();
    }
}

void TMURChartOptionsDialog::SetSeriesMarks(bool visible)
{
    if (TQORChartSeries* series = SelectedSeries())
        series->Marks.Visible = visible;
}

// Takes the selected series and its tag out together. From tags 1, 2, 3 removing row 1 leaves 1,
// 3, which tells the caller that the second series is gone.
void TMURChartOptionsDialog::RemoveSeries()
{
    const int row = Series_ListBox->currentRow();
    if (!SelectedSeries())
        return;
    Chart_.Series.erase(Chart_.Series.begin() + row);
    // Must follow the erase above at the same position, or every later tag would name the wrong
    // series.
    Tags_.erase(Tags_.begin() + row);
    FillSeriesList();
    Series_ListBox->setCurrentRow(std::min(row, Series_ListBox->count() - 1));
    // Needed although a row was just set: FillSeriesList has already selected it with signals
    // blocked, so setting the same row again sends nothing and the controls would still show the
    // removed series.
    ShowSeries();
}

void TMURChartOptionsDialog::ChooseColor()
{
    TQORChartSeries* series = SelectedSeries();
    if (!series)
        return;
    // Cancelling the colour dialog returns an invalid colour, and the series then keeps its own.
    const QColor color = QColorDialog::getColor(ToQColor(series->SeriesColor), this);
    if (color.isValid())
        SetSeriesColor(FromQColor(color));
}

// Title and legend are written to Chart_ on OK only. Series changes are already in Chart_ by then,
// and on Cancel the caller simply does not take the copy.
void TMURChartOptionsDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        Chart_.Title.Text.clear();
        const QString text = Title_Memo->toPlainText();
        // Splitting an empty text would give one empty line; the test makes an empty memo a title
        // with no lines.
        if (!text.isEmpty())
            for (const QString& line : text.split(QLatin1Char('\n')))
                Chart_.Title.Text.push_back(line.toStdString());
        Chart_.Title.Visible = TitleVisible_CheckBox->isChecked();
        Chart_.Legend.Visible = LegendVisible_CheckBox->isChecked();
        // With nothing selected the index is -1, which must not be cast to an alignment; the
        // former one is kept.
        if (LegendAlignment_ComboBox->currentIndex() >= 0)
            Chart_.Legend.Alignment = static_cast<TQORLegendAlignment>(LegendAlignment_ComboBox->currentIndex());
    }
    TQORDialogForm::done(result);
}
