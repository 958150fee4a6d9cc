/*
 * Lays a summaries grid under the inherited value grid in a splitter and keeps both filled and in
 * step. BuildGrid lets the base build its columns and row records, then sizes the summary cells to
 * the same column count. FillCells needs those records: it fills the values and has CalcSummaries
 * work out each insertions column. A typed count goes through ReadCount into its element, after
 * which only that column is summed again. Column widths are copied to the summaries after fitting,
 * while the current column and scroll position are matched at idle time.
 */
#include "panes/grids/inserts_pane.h"

#include "framework/delphi.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "panes/last_layouts.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"

#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

QOR_PANE_CLASS_IMPL(TMURParPaneInserts_Pane, TMURLastParDlgLayout)


TMURParPaneInserts_Pane::TMURParPaneInserts_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParPaneGridPane(owner, object)
{
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName("Splitter");
    Splitter->setChildrenCollapsible(false);
    SummariesPanel = new QFrame(this);
    SummariesPanel->setObjectName("SummariesPanel");
    auto* layout = new QVBoxLayout(SummariesPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    SummariesLabel = new QLabel(SummariesPanel);
    SummariesLabel->setObjectName("SummariesLabel");
    SummariesGrid = new TQORGrid(SummariesPanel);
    SummariesGrid->setObjectName("SummariesGrid");
    SummariesLabel->setBuddy(SummariesGrid);
    layout->addWidget(SummariesLabel);
    layout->addWidget(SummariesGrid, 1);
    SummaryCells_ = new TMURGridCells(this);
    SummaryCells_->ReadOnly = true;
    SummariesGrid->setModel(SummaryCells_);
    SummariesGrid->SetFrozen(0, 1);
    SummariesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Remembers the split as a fraction, so it survives a change of the pane's height: sizes of
    // 300 and 100 give 100 / 400 = 0.25. Moves made while ArrangeControls sets the sizes are
    // ignored, so rounding to whole pixels can't creep into the kept share.
    connect(Splitter, &QSplitter::splitterMoved, this, [this](int, int) {
        if (Arranging_)
            return;
        const QList<int> sizes = Splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            SummariesShare() = static_cast<double>(sizes.value(1)) / total;
    });
}

// One static value serves every pane of this class, and the reference lets the splitter handler
// write it. Nothing stores it, so each run starts at 0.3 again.
double& TMURParPaneInserts_Pane::SummariesShare()
{
    static double share = 0.3;
    return share;
}

void TMURParPaneInserts_Pane::PaneCreate()
{
    TMURParPaneGridPane::PaneCreate();
    // The order matters: the value grid must be splitter index 0 and the summaries index 1, as the
    // size handler and ArrangeControls count on it.
    Splitter->addWidget(SubParListPanel);
    Splitter->addWidget(SummariesPanel);
    PaneLayout->addWidget(Splitter, 1);
}

void TMURParPaneInserts_Pane::SetTexts()
{
    TMURParPaneGridPane::SetTexts();
    SubParListLabel->setText(QString::fromStdString(Tr("<PLK>&Wejścia<ENU>&Insertions")));
    SummariesLabel->setText(QString::fromStdString(Tr("<PLK>Pod&sumowania<ENU>&Summaries")));
}

void TMURParPaneInserts_Pane::ArrangeControls()
{
    TMURParPaneGridPane::ArrangeControls();
    // Without a height there is nothing to divide, and the kept share stays as it is. Otherwise
    // the summaries' part is rounded and the value grid takes the rest, so both add up exactly: a
    // height of 500 at 0.3 gives 150 and 350.
    const int total = Splitter->height();
    if (total <= 0)
        return;
    const int summaries = static_cast<int>(total * SummariesShare() + 0.5);
    Arranging_ = true;
    Splitter->setSizes({total - summaries, summaries});
    Arranging_ = false;
}

void TMURParPaneInserts_Pane::ApplicationEventsIdle()
{
    // No signal ties the two grids together; a new current column or a scroll in one reaches the
    // other at the next idle call.
    TMURParPaneGridPane::ApplicationEventsIdle();
    SyncGrids();
}

void TMURParPaneInserts_Pane::BuildGrid()
{
    // Must run first, since the summary cells take their column count from the grid it builds.
    TMURParPaneGridPane::BuildGrid();
    // The pointers are not owned. The list is gathered anew on every build, over all press-titles
    // parameters of the owning list; without such a list only the total row is left.
    Groups_.clear();
    if (TMURParList* list = GetPar().OwnerList)
        for (int i = 0; i < list->Count(); ++i)
            if (const auto* titles = dynamic_cast<const TMURParPressTitles*>(list->GetPar(i)))
                CollectParPressTitleGroups(*titles, Groups_);
    const int rows = static_cast<int>(Groups_.size()) + 1;
    SummaryCells_->Reset(Cells_->Cols(), rows);
    for (int r = 0; r < rows; ++r) {
        TMURGridCells::TCell& cell = SummaryCells_->Cell(0, r);
        cell.Colors = TMURGridCellColors::Fixed;
        if (r < static_cast<int>(Groups_.size())) {
            cell.Text = QString::fromStdString(Tr(Groups_[static_cast<std::size_t>(r)]->GetName()));
            cell.Object = Groups_[static_cast<std::size_t>(r)];
        } else {
            cell.Text = QString::fromStdString(Tr("<PLK>Total<ENU>Total"));
        }
    }
    SummariesGrid->ResetRowHeights();
}

void TMURParPaneInserts_Pane::FillCells()
{
    for (int c = 1; c < Cells_->Cols(); ++c) {
        auto* sub = dynamic_cast<TMURSubParInserts*>(ColumnSubPar(c));
        if (!sub)
            continue;
        // Starts below the header. RowRecs_ is indexed by grid row, so records and cells must come
        // from the same build; rows without a title are headings and hold no value.
        for (int r = 1; r < Cells_->Rows(); ++r) {
            const TMURParPaneGridRowRec& rec = RowRecs_[static_cast<std::size_t>(r)];
            if (!rec.Title)
                continue;
            // A title without an element gets an empty cell with a null object, which makes the
            // cell read-only.
            TMURSubElemInsertsPress* elem = sub->FindPressElem(rec.Title, ElemDay(rec));
            SetValueCell(c, r, elem ? QString::number(elem->GetCount()) : QString(), elem);
        }
        CalcSummaries(c);
    }
    Cells_->Changed();
}

// Counts are read from the elements and not from the cell texts, so an edit must reach its element
// before this is called. A missing element counts as 0.
void TMURParPaneInserts_Pane::CalcSummaries(int col)
{
    auto* sub = dynamic_cast<TMURSubParInserts*>(ColumnSubPar(col));
    if (!sub || col >= SummaryCells_->Cols())
        return;
    auto count = [sub](const TMUZPressTitle* title, int day) {
        const TMURSubElemInsertsPress* elem = sub->FindPressElem(title, day);
        return elem ? elem->GetCount() : 0;
    };
    auto put = [this, col](int row, long long sum) {
        TMURGridCells::TCell& cell = SummaryCells_->Cell(col, row);
        cell.Text = QString::number(sum);
        cell.Align = Qt::AlignRight;
        cell.Colors = TMURGridCellColors::Results;
    };
    for (std::size_t g = 0; g < Groups_.size(); ++g) {
        const auto* group = static_cast<const TMURSubParPressTitles*>(Groups_[g]);
        long long sum = 0;
        for (int e = 0; e < group->Elems().Count(); ++e) {
            const TMUZPressTitle* title = group->GetTitle(e);
            if (!title)
                continue;
            // A title with weekdays keeps one element per day, and a group with days of its own
            // narrows them; group days of 0 mean no narrowing. Title days 21 (bits 0, 2, 4) with
            // group days 20 (bits 2, 4) leave 20, so days 2 and 4 are added.
            if (title->Days != 0) {
                TQORDaySet days = title->Days;
                if (group->Days != 0)
                    days &= group->Days;
                for (int d = 0; d < QORDayCount; ++d)
                    if (days & (1u << d))
                        sum += count(title, d);
            } else {
                sum += count(title, 0);
            }
        }
        put(static_cast<int>(g), sum);
    }
    // The total adds up the value grid's rows, not the group rows above it, so it need not equal
    // their sum, for instance when groups share a title.
    long long total = 0;
    for (int r = 1; r < Cells_->Rows(); ++r) {
        const TMURParPaneGridRowRec& rec = RowRecs_[static_cast<std::size_t>(r)];
        if (rec.Title)
            total += count(rec.Title, ElemDay(rec));
    }
    put(SummaryCells_->Rows() - 1, total);
    SummaryCells_->Changed();
}

int TMURParPaneInserts_Pane::SubParListGridGetEditorType(int, int) { return QORGridEditPositive; }

int TMURParPaneInserts_Pane::ReadCount(const QString& text, int old)
{
    const QString t = text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(t).hasMatch())
        return StrToIntDef(t.toStdString(), old);
    // A run of digits too long for an integer is still a count, which the element clamps: 250
    // and 99999999999 both give the largest.
    bool ok = false;
    // The pattern has let through only digits with an optional sign, so a failure here means the
    // number is too long for 64 bits, and the sign picks the end of the range.
    const qlonglong value = t.toLongLong(&ok);
    if (!ok)
        return t.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                              : std::numeric_limits<int>::max();
    // Numbers that fit 64 bits but not an int are cut here: 99999999999 becomes 2147483647 instead
    // of wrapping round in the cast.
    return static_cast<int>(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

void TMURParPaneInserts_Pane::SubParListGridCellValidate(int col, int row, const QString& text, int choice)
{
    if (row == 0) {
        TMURParPaneGridPane::SubParListGridCellValidate(col, row, text, choice);
        return;
    }
    TMURGridCells::TCell& cell = Cells_->Cell(col, row);
    auto* elem = dynamic_cast<TMURSubElemInserts*>(cell.Object);
    if (!elem)
        return;
    elem->SetCount(ReadCount(text, elem->GetCount()));
    // The text is taken back from the element, so the cell shows the count that was kept and not
    // the one typed.
    cell.Text = QString::number(elem->GetCount());
    CalcSummaries(col);
}

// Both grids share one width per column, so the summary texts count too; otherwise a long group
// name or a large sum could be cut off.
int TMURParPaneInserts_Pane::GetColumnTextWidth(int col)
{
    int widest = TMURParPaneGridPane::GetColumnTextWidth(col);
    if (col < SummaryCells_->Cols())
        for (int r = 0; r < SummaryCells_->Rows(); ++r)
            widest = std::max(widest, CellTextWidth(*SummaryCells_, col, r));
    return widest;
}

void TMURParPaneInserts_Pane::FitColumns()
{
    TMURParPaneGridPane::FitColumns();
    for (int c = 0; c < Cells_->Cols() && c < SummaryCells_->Cols(); ++c)
        SummariesGrid->setColumnWidth(c, SubParListGrid->columnWidth(c));
    SyncGrids();
}

void TMURParPaneInserts_Pane::SyncGrids()
{
    if (SummaryCells_->Cols() != Cells_->Cols())
        return; // the next build brings them in step
    // The summaries lead only while they have the focus; in all other cases the value grid does.
    const bool summariesLead = SummariesGrid->hasFocus();
    TQORGrid* leader = summariesLead ? SummariesGrid : SubParListGrid;
    TQORGrid* follower = summariesLead ? SubParListGrid : SummariesGrid;
    const int col = leader->currentIndex().column();
    if (col >= 1 && follower->currentIndex().column() != col) {
        // The follower keeps its own row and changes only the column. If it has no current row
        // yet, the value grid starts at row 1, below its header, and the summaries at row 0.
        int row = follower->currentIndex().row();
        if (row < 0)
            row = follower == SubParListGrid ? 1 : 0;
        const QModelIndex target = follower->model()->index(row, col);
        // Skips cells that can't be current, and a row that doesn't exist, as an invalid index has
        // no flags.
        if (target.flags() & Qt::ItemIsEnabled)
            follower->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    }
    // Done last, because making a cell current may itself scroll the follower.
    follower->horizontalScrollBar()->setValue(leader->horizontalScrollBar()->value());
}
