/*
 * Shows, edits and imports a press title's issues, circulation and sales, all kept as records in
 * one shared TMURZKDP. Choosing a node in the title tree or another tab runs RefreshPage, which
 * rebuilds the visible grid from the records and notes in Rows_ which region or weekday each grid
 * row stands for. An edited cell goes back through Rows_ to its record, after which the totals,
 * the mean and the column widths are worked out again. An import replaces records sheet by sheet
 * and then refreshes the page. The tree has to be filled before the first refresh, since
 * everything shown depends on the selected title.
 */
#include "shell/manager/zkdp_pane.h"

#include "datakit/media/press.h"
#include "datakit/media/regions.h"
#include "datakit/survey_info.h"
#include "datakit/waves.h"
#include "framework/app.h"
#include "framework/delphi.h"
#include "framework/files.h"
#include "framework/gui/app_project_form.h"
#include "framework/gui/controls.h"
#include "framework/gui/esc_abort.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/shell.h"
#include "framework/status.h"
#include "framework/weekdays.h"
#include "framework/workbook_reader.h"
#include "panes/grids/global_prices_pane.h"
#include "panes/grids/grid_pane.h"
#include "parameters/app_survey.h"
#include "parameters/press_audit.h"
#include "parameters/press_pars.h"
#include "reports/rep_settings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The text without any blank.
std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || c == '\t'; }),
               text.end());
    return text;
}

// The words of the text between blanks.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // The blank added at the end flushes the last word, which would otherwise stay in the buffer.
    // Runs of blanks give no empty words: "Geo  IV 2003" becomes "Geo", "IV" and "2003".
    for (char c : text + " ") {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Gives a reference into the record, so the same lookup serves for reading a count and for storing
// an edited one. A kind other than circulation or issues falls through to the sales.
std::int32_t& CountOf(TMURZKDPElem& elem, int kind)
{
    switch (kind) {
    case MURZKDPKind_Circulation: return elem.Circulation;
    case MURZKDPKind_Issues: return elem.Issues;
    default: return elem.Sales;
    }
}

} // namespace

// ---- import --------------------------------------------------------------------------------

TMURZKDPImport::TMURZKDPImport(TMURSurvey& survey, TMURZKDP& zkdp, TMUZPressTitle& title)
    : Survey_(survey), ZKDP_(zkdp), Title_(title)
{
}

void TMURZKDPImport::ReadWorkbook(const TQORWorkbookReader& workbook, const std::function<void(int)>& progress)
{
    for (int sheet = 1; sheet <= workbook.SheetCount(); ++sheet) {
        // The handler sits inside the loop, so a sheet that fails does not keep the later ones
        // from being read. The progress step comes after it and is therefore reported for a failed
        // sheet too.
        try {
            ReadSheet(workbook, sheet);
        } catch (const std::exception&) {
            // A sheet with a cell that is no number ends there; what it replaced stays.
        }
        if (progress)
            progress(sheet);
    }
}

void TMURZKDPImport::ReadSheet(const TQORWorkbookReader& workbook, int sheet)
{
    // The title decides which of the two yearly sheets counts: one with weekdays ignores "2003",
    // one without ignores "Wydania 2003". The regional sheets are read for either sort of title.
    const std::string name = Trim(workbook.SheetName(sheet));
    if (Title_.Days != 0 && name == "Wydania 2003")
        ReadDays(workbook, sheet);
    else if (Title_.Days == 0 && name == "2003")
        ReadMonths(workbook, sheet);
    const std::vector<std::string> words = Words(name);
    // The words between the first and the last are joined by single blanks and compared with the
    // month numerals as a whole, so "Geo   III  2003" yields "III", which has to equal a table
    // entry exactly. The position found is used as the wave index, which ties the first wave to
    // the first numeral. A numeral past the last wave of the survey matches nothing and the sheet
    // is passed over.
    if (words.size() >= 2 && words.front() == "Geo" && words.back() == "2003") {
        std::string numeral;
        for (std::size_t i = 1; i + 1 < words.size(); ++i)
            numeral += (i > 1 ? " " : "") + words[i];
        const int waves = Survey_.WaveList() ? Survey_.WaveList()->Count() : 0;
        for (int w = 0; w < waves && w < static_cast<int>(QORRomanMonths.size()); ++w)
            if (numeral == QORRomanMonths[static_cast<std::size_t>(w)]) {
                ReadRegions(workbook, sheet, w);
                break;
            }
    }
}

void TMURZKDPImport::Replace(TMUZWave* wave, TMUZPressDay* day, TMUZRegion* region, std::int32_t circulation,
                             std::int32_t issues, std::int32_t sales)
{
    TMURZKDPList& elems = ZKDP_.Elems();
    // Counting down keeps the indexes still to be visited valid after a deletion. The loop runs to
    // the end instead of stopping at the first match, so duplicates go as well.
    for (int i = elems.Count() - 1; i >= 0; --i) {
        const TMURZKDPElem* e = elems.Item(i);
        // Days are compared by weekday and not by pointer, so a record made with another day
        // object of the same weekday is replaced too. A null day or region matches only records
        // that have none, which keeps day, region and whole-title records of one wave from
        // replacing each other.
        if (e->Title == &Title_ && e->Wave == wave && e->Region == region &&
            (day ? e->Day && e->Day->Weekday == day->Weekday : e->Day == nullptr))
            elems.Delete(i);
    }
    auto elem = std::make_unique<TMURZKDPElem>();
    elem->Title = &Title_;
    elem->Wave = wave;
    elem->Day = day;
    elem->Region = region;
    elem->Circulation = circulation;
    elem->Issues = issues;
    elem->Sales = sales;
    elems.AddNew(std::move(elem));
    ZKDP_.Modified = true;
}

void TMURZKDPImport::ReadDays(const TQORWorkbookReader& workbook, int sheet)
{
    const int waves = Survey_.WaveList() ? Survey_.WaveList()->Count() : 0;
    for (int w = 0; w < waves; ++w)
        for (int d = 0; d < 7; ++d) {
            // Days is a bit mask in which bit d stands for weekday d. A weekday the title lacks is
            // skipped without moving the others, because the row is computed from w and d and not
            // counted.
            TMUZPressDay* day = (Title_.Days & (1u << d)) ? Title_.GetDays().FindDay(d) : nullptr;
            if (!day)
                continue;
            // Each wave takes a block of seven rows, the first starting at row 4. The second wave
            // (w = 1) on weekday d = 2 is read from row 1 * 7 + 2 + 4 = 13.
            const int row = w * 7 + d + 4;
            // Every count of the record first: a cell that is no number leaves the earlier one.
            const std::int32_t issues = std::max(workbook.GetInteger(sheet, 9, row), 0);
            const std::int32_t circulation = std::max(workbook.GetInteger(sheet, 10, row), 0);
            const std::int32_t sales = std::max(workbook.GetInteger(sheet, 16, row), 0);
            Replace(Survey_.WaveList()->GetItem(w), day, nullptr, circulation, issues, sales);
        }
}

void TMURZKDPImport::ReadMonths(const TQORWorkbookReader& workbook, int sheet)
{
    const int waves = Survey_.WaveList() ? Survey_.WaveList()->Count() : 0;
    // The row moves on only after a match, while the wave moves on every time. With "styczeń" in
    // row 4 and "marzec" in row 5, the first wave takes row 4, the second ("luty") finds no match
    // and leaves row 5 in place, and the third takes it.
    int row = 4;
    for (int w = 0; w < waves && w < static_cast<int>(MURZKDPMonthLabels.size()); ++w) {
        // Blanks are taken out of both sides, so a label typed with spaces between its letters
        // still matches. Upper and lower case still differ.
        if (WithoutBlanks(workbook.GetText(sheet, 1, row)) != WithoutBlanks(MURZKDPMonthLabels[static_cast<std::size_t>(w)]))
            continue;
        // All three counts are fetched before Replace runs, so an exception from any of them
        // leaves the wave's earlier record alone. Negative numbers are stored as 0.
        const std::int32_t issues = std::max(workbook.GetInteger(sheet, 2, row), 0);
        const std::int32_t circulation = std::max(workbook.GetInteger(sheet, 10, row), 0);
        const std::int32_t sales = std::max(workbook.GetInteger(sheet, 16, row), 0);
        Replace(Survey_.WaveList()->GetItem(w), nullptr, nullptr, circulation, issues, sales);
        ++row;
    }
}

void TMURZKDPImport::ReadRegions(const TQORWorkbookReader& workbook, int sheet, int waveIndex)
{
    TMUZPress* press = GetSurveyPress(&Survey_);
    TMUZRegionList* regions = press ? press->PressRegions() : nullptr;
    if (!regions)
        return;
    // The wave list is used without a null check here: ReadSheet passes only an index it has found
    // to be below the number of waves.
    TMUZWave* wave = Survey_.WaveList()->GetItem(waveIndex);
    for (int r = 0; r < regions->Count(); ++r) {
        // Regions fill blocks of six rows, each block three columns to the right of the one
        // before. Region r = 8 is read from column (8 / 6) * 3 + 2 = 5 and row 8 % 6 + 2 = 4.
        const std::int32_t sales = workbook.GetInteger(sheet, (r / 6) * 3 + 2, r % 6 + 2);
        TMUZRegion* region = regions->GetItem(r);
        // These sheets supply sales only, so the circulation of the earlier record is carried
        // over. It has to be copied before Replace, which deletes the record this pointer refers
        // to. Issues are stored as 0 for a region.
        const TMURZKDPElem* earlier = ZKDP_.FindElemByRegion(&Title_, wave, region, MURZKDPKind_Any);
        const std::int32_t circulation = earlier ? earlier->Circulation : 0;
        Replace(wave, nullptr, region, circulation, 0, sales);
    }
}

// ---- the page ------------------------------------------------------------------------------

TMURZKDPDetailPane::TMURZKDPDetailPane(QWidget* parent, TMURSurvey& survey, TMURZKDP& zkdp)
    : TQORDetailPane(parent), Survey_(survey), ZKDP_(zkdp)
{
    setObjectName("TMURZKDPDetailPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("ZKDPSplitter");
    layout->addWidget(splitter);

    auto* titles = new QWidget(splitter);
    auto* titlesLayout = new QVBoxLayout(titles);
    titlesLayout->setContentsMargins(0, 0, 0, 0);
    TitlesLabel = new QLabel(titles);
    TitlesLabel->setObjectName("TitlesLabel");
    TitlesTreeView = new QTreeWidget(titles);
    TitlesTreeView->setObjectName("TitlesTreeView");
    TitlesTreeView->setHeaderHidden(true);
    TitlesLabel->setBuddy(TitlesTreeView);
    titlesLayout->addWidget(TitlesLabel);
    titlesLayout->addWidget(TitlesTreeView);

    InfoPanel = new QFrame(splitter);
    InfoPanel->setObjectName("InfoPanel");
    auto* infoLayout = new QVBoxLayout(InfoPanel);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    InfoPanelLabel = new QLabel(InfoPanel);
    InfoPanelLabel->setObjectName("InfoPanelLabel");
    InfoPanelLabel->setAlignment(Qt::AlignCenter);
    infoLayout->addWidget(InfoPanelLabel);
    InfoPageControl = new QTabWidget(InfoPanel);
    InfoPageControl->setObjectName("InfoPageControl");
    infoLayout->addWidget(InfoPageControl, 1);
    splitter->setStretchFactor(1, 1);

    // The tab order is a convention shared with GridKind, the captions in SetTexts and the arrays
    // Grids_, Cells_ and Rows_: 0 issues, 1 circulation, 2 sales. The workbook tab comes after
    // them as index 3, which RefreshPage relies on. A change in the order has to be made in all
    // these places.
    const char* names[3] = {"IssuesGrid", "CirculationGrid", "SalesGrid"};
    for (int tab = 0; tab < 3; ++tab) {
        auto* grid = new TQORGrid;
        grid->setObjectName(names[tab]);
        auto* cells = new TMURGridCells(grid);
        grid->setModel(cells);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // The page watches the keys of the grids in eventFilter, where Delete gets its own
        // meaning.
        grid->installEventFilter(this);
        // The tab number is captured by value, so each grid reports its edits under its own tab
        // and CellValidate does not depend on which tab is current.
        cells->Validate = [this, tab](int col, int row, const QString& text, int) { CellValidate(tab, col, row, text); };
        Grids_[static_cast<std::size_t>(tab)] = grid;
        Cells_[static_cast<std::size_t>(tab)] = cells;
        InfoPageControl->addTab(grid, QString());
    }
    IssuesGrid = Grids_[0];
    CirculationGrid = Grids_[1];
    SalesGrid = Grids_[2];

    ExcelTabSheet = new QWidget;
    ExcelTabSheet->setObjectName("ExcelTabSheet");
    auto* excel = new QVBoxLayout(ExcelTabSheet);
    FileLabel = new QLabel(ExcelTabSheet);
    FileLabel->setObjectName("FileLabel");
    excel->addWidget(FileLabel);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name) {
        auto* b = new QPushButton(ExcelTabSheet);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    ExcelRunButton = button("ExcelRunButton");
    ExcelImportButton = button("ExcelImportButton");
    ExcelImportAllButton = button("ExcelImportAllButton");
    buttons->addStretch(1);
    excel->addLayout(buttons);
    excel->addStretch(1);
    InfoPageControl->addTab(ExcelTabSheet, QString());
    // Importing every title at once is kept for the maker's own use.
    ExcelImportAllButton->hide();

    connect(ExcelRunButton, &QPushButton::clicked, this, [this] { ExcelRunButtonClick(); });
    connect(ExcelImportButton, &QPushButton::clicked, this, [this] { ExcelImportButtonClick(true); });
    connect(ExcelImportAllButton, &QPushButton::clicked, this, [this] { ExcelImportAllButtonClick(); });
    // The signals are connected after all tabs exist. Adding the first tab to an empty tab widget
    // already changes its current index, which would otherwise run RefreshPage on a page only
    // partly built.
    connect(TitlesTreeView, &QTreeWidget::currentItemChanged, this, [this] { RefreshPage(); });
    connect(InfoPageControl, &QTabWidget::currentChanged, this, [this] { RefreshPage(); });
}

std::string TMURZKDPDetailPane::GetPageCaption() const { return Tr("<PLK>Dane ZKDP<ENU>ZKDP data"); }

void TMURZKDPDetailPane::SetTexts()
{
    TQORDetailPane::SetTexts();
    TitlesLabel->setText(Q(Tr("<PLK>&Tytuły<ENU>&Titles")));
    InfoPanelLabel->setText(Q(Tr("<PLK>Wybierz tytuł<ENU>Select a title")));
    const char* tabs[4] = {"<PLK>Wydania<ENU>Issues", "<PLK>Nakład<ENU>Circulation", "<PLK>Sprzedaż<ENU>Sales",
                           "E&xcel"};
    for (int i = 0; i < 4; ++i)
        InfoPageControl->setTabText(i, Q(Tr(tabs[i])));
    ExcelRunButton->setText(Q(Tr("<PLK>Poka&ż<ENU>Sho&w")));
    ExcelImportButton->setText(Q(Tr("<PLK>&Importuj<ENU>&Import")));
    ExcelImportAllButton->setText(Q(Tr("<PLK>Importuj &wszystkie<ENU>Import &all")));
}

void TMURZKDPDetailPane::FirstIdle()
{
    TQORDetailPane::FirstIdle();
    if (Filled_)
        return;
    Filled_ = true;
    {
        // The signal is held back because a tab change would run RefreshPage before the tree has
        // its titles.
        const QSignalBlocker block(InfoPageControl);
        InfoPageControl->setCurrentIndex(0);
    }
    // FillTitles blocks the tree's signals while it selects the first node, so the page has to be
    // refreshed explicitly afterwards.
    FillTitles();
    RefreshPage();
}

void TMURZKDPDetailPane::UpdateContent()
{
    // A call that comes before the first idle does the filling itself. Later calls leave the tree
    // and its selection alone and only rebuild what is shown for the chosen title.
    if (!Filled_)
        FirstIdle();
    else
        RefreshPage();
}

void TMURZKDPDetailPane::FillTitles()
{
    // Clearing and filling the tree changes its current item. With the signals blocked, no refresh
    // runs against a tree that is half filled.
    const QSignalBlocker block(TitlesTreeView);
    TitlesTreeView->clear();
    if (TMUZPress* press = GetSurveyPress(&Survey_))
        MURFillPressTitlesTree(*TitlesTreeView, *press, [](QTreeWidgetItem& item, TMUZPressTitle& title) {
            // The node keeps a plain pointer to the title and does not own it, so the title has to
            // live as long as the node can be selected.
            SetItemObject(&item, &title);
        });
    if (TitlesTreeView->topLevelItemCount() > 0)
        TitlesTreeView->setCurrentItem(TitlesTreeView->topLevelItem(0));
}

TMUZPressTitle* TMURZKDPDetailPane::SelectedTitle() const
{
    QTreeWidgetItem* item = TitlesTreeView->currentItem();
    // The cast gives null for a node whose object is not a press title. Callers take null as
    // "nothing chosen" and return early or hide the tabs.
    return dynamic_cast<TMUZPressTitle*>(ItemObject(item));
}

// The title's file name is resolved against the location of the survey, and the result is then
// checked against the survey's folder made absolute. An unresolved name, a failure in making the
// folder absolute and a file outside the folder all give an empty string. Whether the file exists
// is left to the callers.
std::string TMURZKDPDetailPane::TitleFile(const TMUZPressTitle& title) const
{
    const std::string path = ResolveSurveyLocation(Survey_.FileName, title.FileName);
    if (path.empty())
        return {};
    // A link inside the folder may still lead out of it.
    std::error_code ec;
    const fs::path folder = fs::absolute(fs::path(Survey_.FileName), ec).parent_path();
    return !ec && IsPathInsideFolder(path, folder.string()) ? path : std::string();
}

std::string TMURZKDPDetailPane::FormatCount(double value)
{
    // The number is written without decimals and with the thousands separator of the current
    // language. CellValidate strips that separator again before it compares or converts, so the
    // two have to stay in step.
    return Format("%1.0n", {value}, GetLangManager().FormatSettings());
}

int TMURZKDPDetailPane::GridKind(int tab)
{
    switch (tab) {
    case 0: return MURZKDPKind_Issues;
    case 1: return MURZKDPKind_Circulation;
    default: return MURZKDPKind_Sales;
    }
}

void TMURZKDPDetailPane::RefreshPage()
{
    TMUZPressTitle* title = SelectedTitle();
    InfoPageControl->setVisible(title != nullptr);
    InfoPanelLabel->setVisible(title == nullptr);
    if (!title)
        return;
    // Only the visible grid is built. The others keep their earlier contents until their tab is
    // chosen, when the change signal brings control back here.
    const int tab = InfoPageControl->currentIndex();
    if (tab >= 0 && tab < 3)
        BuildGrid(tab);
    const bool hasFile = !title->FileName.empty();
    // The workbook tab is hidden for a title that names no file. If it is current at that moment,
    // Qt selects another tab, and the change signal runs this method again to build that tab's
    // grid.
    InfoPageControl->setTabVisible(3, hasFile);
    if (hasFile) {
        const std::string file = TitleFile(*title);
        std::error_code ec;
        // A name that TitleFile rejects is treated like a missing file: the label says so, and the
        // label, the open button and the import button are disabled.
        const bool exists = !file.empty() && fs::is_regular_file(file, ec);
        std::string text = title->FileName;
        if (!exists)
            text += " - " + Tr("<PLK>nie znaleziono pliku<ENU>file not found");
        FileLabel->setText(Q(text));
        for (QWidget* w : {static_cast<QWidget*>(FileLabel), static_cast<QWidget*>(ExcelRunButton),
                           static_cast<QWidget*>(ExcelImportButton)})
            w->setEnabled(exists);
    }
}

TMUZWave* TMURZKDPDetailPane::ColumnWave(int col) const
{
    TMUZWaveList* waves = Survey_.WaveList();
    // Column 0 holds the captions and column 1 the means, so waves start at column 2: column 5 is
    // the wave with index 3. Other columns give null.
    const int w = col - 2;
    return waves && w >= 0 && w < waves->Count() ? waves->GetItem(w) : nullptr;
}

TMURZKDPElem* TMURZKDPDetailPane::RowElem(const TMUZPressTitle* title, const TRow& row, TMUZWave* wave,
                                          int kind) const
{
    // The lookup goes from the narrowest key to the widest: region, then weekday, then the title
    // as a whole. A group or total row has neither region nor day and would reach the last case,
    // so the loops over rows test Editable before they call this.
    if (row.Region)
        return ZKDP_.FindElemByRegion(title, wave, row.Region, kind);
    if (row.Day)
        return ZKDP_.FindElemForDay(title, wave, row.Day->Weekday, kind);
    return ZKDP_.FindElem(title, wave, kind);
}

void TMURZKDPDetailPane::BuildGrid(int tab)
{
    TMUZPressTitle* title = SelectedTitle();
    if (!title)
        return;
    TQORGrid* grid = Grid(tab);
    TMURGridCells& cells = Cells(tab);
    const int kind = GridKind(tab);
    const int waves = Survey_.WaveList() ? Survey_.WaveList()->Count() : 0;
    std::vector<TRow>& rows = Rows_[static_cast<std::size_t>(tab)];
    // Rows_ is indexed by the grid row itself. The one empty entry stands for the heading row 0,
    // and each line then adds exactly one entry, which keeps the two aligned for CellValidate and
    // the totals.
    rows.assign(1, TRow{});
    // With -1, WriteTotals writes no total. The reset matters when the title before had a total
    // row and this one has none.
    RegionsTotalRow_[static_cast<std::size_t>(tab)] = -1;
    DaysTotalRow_[static_cast<std::size_t>(tab)] = -1;

    // The rows: a caption, whether it is a group or total row, the row.
    struct TLine {
        std::string Caption;
        bool Bold = false;
        bool Group = false;
        TRow Row;
    };
    std::vector<TLine> lines;
    if (title->Days != 0) {
        lines.push_back({Tr("<PLK>Dni<ENU>Days"), true, true, {}});
        // The total is in row 2 because the wave heading takes row 0 and the group caption row 1.
        // A title with five weekdays thus has its days in rows 3 to 7. A line inserted above the
        // total would have to move this number too.
        DaysTotalRow_[static_cast<std::size_t>(tab)] = 2;
        lines.push_back({Tr("<PLK>Razem<ENU>Total"), true, false, {}});
        TMUZPressDayList& days = title->GetDays();
        for (int i = 0; i < days.Count(); ++i)
            lines.push_back({GetDayName(days.Item(i)->Weekday), false, false, {true, nullptr, days.Item(i)}});
    } else if (kind == MURZKDPKind_Sales) {
        // Without weekdays, only the sales are broken down by region. The issues and circulation
        // tabs get a single line for the whole title, which is labelled as a total but is edited
        // directly.
        lines.push_back({Tr("<PLK>Regiony<ENU>Regions"), true, true, {}});
        RegionsTotalRow_[static_cast<std::size_t>(tab)] = 2;
        lines.push_back({Tr("<PLK>Razem<ENU>Total"), true, false, {}});
        TMUZPress* press = GetSurveyPress(&Survey_);
        if (TMUZRegionList* regions = press ? press->PressRegions() : nullptr)
            for (int i = 0; i < regions->Count(); ++i)
                lines.push_back({regions->GetItem(i)->GetFullName(), false, false, {true, regions->GetItem(i), nullptr}});
    } else {
        lines.push_back({Tr("<PLK>Razem<ENU>Total"), true, false, {true, nullptr, nullptr}});
    }

    const int cols = 2 + waves;
    cells.Reset(cols, 1 + static_cast<int>(lines.size()));
    grid->SetFrozen(1, 1);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int c = 0; c < cols; ++c)
        cells.Cell(c, 0).Colors = TMURGridCellColors::Fixed;
    TMURGridCells::TCell& mean = cells.Cell(1, 0);
    mean.Text = Q(Tr("<PLK>Średnia<ENU>Mean"));
    mean.FontStyle = 1;
    mean.Align = Qt::AlignHCenter;
    cells.Cell(0, 0).Heading = true;
    for (int w = 0; w < waves; ++w) {
        TMURGridCells::TCell& head = cells.Cell(w + 2, 0);
        head.Text = Q(Survey_.WaveList()->GetItem(w)->GetFullName());
        head.Align = Qt::AlignHCenter;
        head.Object = Survey_.WaveList()->GetItem(w);
        head.Heading = true;
    }
    mean.Heading = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        rows.push_back(lines[i].Row);
        TMURGridCells::TCell& caption = cells.Cell(0, row);
        caption.Text = Q(lines[i].Caption);
        caption.FontStyle = lines[i].Bold ? 1 : 0;
        caption.Colors = TMURGridCellColors::Fixed;
        if (lines[i].Group) {
            // The caption stretches over the full width of the grid, and the row gets neither
            // result nor edit cells. FitColumns leaves such a cell out of its measuring.
            caption.Span = QSize(cols, 1);
            for (int c = 1; c < cols; ++c)
                cells.Cell(c, row).Heading = true;
            continue;
        }
        for (int c = 1; c < cols; ++c) {
            TMURGridCells::TCell& cell = cells.Cell(c, row);
            cell.Align = Qt::AlignRight | Qt::AlignBottom;
            if (c >= 2 && lines[i].Row.Editable) {
                cell.Colors = TMURGridCellColors::Edit;
                cell.Object = ColumnWave(c);
                // A cell without a record that qualifies for this kind stays blank instead of
                // showing 0, so a missing figure can be told from a computed total.
                if (TMURZKDPElem* e = RowElem(title, lines[i].Row, ColumnWave(c), kind))
                    cell.Text = Q(FormatCount(CountOf(*e, kind)));
            } else {
                cell.Colors = TMURGridCellColors::Results;
            }
        }
    }
    // Totals and means read the rows through Rows_, so they come after the loop that fills it.
    // Means are written for editable rows only, which leaves the mean of a total row empty.
    for (int c = 2; c < cols; ++c)
        WriteTotals(tab, c, title);
    for (int row = 1; row < cells.Rows(); ++row)
        if (rows[static_cast<std::size_t>(row)].Editable)
            WriteMean(tab, row, title);
    cells.Changed();
    grid->ApplySpans();
    grid->ResetRowHeights();
    // The widths are measured from the cell texts, so this has to follow the last text written,
    // totals and means included.
    FitColumns(tab);
    // The first editable data cell, rows first. Placed there, it opens no editor: that would
    // take the focus from the titles the user is walking through.
    const QAbstractItemView::EditTriggers triggers = grid->editTriggers();
    grid->setEditTriggers(triggers & ~QAbstractItemView::CurrentChanged);
    for (int row = 1; row < cells.Rows(); ++row)
        if (rows[static_cast<std::size_t>(row)].Editable && cols > 2) {
            grid->setCurrentIndex(cells.index(row, 2));
            break;
        }
    grid->setEditTriggers(triggers);
}

void TMURZKDPDetailPane::WriteTotals(int tab, int col, const TMUZPressTitle* title)
{
    TMURGridCells& cells = Cells(tab);
    const std::vector<TRow>& rows = Rows_[static_cast<std::size_t>(tab)];
    const int kind = GridKind(tab);
    TMUZWave* wave = ColumnWave(col);
    // The sums are kept as doubles because several 32-bit counts together can exceed
    // 2,147,483,647. They are taken from the records and not from the cell texts, so formatting
    // plays no part in them.
    double regions = 0, days = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (!rows[r].Editable || !(rows[r].Region || rows[r].Day))
            continue;
        // The record is looked up for any kind and then asked for this grid's count, so one that
        // holds only other counts adds 0. Weekday counts of 1200, 0 and 800 give 2000. A column
        // without records shows a total of 0, not a blank.
        if (TMURZKDPElem* e = RowElem(title, rows[r], wave, MURZKDPKind_Any))
            (rows[r].Region ? regions : days) += CountOf(*e, kind);
    }
    if (const int row = RegionsTotalRow_[static_cast<std::size_t>(tab)]; row >= 0)
        cells.Cell(col, row).Text = Q(FormatCount(regions));
    if (const int row = DaysTotalRow_[static_cast<std::size_t>(tab)]; row >= 0)
        cells.Cell(col, row).Text = Q(FormatCount(days));
}

// Averages the row over the waves that have a count of this kind; the others enter neither the sum
// nor the weights. A circulation of 1000 with 20 issues in one wave and 1300 with 10 in another
// gives (20000 + 13000) / 30 = 1100, where a plain mean would be 1150. On the issues tab each
// weight is 1, which is the plain mean.
void TMURZKDPDetailPane::WriteMean(int tab, int row, const TMUZPressTitle* title)
{
    TMURGridCells& cells = Cells(tab);
    const TRow& line = Rows_[static_cast<std::size_t>(tab)][static_cast<std::size_t>(row)];
    const int kind = GridKind(tab);
    double sum = 0, weights = 0;
    for (int c = 2; c < cells.Cols(); ++c) {
        TMUZWave* wave = ColumnWave(c);
        double weight = 1;
        if (kind != MURZKDPKind_Issues) {
            // The issues of the title in the wave (of the row's weekday) weigh the count.
            const TMURZKDPElem* issues = line.Day ? ZKDP_.FindElemForDay(title, wave, line.Day->Weekday, MURZKDPKind_Issues)
                                                  : ZKDP_.FindElem(title, wave, MURZKDPKind_Issues);
            if (issues)
                weight = issues->Issues;
        }
        if (TMURZKDPElem* e = RowElem(title, line, wave, kind)) {
            weights += weight;
            sum += weight * CountOf(*e, kind);
        }
    }
    // A weight sum of 0 means that no wave had a figure to average, and the dashes then also avoid
    // a division by zero.
    cells.Cell(1, row).Text = weights == 0 ? QStringLiteral("--") : Q(FormatCount(sum / weights));
}

// The caption column gets its own width, while the mean and all waves share one, that of the
// widest text among them. A widest text of 70 gives 80 with the margin of 10, unless the limit
// from the preferences is lower. One long number therefore widens every data column.
void TMURZKDPDetailPane::FitColumns(int tab)
{
    TQORGrid* grid = Grid(tab);
    TMURGridCells& cells = Cells(tab);
    const TMURPrefsGrid& prefs = MURPrefsGrid();
    int fixed = 0, data = 0;
    for (int row = 0; row < cells.Rows(); ++row)
        for (int col = 0; col < cells.Cols(); ++col) {
            const TMURGridCells::TCell& cell = cells.Cell(col, row);
            // A spanning caption is drawn over several columns, so measuring it would widen the
            // first one without need.
            if (cell.Span.width() > 1)
                continue;
            const int width = grid->TextWidth(cell.Text, cell.FontStyle);
            (col == 0 ? fixed : data) = std::max(col == 0 ? fixed : data, width);
        }
    grid->setColumnWidth(0, std::min(fixed + 10, static_cast<int>(prefs.FixedMaxWidth)));
    for (int col = 1; col < cells.Cols(); ++col)
        grid->setColumnWidth(col, std::min(data + 10, static_cast<int>(prefs.ResultsMaxWidth)));
}

void TMURZKDPDetailPane::CellValidate(int tab, int col, int row, const QString& text)
{
    TMUZPressTitle* title = SelectedTitle();
    TMUZWave* wave = ColumnWave(col);
    const std::vector<TRow>& rows = Rows_[static_cast<std::size_t>(tab)];
    // A null wave also rules out the caption and mean columns, and the row test rules out the
    // heading and rows beyond the ones last built.
    if (!title || !wave || row <= 0 || row >= static_cast<int>(rows.size()))
        return;
    // The grid opens an editor on the current cell by itself, and closes it when the user moves
    // on; the text it was given, handed back, is no edit.
    const QString typed = QORRemoveThousandSeparators(text.trimmed());
    if (typed == QORRemoveThousandSeparators(Cells(tab).Cell(col, row).Text).trimmed())
        return;
    const TRow& line = rows[static_cast<std::size_t>(row)];
    const int kind = GridKind(tab);
    // One record holds all three counts, so the search accepts any kind. Typing sales where only a
    // circulation exists completes that record instead of adding a second one for the same place.
    TMURZKDPElem* elem = RowElem(title, line, wave, MURZKDPKind_Any);
    if (!elem) {
        auto made = std::make_unique<TMURZKDPElem>();
        made->Title = title;
        made->Wave = wave;
        made->Region = line.Region;
        made->Day = line.Day;
        elem = ZKDP_.Elems().AddNew(std::move(made));
    }
    // This refers into the record, so it must not be used once the record has been removed below.
    // The cell text is therefore written before the removal.
    std::int32_t& count = CountOf(*elem, kind);
    count =
        std::max(StrToIntDef(typed.isEmpty() ? std::string("0") : typed.toStdString(), count), 0);
    // A zero is shown as a blank cell, as it is when no record exists.
    Cells(tab).Cell(col, row).Text = count == 0 ? QString() : Q(FormatCount(count));
    // A record whose counts have all gone is dropped. This also takes back a new one made above
    // when the text typed comes to 0.
    if (!elem->HasCounts())
        ZKDP_.Elems().RemoveAndFree(elem);
    ZKDP_.Modified = true;
    // The edit touches one column total and one row mean, so only these are computed again. Both
    // read the records and so have to follow the change. The widths come last, since any of the
    // new texts may be longer.
    WriteTotals(tab, col, title);
    WriteMean(tab, row, title);
    FitColumns(tab);
}

bool TMURZKDPDetailPane::eventFilter(QObject* watched, QEvent* event)
{
    // Delete outside the editor opens the cell with its text erased.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        for (TQORGrid* grid : Grids_)
            if (watched == grid && !grid->IsEditing()) {
                grid->OpenEditor(true);
                // Reporting the event as handled keeps the grid from acting on the same key. While
                // an editor is open, Delete takes its normal way.
                return true;
            }
    return TQORDetailPane::eventFilter(watched, event);
}

// ---- the workbook --------------------------------------------------------------------------

void TMURZKDPDetailPane::ExcelRunButtonClick()
{
    TMUZPressTitle* title = SelectedTitle();
    if (!title)
        return;
    const std::string file = TitleFile(*title);
    std::error_code ec;
    // The file is looked up again at the click, because it may have gone since RefreshPage enabled
    // the button.
    if (!file.empty() && fs::is_regular_file(file, ec))
        ShellOpen(file); // asks before the document is opened
}

void TMURZKDPDetailPane::ExcelImportButtonClick(bool ask)
{
    TMUZPressTitle* title = SelectedTitle();
    if (!title)
        return;
    // For a title with figures, Yes clears them first, No imports over them so that records the
    // workbook does not cover remain, and Cancel stops. For a title without figures, any answer
    // but Yes stops. A call without questions never clears.
    bool clear = false;
    if (ask) {
        if (ZKDP_.HasTitle(title)) {
            const int answer = AskYesNoCancel("<PLK>Usunąć istniejące dane ZKDP tego tytułu przed importem?"
                                              "<ENU>Clear existing ZKDP data for this title before import?");
            if (answer == QORIdCancel)
                return;
            clear = answer == QORIdYes;
        } else if (AskYesNo("<PLK>Importować dane ZKDP dla tego tytułu?<ENU>Import ZKDP data for this title?") !=
                   QORIdYes) {
            return;
        }
    }
    const std::string file = TitleFile(*title);
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec))
        return;
    TQORWaitCursor wait;
    try {
        // The workbook is read whole before anything is cleared, so that a workbook that
        // cannot be read leaves the figures as they were.
        const TQORWorkbookReader workbook(file);
        if (clear)
            ZKDP_.DeleteTitle(title);
        // The upper end is at least 1, so the range stays valid for a workbook that reports no
        // sheets.
        StartProgress(Tr("<PLK>Importowanie...<ENU>Importing..."), 1, std::max(workbook.SheetCount(), 1));
        // Pending events go through between the sheets as the Esc check lets them, the user's
        // input and files handed over by a second start held back: a command or a survey
        // opened meanwhile would free the survey and this page under the import. Esc does not
        // stop an import.
        TQOREscAbortCheck pending;
        TMURZKDPImport(Survey_, ZKDP_, *title).ReadWorkbook(workbook, [&pending](int sheet) {
            SetProgressPos(sheet);
            pending.AbortRequested();
        });
        // Replace marks the data as changed only when it stores a record. After clearing, the data
        // has changed even if no sheet supplied anything, so the mark is set here as well.
        if (clear)
            ZKDP_.Modified = true;
    } catch (const std::exception& e) {
        // The wait cursor and the progress display are ended before the error box opens, so
        // neither remains while the user reads it. The page is still refreshed, to show whatever
        // the records hold at that point.
        wait.Restore();
        EndProgress();
        ShowErrorBox(ExceptionMessage(e));
        RefreshPage();
        return;
    }
    EndProgress();
    RefreshPage();
}

void TMURZKDPDetailPane::ExcelImportAllButtonClick()
{
    TMUZWaveList* waves = Survey_.WaveList();
    TMUZPress* press = GetSurveyPress(&Survey_);
    if (!waves || waves->Count() == 0 || !press)
        return;
    TMUZWave* last = waves->GetItem(waves->Count() - 1);
    TMUZRegionList* regions = press->PressRegions();
    std::string text;
    std::vector<QTreeWidgetItem*> nodes;
    // The nodes are gathered first, because the loop below changes the current item and runs an
    // import for each one. The tree is not refilled meanwhile, so the pointers stay valid.
    for (QTreeWidgetItemIterator it(TitlesTreeView); *it; ++it)
        nodes.push_back(*it);
    for (QTreeWidgetItem* node : nodes) {
        // The import works on the selected title, so each node has to be made current first. This
        // also runs RefreshPage for it.
        TitlesTreeView->setCurrentItem(node);
        TMUZPressTitle* title = SelectedTitle();
        if (!title || title->FileName.empty())
            continue;
        ExcelImportButtonClick(false);
        std::vector<std::string> sold;
        // Without a region list the count is 0, nothing is gathered and the title gets no line,
        // although its import has run.
        const int count = regions ? regions->Count() : 0;
        for (int r = 0; r < count; ++r)
            if (ZKDP_.FindElemByRegion(title, last, regions->GetItem(r), MURZKDPKind_Sales))
                sold.push_back(regions->GetItem(r)->ID);
        // A title with sales in none or in all of the regions needs no restriction and is left
        // out. With 3 regions sold out of 16, the line lists those three IDs, separated by commas
        // and ended by a semicolon.
        if (sold.empty() || static_cast<int>(sold.size()) == count)
            continue;
        text += "/* " + title->ID + " */ regions = ";
        for (std::size_t i = 0; i < sold.size(); ++i)
            text += (i ? ", " : "") + sold[i];
        text += ";\r\n";
    }
    // The list is written once after all imports, even if it is empty, so the file reflects this
    // run and not an earlier one. A failure to write is shown but does not undo the imported
    // figures.
    try {
        WriteFileAtomic(Survey_.GetDirectory() + "Regions.txt", text);
    } catch (const std::exception& e) {
        ShowErrorBox(ExceptionMessage(e));
    }
}
