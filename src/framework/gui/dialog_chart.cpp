/*
 * Runs a dialog in which a chart is chosen from live samples in two galleries. The constructor
 * builds the controls without texts, FormCreate fills the main gallery with one sample per row of
 * MainKinds, and SetTexts supplies the captions and can run again on a language switch. A change
 * in the main gallery rebuilds the sub gallery for that kind, and the sample selected there is
 * what SelectedChart hands out as a copy. Closing goes through done and FormCloseQuery, which
 * record the series direction and compare the title with the proposed one.
 */
#include "framework/gui/dialog_chart.h"

#include "framework/lang.h"
#include "framework/gui/chart_gallery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <charconv>
#include <functional>
#include <iterator>
#include <string_view>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The main styles in gallery order, with the name shown under each.
struct TMainKind {
    // Used twice: CreateSeriesByClassName builds the sample's series from it, and BuildSubGallery
    // picks its branch by it, so both must know the same spelling.
    const char* ClassName;
    // Holds the texts of both languages behind their tags; it goes through Tr at each use, so a
    // language switch can fetch it anew.
    const char* Caption;
};
// The position in this table is also the sample's index in the main gallery, and SetTexts and
// BuildSubGallery rely on that. A new row also needs its own branch in BuildSubGallery, or its sub
// gallery stays empty.
const TMainKind MainKinds[] = {
    {"TBarSeries", "<PLK>Słupkowy<ENU>Bar"},
    {"THorizBarSeries", "<PLK>Słupkowy poziomy<ENU>Horizontal bar"},
    {"TLineSeries", "<PLK>Liniowy<ENU>Line"},
    {"TAreaSeries", "<PLK>Warstwowy<ENU>Area"},
    {"TPointSeries", "<PLK>Punktowy<ENU>Point"},
    {"TPieSeries", "<PLK>Kołowy<ENU>Pie"},
};

const char* const TextSimple = "<PLK>Prosty<ENU>Simple";
const char* const TextCumulated = "<PLK>Skumulowany<ENU>Cumulated";
const char* const TextCumulated100 = "<PLK>Skumulowany 100%<ENU>Cumulated 100%";

const TColor SeriesColors[] = {clRed, clBlue};
// One colour for each of the five sample values; further points would start again from the first.
const TColor PointColors[] = {clRed, clLime, clYellow, clBlue, clFuchsia};

// A sample chart of one series kind: two series, a pie one.
std::unique_ptr<TQORChart> NewSample(const std::string& className, const std::string& title)
{
    auto chart = std::make_unique<TQORChart>();
    chart->Title.Text = {title};
    chart->Title.Font.Bold = false;
    // A pie shows a single series, while the other kinds get two so that side by side, stacked and
    // grouped styles look different.
    const int count = className == "TPieSeries" ? 1 : 2;
    for (int i = 0; i < count; ++i) {
        auto series = CreateSeriesByClassName(className);
        // An unknown class name ends the loop and leaves the chart without series, so callers
        // should not count on a fixed number.
        if (!series)
            break;
        series->SeriesColor = SeriesColors[i % 2];
        chart->AddSeries(std::move(series));
    }
    return chart;
}

// Each series of each sample: emptied, marks showing the value (visible by the flag), and the
// sample values of the row the series' number selects, alternately.
void PrepareSamples(TQORChartGalleryPanel& gallery, bool labels)
{
    // Sets the marks of every series back to showing values, so any other mark style has to be set
    // after this call, as BuildSubGallery does for the point mapping.
    for (int c = 0; c < gallery.ChartCount(); ++c) {
        TQORChart& chart = gallery.Chart(c);
        for (std::size_t n = 0; n < chart.Series.size(); ++n) {
            TQORChartSeries& s = *chart.Series[n];
            s.Clear();
            s.Marks.Style = TQORMarksStyle::Value;
            s.Marks.Visible = labels;
            for (double v : TQORDialogChartForm::SampleValues[n % 2])
                s.AddPoint(v, "");
        }
    }
}

// Series of other classes are skipped, so one call suits a mixed chart. S cannot be deduced from a
// lambda, so callers name it.
template <class S> void ForEachSeries(TQORChart& chart, const std::function<void(S&)>& f)
{
    for (auto& s : chart.Series)
        if (auto* t = dynamic_cast<S*>(s.get()))
            f(*t);
}

// The text after the last blank as a whole decimal number (an optional sign), else 0.
int TrailingNumber(const std::string& title)
{
    // "Chart 12" gives 12, while "Chart" and "Chart 12a" both give 0. So 0 stands for "no number"
    // as well as for a real 0.
    const std::size_t blank = title.rfind(' ');
    if (blank == std::string::npos)
        return 0;
    std::string_view digits(title);
    digits.remove_prefix(blank + 1);
    // from_chars accepts a minus sign but not a plus, so the plus is removed by hand.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest must have been read, so trailing letters give 0, and so does a number too
    // large for int. A title ending in a blank leaves nothing to read and gives 0 too.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return 0;
    return value;
}

} // namespace

// Row 0 feeds a chart's first series and row 1 its second; PrepareSamples selects the row by n %
// 2. In a stacked sample the first pair adds up to 40 + 15 = 55.
const double TQORDialogChartForm::SampleValues[2][5] = {{40, 60, 100, 80, 30}, {15, 30, 75, 60, 45}};

TQORDialogChartForm::TQORDialogChartForm(QWidget* owner, const std::string& proposedTitle)
    : TQORDialogForm(owner), ProposedTitle_(proposedTitle)
{
    setObjectName("QORDialogChartForm");
    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QGridLayout;
    ChartTitleLabel = new QLabel(MainPanel);
    ChartTitleLabel->setObjectName("ChartTitleLabel");
    ChartTitleEdit = new QLineEdit(MainPanel);
    ChartTitleEdit->setObjectName("ChartTitleEdit");
    // The buddy makes the label's & shortcut move the focus to the edit box; the shortcut letters
    // come with the texts in SetTexts.
    ChartTitleLabel->setBuddy(ChartTitleEdit);
    SeriesInLabel = new QLabel(MainPanel);
    SeriesInLabel->setObjectName("SeriesInLabel");
    SeriesInComboBox = new QComboBox(MainPanel);
    SeriesInComboBox->setObjectName("SeriesInComboBox");
    SeriesInLabel->setBuddy(SeriesInComboBox);
    top->addWidget(ChartTitleLabel, 0, 0);
    top->addWidget(ChartTitleEdit, 0, 1);
    top->addWidget(SeriesInLabel, 0, 2);
    top->addWidget(SeriesInComboBox, 0, 3);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    ChartPageControl = new QTabWidget(MainPanel);
    ChartPageControl->setObjectName("ChartPageControl");
    layout->addWidget(ChartPageControl, 1);
    // Created without a parent because addTab hands the page over to the tab widget. The tab's
    // empty caption is filled in by SetTexts.
    ChartGalleryTabSheet = new QWidget;
    ChartGalleryTabSheet->setObjectName("ChartGalleryTabSheet");
    ChartPageControl->addTab(ChartGalleryTabSheet, QString());

    auto* pages = new QHBoxLayout(ChartGalleryTabSheet);
    // Builds one gallery column (label, panel, check box) and stores the three widgets in the
    // members passed by reference. Both columns get stretch 1 and so share the width equally.
    auto column = [&](const char* labelName, const char* panelName, const char* boxName, QLabel*& label,
                      TQORChartGalleryPanel*& panel, QCheckBox*& box) {
        auto* c = new QVBoxLayout;
        label = new QLabel(ChartGalleryTabSheet);
        label->setObjectName(labelName);
        panel = new TQORChartGalleryPanel(ChartGalleryTabSheet);
        panel->setObjectName(panelName);
        label->setBuddy(panel);
        box = new QCheckBox(ChartGalleryTabSheet);
        box->setObjectName(boxName);
        c->addWidget(label);
        c->addWidget(panel, 1);
        c->addWidget(box);
        pages->addLayout(c, 1);
    };
    column("ChartGalleryLabel", "ChartGalleryPanel", "Chart3DCheckBox", ChartGalleryLabel, ChartGalleryPanel,
           Chart3DCheckBox);
    column("ChartSubGalleryLabel", "ChartSubGalleryPanel", "ChartLabelsCheckBox", ChartSubGalleryLabel,
           ChartSubGalleryPanel, ChartLabelsCheckBox);
    resize(660, 540);

    // Connected before FormCreate adds samples and selects the first one, so a change signalled
    // there already reaches the handler that builds the sub gallery.
    connect(ChartGalleryPanel, &TQORChartGalleryPanel::ChangeChart, this, [this] { ChartGalleryPanelChangeChart(); });
    connect(ChartSubGalleryPanel, &TQORChartGalleryPanel::SelectedChartEvent, this,
            [this] { ChartSubGalleryPanelSelectedChart(); });
    // The boxes act also when set by the program (a descendant restoring earlier choices).
    connect(Chart3DCheckBox, &QCheckBox::toggled, this, [this] { Chart3DCheckBoxClick(); });
    connect(ChartLabelsCheckBox, &QCheckBox::toggled, this, [this] { ChartLabelsCheckBoxClick(); });
}

TQORDialogChartForm::~TQORDialogChartForm() = default;

void TQORDialogChartForm::FormCreate()
{
    TQORDialogForm::FormCreate();
    ChartTitleEdit->setText(Q(ProposedTitle_));

    // Samples are added in table order, which gives each one the index of its MainKinds row.
    for (const TMainKind& kind : MainKinds)
        ChartGalleryPanel->AddChart(NewSample(kind.ClassName, Tr(kind.Caption)));
    // The main gallery shows its samples without marks; the labels box affects only the sub
    // gallery.
    PrepareSamples(*ChartGalleryPanel, false);
    // Puts the bars of both series next to each other. The call runs over every sample but changes
    // only the bar kinds, as other series fail the cast.
    for (int i = 0; i < ChartGalleryPanel->ChartCount(); ++i)
        ForEachSeries<TQORBarSeriesBase>(ChartGalleryPanel->Chart(i), [](TQORBarSeriesBase& s) { s.MultiBar = TQORMultiBar::Side; });
    // The icons are drawn again only after values and bar modes are set, so they show the finished
    // samples.
    ChartGalleryPanel->UpdateIcons();
    ChartGalleryPanel->SetSelectedIndex(0);

    TitleChanged_ = false;
    TitleNumber_ = TrailingNumber(ProposedTitle_);
}

void TQORDialogChartForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Definiuj wykres<ENU>Define chart")));
    ChartTitleLabel->setText(Q(Tr("<PLK>&Tytuł wykresu:<ENU>Chart &title:")));
    SeriesInLabel->setText(Q(Tr("<PLK>&Serie w<ENU>&Series in")));
    ChartPageControl->setTabText(ChartPageControl->indexOf(ChartGalleryTabSheet),
                                 Q(Tr("<PLK>Galeria wykresów<ENU>Chart gallery")));
    Chart3DCheckBox->setText(Q(Tr("<PLK>&3D<ENU>&3D")));
    ChartLabelsCheckBox->setText(Q(Tr("<PLK>&Etykiety<ENU>&Labels")));
    // A language switch puts the items in again, keeping the choice.
    const int seriesIn = SeriesInComboBox->currentIndex();
    // Clearing the box loses the current index, which is why it was read before. On the first call
    // the box was empty and gave -1, so the choice starts at rows.
    SeriesInComboBox->clear();
    SeriesInComboBox->addItem(Q(Tr("<PLK>wierszach<ENU>rows")));
    SeriesInComboBox->addItem(Q(Tr("<PLK>kolumnach<ENU>columns")));
    SeriesInComboBox->setCurrentIndex(seriesIn < 0 ? 0 : seriesIn);
    ChartGalleryLabel->setText(Q(Tr("<PLK>Style &główne<ENU>&Main styles")));
    ChartSubGalleryLabel->setText(Q(Tr("<PLK>Style &podrzędne<ENU>Su&b-styles")));

    // The samples' titles are texts of the current language too.
    if (ChartGalleryPanel->ChartCount() > 0) {
        // Skipped while the gallery is still empty, that is, before FormCreate has filled it.
        // Index i is valid for both the gallery and MainKinds because they share their order.
        for (int i = 0; i < ChartGalleryPanel->ChartCount(); ++i)
            ChartGalleryPanel->Chart(i).Title.Text = {Tr(MainKinds[i].Caption)};
        ChartGalleryPanel->UpdateIcons();
        // BuildSubGallery throws the samples away and makes new ones with titles in the new
        // language, so the selected index is saved and set again. The order of the sub-styles does
        // not depend on the language, so it still means the same style.
        const int sub = ChartSubGalleryPanel->SelectedIndex();
        BuildSubGallery();
        ChartSubGalleryPanel->SetSelectedIndex(sub);
    }
}

void TQORDialogChartForm::ChartGalleryPanelChangeChart()
{
    // There may be no selected chart, hence the test.
    if (TQORChart* main = ChartGalleryPanel->SelectedChart())
        main->Title.Font.Bold = false;
    BuildSubGallery();
    ChartSubGalleryPanel->SetSelectedIndex(0);
}

// Makes the sub-styles of the selected main kind from scratch in three steps: add samples with
// their style settings, fill them through PrepareSamples, then redraw the icons. Changes made to
// the old samples are lost, so the label setting is read from its check box.
void TQORDialogChartForm::BuildSubGallery()
{
    TQORChartGalleryPanel& sub = *ChartSubGalleryPanel;
    sub.ClearCharts();
    const int main = ChartGalleryPanel->SelectedIndex();
    // Without a valid main selection the gallery stays empty, since the old samples are already
    // gone.
    if (main < 0 || main >= static_cast<int>(std::size(MainKinds)))
        return;
    const std::string kind = MainKinds[main].ClassName;
    // Returns the chart now held by the gallery, so the caller can set its style in place;
    // NewSample has already given it its series.
    auto add = [&](const char* title) -> TQORChart& { return sub.AddChart(NewSample(kind, Tr(title))); };

    if (kind == "TBarSeries" || kind == "THorizBarSeries") {
        const std::pair<const char*, TQORMultiBar> styles[] = {
            {TextSimple, TQORMultiBar::Side},
            {TextCumulated, TQORMultiBar::Stacked},
            {TextCumulated100, TQORMultiBar::Stacked100},
            // Each series in a row of its own along the depth axis.
            {"<PLK>Zgrupowany (oś-Z)<ENU>Grouped (Z-axis)", TQORMultiBar::None},
        };
        for (const auto& [title, mode] : styles)
            ForEachSeries<TQORBarSeriesBase>(add(title), [mode](TQORBarSeriesBase& s) { s.MultiBar = mode; });
    } else if (kind == "TLineSeries") {
        add(TextSimple);
        TQORChart& pointers = add("<PLK>Znaczniki<ENU>Pointers");
        const TQORPointerStyle shapes[] = {TQORPointerStyle::Rectangle, TQORPointerStyle::Triangle};
        for (std::size_t i = 0; i < pointers.Series.size(); ++i) {
            // The unchecked cast relies on CreateSeriesByClassName making a TLineSeries for the
            // name "TLineSeries". The first line gets rectangles and the second triangles.
            auto& line = static_cast<TLineSeries&>(*pointers.Series[i]);
            line.Pointer.Visible = true;
            line.Pointer.Style = shapes[i % 2];
        }
    } else if (kind == "TAreaSeries") {
        const std::pair<const char*, TQORMultiArea> styles[] = {
            {TextSimple, TQORMultiArea::None},
            {TextCumulated, TQORMultiArea::Stacked},
            {TextCumulated100, TQORMultiArea::Stacked100},
        };
        for (const auto& [title, mode] : styles)
            ForEachSeries<TAreaSeries>(add(title), [mode](TAreaSeries& s) { s.MultiArea = mode; });
    } else if (kind == "TPointSeries") {
        add(TextSimple);
        TQORChart& mapping = add("<PLK>Mapowanie 2D<ENU>2D mapping");
        // The mapping shows one series with a colour per point, so the second series from
        // NewSample is dropped.
        mapping.Series.resize(1);
        mapping.Series.front()->ColorEachPoint = true;
    } else if (kind == "TPieSeries") {
        add(TextSimple);
        ForEachSeries<TPieSeries>(add("<PLK>Wysunięty<ENU>Exploded"), [](TPieSeries& s) { s.ExplodeBiggest = 25; });
    }

    // Runs after the styles are set and the extra series is dropped, but before the point labels,
    // because it refills the points and would wipe their labels and colours.
    PrepareSamples(sub, ChartLabelsCheckBox->isChecked());
    // The mapping's points each in a colour of their own, marked as the numbered responses.
    if (kind == "TPointSeries") {
        // Index 1 is the mapping sample, the second one added in the point branch above; a sample
        // inserted before it would shift this index.
        TQORChartSeries& s = *sub.Chart(1).Series.front();
        const std::string response = Tr("<PLK>Odpowiedź<ENU>Response");
        for (std::size_t i = 0; i < s.Points.size(); ++i) {
            // Gives "Response 1" to "Response 5" for the five sample values, in the current
            // language.
            s.Points[i].Label = response + " " + std::to_string(i + 1);
            s.Points[i].Color = PointColors[i % std::size(PointColors)];
        }
        // Replaces the value style that PrepareSamples set, so the marks show the response names.
        // Whether they are visible still follows the labels box.
        s.Marks.Style = TQORMarksStyle::Label;
    }
    sub.UpdateIcons();
}

// Accepts the dialog as soon as the sub gallery reports a chart as chosen, with no further
// confirmation.
void TQORDialogChartForm::ChartSubGalleryPanelSelectedChart() { accept(); }

void TQORDialogChartForm::Chart3DCheckBoxClick()
{
    const bool on = Chart3DCheckBox->isChecked();
    // The 3D view applies to both galleries, unlike the labels.
    ChartGalleryPanel->SetView3D(on);
    ChartSubGalleryPanel->SetView3D(on);
}

void TQORDialogChartForm::ChartLabelsCheckBoxClick()
{
    const bool on = ChartLabelsCheckBox->isChecked();
    // Changes the existing samples in place, which keeps the selection. Samples built later read
    // the box in BuildSubGallery, so both ways agree.
    for (int i = 0; i < ChartSubGalleryPanel->ChartCount(); ++i)
        for (auto& s : ChartSubGalleryPanel->Chart(i).Series)
            s->Marks.Visible = on;
    ChartSubGalleryPanel->UpdateIcons();
}

std::string TQORDialogChartForm::Title() const { return ChartTitleEdit->text().toStdString(); }

std::unique_ptr<TQORChart> TQORDialogChartForm::SelectedChart() const
{
    const TQORChart* chart = ChartSubGalleryPanel->SelectedChart();
    // The caller owns the copy and the gallery keeps its sample. Null means that no sub-style is
    // selected.
    return chart ? chart->CreateCopy() : nullptr;
}

void TQORDialogChartForm::EvaluateTitle()
{
    // A title of blanks only counts as none: the proposed one is put back and the title counts as
    // unchanged.
    if (ChartTitleEdit->text().trimmed().isEmpty()) {
        ChartTitleEdit->setText(Q(ProposedTitle_));
        TitleChanged_ = false;
    } else {
        // Compares the exact text, so even an added blank makes the title a changed one.
        TitleChanged_ = Title() != ProposedTitle_;
    }
    // The number comes from the proposal, not from the typed text: with "Chart 3" proposed and
    // "Sales" typed, TitleChanged_ is true and TitleNumber_ is 3.
    TitleNumber_ = TrailingNumber(ProposedTitle_);
}

bool TQORDialogChartForm::FormCloseQuery(int /*result*/)
{
    // Index 0 means series in rows and 1 in columns, by the order in which SetTexts adds the
    // items. The result is ignored, so a cancelled dialog records its choices too.
    SeriesIn_ = SeriesInComboBox->currentIndex();
    EvaluateTitle();
    return true;
}

void TQORDialogChartForm::done(int result)
{
    // A refusal skips the base call, so the dialog stays open. The choices are recorded here,
    // before the base class closes the form.
    if (!FormCloseQuery(result))
        return;
    TQORDialogForm::done(result);
}
