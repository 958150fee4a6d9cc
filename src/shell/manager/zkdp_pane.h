#pragma once
// The press-audit page of the survey manager: the audit figures (issues, circulation and sales)
// of the chosen press title per wave, and per weekday or region, in three editable grids, and
// their import from the workbook that the title names.
#include "framework/gui/master_detail.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TMURGridCells;
class TMURSurvey;
class TMURZKDP;
class TMURZKDPElem;
class TMUZPressDay;
class TMUZPressTitle;
class TMUZRegion;
class TMUZWave;
class TQORGrid;
class TQORWorkbookReader;

// The Polish month labels that the title layout of a workbook names its waves by, the first
// wave first. Waves beyond the table have no label and match no row.
inline constexpr std::array<const char*, 9> MURZKDPMonthLabels{
    "stycze\xc5\x84", "luty", "marzec", "kwiecie\xc5\x84", "maj", "czerwiec", "lipiec", "sierpie\xc5\x84", "wrzesie\xc5\x84"};

// Reads the audit figures of one press title from a workbook into the audit data. Three
// layouts, chosen by the sheet's trimmed name:
// - "Wydania 2003" (titles with weekdays): per wave w and weekday d of the title, row
//   w * 7 + d + 4: issues in column 9, circulation in 10, sales in 16;
// - "2003" (titles without weekdays): from row 4 on, a row whose first column (blanks
//   removed) is the wave's month label holds issues in column 2, circulation in 10 and sales
//   in 16; a wave without its row is skipped and the next one compared with the same row;
// - "Geo <numeral> 2003": the regions' sales of the wave with that roman month numeral, region
//   r at row r mod 6 + 2, column (r div 6) * 3 + 2.
// Every record is read whole before it replaces the earlier one; a cell that is no number ends
// the reading of its sheet, leaving the records replaced before it and the earlier figures of
// the rest.
class TMURZKDPImport {
public:
    TMURZKDPImport(TMURSurvey& survey, TMURZKDP& zkdp, TMUZPressTitle& title);

    // Every sheet of the workbook, in order; after each, the progress step.
    void ReadWorkbook(const TQORWorkbookReader& workbook, const std::function<void(int sheet)>& progress = {});
    // One sheet (1-based); raises on a cell that is no number.
    void ReadSheet(const TQORWorkbookReader& workbook, int sheet);

private:
    void ReadDays(const TQORWorkbookReader& workbook, int sheet);
    void ReadMonths(const TQORWorkbookReader& workbook, int sheet);
    void ReadRegions(const TQORWorkbookReader& workbook, int sheet, int wave);
    // Removes every record of the title and wave with the day (or none) and the region (or
    // none), then adds the new one.
    void Replace(TMUZWave* wave, TMUZPressDay* day, TMUZRegion* region, std::int32_t circulation,
                 std::int32_t issues, std::int32_t sales);

    TMURSurvey& Survey_;
    TMURZKDP& ZKDP_;
    TMUZPressTitle& Title_;
};

class TMURZKDPDetailPane : public TQORDetailPane {
    Q_OBJECT
public:
    TMURZKDPDetailPane(QWidget* parent, TMURSurvey& survey, TMURZKDP& zkdp);

    std::string GetPageCaption() const override;
    void SetTexts() override;
    // The titles, the first tab and the page of the chosen title (once).
    void FirstIdle() override;
    void UpdateContent() override;

    // The page for the chosen node: the grid of the active tab, the workbook tab.
    void RefreshPage();
    // Builds the grid of the tab (0 issues, 1 circulation, 2 sales) for the chosen title.
    void BuildGrid(int tab);

    // Opens the chosen title's workbook on the desktop (asking first).
    void ExcelRunButtonClick();
    // Imports the chosen title's workbook; ask: the questions before it.
    void ExcelImportButtonClick(bool ask = true);
    // Imports every title's workbook and lists, in "Regions.txt" of the survey's folder, the
    // regions with sales in the last wave of each title sold in some regions only.
    void ExcelImportAllButtonClick();

    TMUZPressTitle* SelectedTitle() const;
    // The workbook of the title inside the survey's folder; empty when it names none or one
    // outside the folder.
    std::string TitleFile(const TMUZPressTitle& title) const;
    // The count written as the grids write counts ("%1.0n").
    static std::string FormatCount(double value);
    // The count kind of a tab's grid.
    static int GridKind(int tab);

    TMURGridCells& Cells(int tab) const { return *Cells_[static_cast<std::size_t>(tab)]; }
    TQORGrid* Grid(int tab) const { return Grids_[static_cast<std::size_t>(tab)]; }

    QLabel* TitlesLabel;
    QTreeWidget* TitlesTreeView;
    QFrame* InfoPanel;
    QLabel* InfoPanelLabel;
    QTabWidget* InfoPageControl;
    TQORGrid* IssuesGrid;
    TQORGrid* CirculationGrid;
    TQORGrid* SalesGrid;
    QWidget* ExcelTabSheet;
    QLabel* FileLabel;
    QPushButton* ExcelRunButton;
    QPushButton* ExcelImportButton;
    QPushButton* ExcelImportAllButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A grid row: editable, and the region or day it stands for.
    struct TRow {
        bool Editable = false;
        TMUZRegion* Region = nullptr;
        TMUZPressDay* Day = nullptr;
    };

    void FillTitles();
    // The row's record of the title and wave qualifying for the kind; null when none. The
    // callers look the chosen title up once per grid they build or cell they take.
    TMURZKDPElem* RowElem(const TMUZPressTitle* title, const TRow& row, TMUZWave* wave, int kind) const;
    // The totals of the column and the mean of the row, of the title the grid shows.
    void WriteTotals(int tab, int col, const TMUZPressTitle* title);
    void WriteMean(int tab, int row, const TMUZPressTitle* title);
    void FitColumns(int tab);
    void CellValidate(int tab, int col, int row, const QString& text);
    TMUZWave* ColumnWave(int col) const;

    TMURSurvey& Survey_;
    TMURZKDP& ZKDP_;
    std::array<TQORGrid*, 3> Grids_{};
    std::array<TMURGridCells*, 3> Cells_{};
    std::array<std::vector<TRow>, 3> Rows_;
    std::array<int, 3> RegionsTotalRow_{-1, -1, -1};
    std::array<int, 3> DaysTotalRow_{-1, -1, -1};
    bool Filled_ = false;
};
