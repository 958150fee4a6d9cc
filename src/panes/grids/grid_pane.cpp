/*
 * Edits a parameter made of several sub-parameters as a grid: one column for each sub-parameter,
 * one row for each press title or title and day. TMURGridCells is a plain table of cells that asks
 * the pane, through callbacks, which editor to use and what to do with entered text. Loading
 * builds the frame of captions first, then fills the values, then fits the widths, and it leaves
 * row records that tell which title and day a row stands for. The commands that add, copy, delete
 * or move a column change the parameter and then reload the whole grid, so positions held from
 * before are out of date. Column 0 and row 0 hold captions and names, which is why a column number
 * is one more than its sub-parameter's index.
 */
#include "panes/grids/grid_pane.h"

#include "framework/colors.h"
#include "framework/delphi.h"
#include "framework/gui/chart_view.h"
#include "framework/gui/controls.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/weekdays.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/press_pars.h"
#include "reports/rep_settings.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// ---- TMURGridCells ----

TMURGridCells::TMURGridCells(QObject* parent) : QAbstractTableModel(parent) { Reset(1, 1); }

// Discards all cells and starts again with blank ones, so references obtained from Cell before are
// no longer valid. At least one row and one column remain, which keeps the corner indexes used by
// Changed valid.
void TMURGridCells::Reset(int cols, int rows)
{
    beginResetModel();
    Cols_ = std::max(cols, 1);
    Rows_ = std::max(rows, 1);
    Cells_.assign(static_cast<std::size_t>(Cols_) * static_cast<std::size_t>(Rows_), TCell{});
    endResetModel();
}

// Reports the whole table, because one entry may alter other cells as well.
void TMURGridCells::Changed() { emit dataChanged(index(0, 0), index(Rows_ - 1, Cols_ - 1)); }

// The table is flat: a valid parent is a cell, and cells have no children.
int TMURGridCells::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows_; }

int TMURGridCells::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Cols_; }

namespace {

// The preferences are read at each request, so changed colours show at the next repaint. The kind
// None gives an invalid colour, which data turns into an empty answer, leaving the choice to the
// view.
QColor CellColor(TMURGridCellColors kind, bool font)
{
    const TMURPrefsGrid& g = MURPrefsGrid();
    switch (kind) {
    case TMURGridCellColors::Fixed:
        return ToQColor(font ? g.FixedFontColor : g.FixedCellColor);
    case TMURGridCellColors::Edit:
        return ToQColor(font ? g.EditFontColor : g.EditCellColor);
    case TMURGridCellColors::Results:
        return ToQColor(font ? g.ResultsFontColor : g.ResultsCellColor);
    case TMURGridCellColors::None:
        break;
    }
    return {};
}

} // namespace

QVariant TMURGridCells::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= Cols_ || index.row() >= Rows_)
        return {};
    const TCell& cell = Cell(index.column(), index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cell.Text;
    case Qt::EditRole:
        // Value rows are edited without grouping: "12 500" opens as "12500" where the space is the
        // thousand separator. Row 0 holds names, in which the same character may be meant, so they
        // are passed on unchanged.
        return index.row() > 0 ? QORRemoveThousandSeparators(cell.Text) : cell.Text;
    case Qt::TextAlignmentRole:
        return int(cell.Align | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const QColor c = CellColor(cell.Colors, false);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = CellColor(cell.Colors, true);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case QORGridFontStyleRole:
        return cell.FontStyle;
    case QORGridSpanRole:
        return cell.Span;
    // Both callbacks are optional; without them a cell has the normal editor and an empty choice
    // list.
    case QORGridEditorRole:
        return EditorType ? EditorType(index.column(), index.row()) : int(QORGridEditNormal);
    case QORGridComboItemsRole:
        return ComboItems ? ComboItems(index.column(), index.row()) : QStringList();
    default:
        return {};
    }
}

// Captions in column 0 and heading rows cannot even be selected. Other cells can be, but editing
// also needs an object behind the cell, so blank filler cells stay closed. This holds for row 0
// too, where the object is the sub-parameter being named.
Qt::ItemFlags TMURGridCells::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() == 0 || index.column() >= Cols_ || index.row() >= Rows_)
        return Qt::NoItemFlags;
    const TCell& cell = Cell(index.column(), index.row());
    if (cell.Heading)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!ReadOnly && cell.Object)
        f |= Qt::ItemIsEditable;
    return f;
}

// A pick from a combo box comes in two calls: the choice role first leaves its number in Choice_,
// then the edit role brings the text and uses that number up. Typed text comes without the first
// call.
bool TMURGridCells::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    if (role == QORGridComboChoiceRole) {
        Choice_ = value.toInt();
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // Taken and reset before Validate runs, so a choice can serve only the entry it came with.
    const int choice = Choice_;
    Choice_ = -1;
    // The model does not store the text itself. Validate decides what the cell shows, and the
    // notice that follows makes the view read it again even when the entry was turned down.
    if (Validate)
        Validate(index.column(), index.row(), value.toString(), choice);
    Changed();
    return true;
}

// ---- TMURParPaneGridPane ----

TMURParPaneGridPane::TMURParPaneGridPane(QWidget* owner, TMURRWObject& object)
    : TMURParPanel_Frame(owner, object)
{
    SubParToolBar = new QToolBar(this);
    SubParToolBar->setObjectName("SubParToolBar");
    auto action = [this](const char* name) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        return a;
    };
    SubParNewAction = action("SubParNewAction");
    SubParDelAction = action("SubParDelAction");
    SubParMoveUpAction = action("SubParMoveUpAction");
    SubParMoveDownAction = action("SubParMoveDownAction");
    SubParCopyAction = action("SubParCopyAction");
    SubParToolBar->setIconSize(QSize(16, 16));
    AddToolBarButtons(SubParToolBar, {
                                         {SubParNewAction, QStyle::SP_FileIcon},
                                         {SubParDelAction, QStyle::SP_TrashIcon},
                                         {},
                                         {SubParMoveUpAction, QStyle::SP_ArrowLeft},
                                         {SubParMoveDownAction, QStyle::SP_ArrowRight},
                                         {},
                                         {SubParCopyAction, QStyle::SP_FileLinkIcon},
                                     });
    connect(SubParNewAction, &QAction::triggered, this, [this] { NewSubPar(); });
    connect(SubParCopyAction, &QAction::triggered, this, [this] { CopySubPar(); });
    connect(SubParDelAction, &QAction::triggered, this, [this] { DeleteSubPar(); });
    // Up and down in the names mean left and right on screen, since the elements are columns: -1
    // goes towards the first one.
    connect(SubParMoveUpAction, &QAction::triggered, this, [this] { MoveSubPar(-1); });
    connect(SubParMoveDownAction, &QAction::triggered, this, [this] { MoveSubPar(1); });

    SubParListPanel = new QFrame(this);
    SubParListPanel->setObjectName("SubParListPanel");
    auto* listLayout = new QVBoxLayout(SubParListPanel);
    listLayout->setContentsMargins(4, 4, 4, 4);
    SubParListLabel = new QLabel(SubParListPanel);
    SubParListLabel->setObjectName("SubParListLabel");
    SubParListGrid = new TQORGrid(SubParListPanel);
    SubParListGrid->setObjectName("SubParListGrid");
    SubParListLabel->setBuddy(SubParListGrid);
    listLayout->addWidget(SubParListLabel);
    listLayout->addWidget(SubParListGrid, 1);

    // The model knows nothing of parameters; these callbacks send its questions to the pane. The
    // pane owns the model as its parent, so the captured pointer stays valid while the model is in
    // use.
    Cells_ = new TMURGridCells(this);
    // Row 0 is for names and gets the plain text editor without asking the pane.
    Cells_->EditorType = [this](int col, int row) {
        return row > 0 ? SubParListGridGetEditorType(col, row) : int(QORGridEditNormal);
    };
    Cells_->ComboItems = [this](int col, int row) { return SubParListGridComboItems(col, row); };
    Cells_->Validate = [this](int col, int row, const QString& text, int choice) {
        SubParListGridCellValidate(col, row, text, choice);
    };
    SubParListGrid->setModel(Cells_);
    SubParListGrid->SetFrozen(0, 1);
    SubParListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(SubParListGrid, &TQORGrid::AcceptRequested, this, [this] {
        if (OnAcceptRequest)
            OnAcceptRequest();
    });
}

void TMURParPaneGridPane::PaneCreate()
{
    TMURParPanel_Frame::PaneCreate();
    // The name panel sits right under the wizard header (at the top while the header is
    // hidden).
    PaneLayout->removeWidget(NamePanel);
    // The name panel is taken out first, so the position found here does not count its old place.
    // A header at 0 puts the panel at 1; a header that is not in the layout gives -1 and so the
    // top.
    PaneLayout->insertWidget(PaneLayout->indexOf(WizHeaderPanel) + 1, NamePanel);
    PaneLayout->addWidget(SubParToolBar);
    PaneLayout->addWidget(SubParListPanel, 1);
}

void TMURParPaneGridPane::SetTexts()
{
    TMURParPanel_Frame::SetTexts();
    SubParNewAction->setToolTip(QString::fromStdString(Tr("<PLK>Utwórz nowy<ENU>Create new")));
    SubParDelAction->setToolTip(QString::fromStdString(Tr("<PLK>Usuń wybrane elementy<ENU>Remove selected elements")));
    SubParMoveUpAction->setToolTip(QString::fromStdString(Tr("<PLK>Przesuń element w lewo<ENU>Move element left")));
    SubParMoveDownAction->setToolTip(
        QString::fromStdString(Tr("<PLK>Przesuń element w prawo<ENU>Move element right")));
    SubParCopyAction->setToolTip(QString::fromStdString(Tr("<PLK>Kopiuj element<ENU>Copy element")));
    // The text is copied from the tool tip, so both change together with the language.
    for (QAction* a : {SubParNewAction, SubParDelAction, SubParMoveUpAction, SubParMoveDownAction, SubParCopyAction})
        a->setText(a->toolTip());
}

// The cast is unchecked: the pane must be created for a parameter of this kind.
TMURParMulti& TMURParPaneGridPane::Multi() const { return static_cast<TMURParMulti&>(GetPar()); }

// Column 1 stands for index 0. Null for the caption column, for the filler column shown when there
// are no sub-parameters, and for -1, the column of an invalid index.
TMURSubPar* TMURParPaneGridPane::ColumnSubPar(int col) const
{
    const int i = col - 1;
    return i >= 0 && i < Multi().SubPars().Count() ? Multi().SubPars().GetSubPar(i) : nullptr;
}

TMURSubPar* TMURParPaneGridPane::CurrentSubPar() const
{
    return ColumnSubPar(SubParListGrid->currentIndex().column());
}

bool TMURParPaneGridPane::Editing() const { return SubParListGrid->IsEditing(); }

// While a cell editor is open its text may not have reached the parameter yet, so the pane allows
// neither accepting nor cancelling until the entry is finished.
bool TMURParPaneGridPane::CanAccept() { return !Editing() && TMURParPanel_Frame::CanAccept(); }

bool TMURParPaneGridPane::CanCancel() { return !Editing() && TMURParPanel_Frame::CanCancel(); }

// Selecting another column is not connected to the buttons; the idle call brings them up to date.
void TMURParPaneGridPane::ApplicationEventsIdle()
{
    TMURParPanel_Frame::ApplicationEventsIdle();
    SupParActionListUpdate();
}

// With three elements and the last one current, the index is 2: moving left is allowed and moving
// right is not, as 2 is not below 3 - 1. The last remaining element cannot be deleted.
void TMURParPaneGridPane::SupParActionListUpdate()
{
    const int count = Multi().SubPars().Count();
    TMURSubPar* current = CurrentSubPar();
    const int index = current ? Multi().SubPars().IndexOf(current) : -1;
    SubParNewAction->setEnabled(true);
    SubParCopyAction->setEnabled(current != nullptr);
    SubParDelAction->setEnabled(current != nullptr && count > 1);
    SubParMoveUpAction->setEnabled(current != nullptr && index > 0);
    SubParMoveDownAction->setEnabled(current != nullptr && index < count - 1);
}

// The day of a row counts only for a title that has days; otherwise 0 is given, as also for a
// heading or filler row without a title.
int TMURParPaneGridPane::ElemDay(const TMURParPaneGridRowRec& rec)
{
    return rec.Title && rec.Title->Days != 0 ? rec.Day : 0;
}

// The order matters: BuildGrid sizes the table and clears it, FillCells puts values into it, and
// FitColumns measures the finished texts.
void TMURParPaneGridPane::LoadFromObject()
{
    TMURParPanel_Frame::LoadFromObject();
    SubParListGrid->setUpdatesEnabled(false);
    BuildGrid();
    FillCells();
    FitColumns();
    // Looks for the first row with a title, passing over headings: if row 1 is a heading, row 2
    // becomes current. The search ends at the last row, which is taken even without a title.
    // Column 1 exists even when there are no sub-parameters.
    int row = 1;
    while (row < Cells_->Rows() - 1 && !RowRecs_[static_cast<std::size_t>(row)].Title)
        ++row;
    SubParListGrid->setCurrentIndex(Cells_->index(std::min(row, Cells_->Rows() - 1), 1));
    SubParListGrid->setUpdatesEnabled(true);
    SupParActionListUpdate();
}

// Leaves the value cells blank here. It is called when the captions and row records are ready and
// the widths are not yet measured.
void TMURParPaneGridPane::FillCells() {}

// Collects captions, heading marks and row records side by side, each indexed by grid row with row
// 0 reserved for the names. Take title A without days, B with one day and C with two: A fills row
// 1, B row 2 with its day in brackets, C a heading in row 3 and its days in rows 4 and 5. A title
// that has days but none in use gets no row.
void TMURParPaneGridPane::BuildGrid()
{
    RowRecs_.assign(1, TMURParPaneGridRowRec{});
    std::vector<QString> captions(1);
    std::vector<bool> headings(1, false);
    // A parameter outside a list has no titles to show and gets the single filler row.
    if (TMURParList* list = GetPar().OwnerList) {
        const TMURPressTitleList titles = CollectListPressTitles(*list);
        const TMURPressTitleDaySetArr days = CollectListPressTitleDays(*list, titles);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            TMUZPressTitle* title = titles[i];
            // Should the day sets be fewer than the titles, the rest count as having no days.
            const TQORDaySet set = i < days.size() ? days[i] : 0;
            const int k = CountDays(set);
            const QString name = QString::fromStdString(Tr(title->GetFullName()));
            if (title->Days == 0) {
                captions.push_back(name);
                headings.push_back(false);
                RowRecs_.push_back({title, 0});
            } else if (k == 1) {
                captions.push_back(name + " [" + QString::fromStdString(DaySetToShortText(set, ":")) + "]");
                headings.push_back(false);
                RowRecs_.push_back({title, static_cast<std::uint8_t>(GetFirstDay(set, 0))});
            } else if (k > 1) {
                captions.push_back(name);
                headings.push_back(true);
                // The record of a heading stays empty, and its missing title is how LoadFromObject
                // recognises the row.
                RowRecs_.push_back({});
                // Bit d of the set stands for day d, so a set of 5 gives rows for days 0 and 2.
                for (int d = 0; d < QORDayCount; ++d)
                    if (set & (1u << d)) {
                        captions.push_back("  " + QString::fromStdString(GetDayName(d)));
                        headings.push_back(false);
                        RowRecs_.push_back({title, static_cast<std::uint8_t>(d)});
                    }
            }
        }
    }
    const int subPars = Multi().SubPars().Count();
    // The grid keeps at least one row and one column beside the captions, so there is always a
    // cell that can be made current.
    const int rows = std::max(static_cast<int>(captions.size()), 2);
    const int cols = std::max(1 + subPars, 2);
    // Gives the filler row a record as well, so that a grid row can be used as an index into the
    // records without a further test.
    RowRecs_.resize(static_cast<std::size_t>(rows));
    Cells_->Reset(cols, rows);
    for (int c = 1; c < cols; ++c) {
        TMURGridCells::TCell& cell = Cells_->Cell(c, 0);
        cell.Align = Qt::AlignHCenter;
        cell.Colors = TMURGridCellColors::Edit;
        if (TMURSubPar* sub = ColumnSubPar(c)) {
            cell.Text = QString::fromStdString(Tr(sub->GetName()));
            // The object is what opens the name cell for editing; the filler column has none.
            cell.Object = sub;
        }
    }
    Cells_->Cell(0, 0).Colors = TMURGridCellColors::Fixed;
    for (int r = 1; r < rows; ++r) {
        TMURGridCells::TCell& cell = Cells_->Cell(0, r);
        cell.Colors = TMURGridCellColors::Fixed;
        if (static_cast<std::size_t>(r) < captions.size()) {
            cell.Text = captions[static_cast<std::size_t>(r)];
            // The heading spans the whole width, and all cells below the span are marked too,
            // since flags judges each cell by its own mark.
            if (headings[static_cast<std::size_t>(r)]) {
                cell.Span = QSize(cols, 1);
                for (int c = 0; c < cols; ++c)
                    Cells_->Cell(c, r).Heading = true;
            }
        }
    }
    // Called again after the table is filled, because the spans were set only after the model's
    // reset.
    SubParListGrid->ApplySpans();
    SubParListGrid->ResetRowHeights();
}

// An object makes the cell editable unless the grid is read-only; null keeps it closed. No change
// is signalled from here: within an edit, setData does that once Validate has returned.
void TMURParPaneGridPane::SetValueCell(int col, int row, const QString& text, TQORObject* object)
{
    TMURGridCells::TCell& cell = Cells_->Cell(col, row);
    cell.Text = text;
    cell.Object = object;
    cell.Align = Qt::AlignRight;
    cell.Colors = TMURGridCellColors::Edit;
}

// Spanning and empty cells ask for no width, so a long heading does not widen column 0. Leading
// blanks are counted twice: a day caption with two of them is measured with two more at its end,
// which leaves the same margin on the right as the indent on the left.
int TMURParPaneGridPane::CellTextWidth(const TMURGridCells& cells, int col, int row) const
{
    const TMURGridCells::TCell& cell = cells.Cell(col, row);
    if (cell.Span != QSize(1, 1) || cell.Text.isEmpty())
        return 0;
    int lead = 0;
    while (lead < cell.Text.size() && cell.Text[lead] == QLatin1Char(' '))
        ++lead;
    return SubParListGrid->TextWidth(cell.Text + QString(lead, QLatin1Char(' ')), cell.FontStyle);
}

int TMURParPaneGridPane::GetColumnTextWidth(int col)
{
    int widest = 0;
    for (int r = 0; r < Cells_->Rows(); ++r)
        widest = std::max(widest, CellTextWidth(*Cells_, col, r));
    return widest;
}

// The value columns share one width, taken from the widest text in any of them. If the widest
// texts measure 50 and 80, both columns get 90, unless the preferences set a lower limit. The
// caption column is fitted separately, with its own limit.
void TMURParPaneGridPane::FitColumns()
{
    const TMURPrefsGrid& g = MURPrefsGrid();
    SubParListGrid->setColumnWidth(0, std::min(GetColumnTextWidth(0) + 10, static_cast<int>(g.FixedMaxWidth)));
    int widest = 0;
    for (int c = 1; c < Cells_->Cols(); ++c)
        widest = std::max(widest, GetColumnTextWidth(c));
    const int width = std::min(widest + 10, static_cast<int>(g.ResultsMaxWidth));
    for (int c = 1; c < Cells_->Cols(); ++c)
        SubParListGrid->setColumnWidth(c, width);
}

// The plain editor for all cells; the empty choice list below goes with it.
int TMURParPaneGridPane::SubParListGridGetEditorType(int, int) { return QORGridEditNormal; }

QStringList TMURParPaneGridPane::SubParListGridComboItems(int, int) { return {}; }

// Handles renaming in row 0 and ignores entries in value rows. Trimming only serves to detect a
// blank text, which keeps the old name; any other text is stored as typed. The cell is then filled
// from the sub-parameter, so it shows the name really in force.
void TMURParPaneGridPane::SubParListGridCellValidate(int col, int row, const QString& text, int)
{
    if (row != 0)
        return;
    TMURSubPar* sub = ColumnSubPar(col);
    if (!sub)
        return;
    if (!text.trimmed().isEmpty())
        sub->SetName(text.toStdString());
    Cells_->Cell(col, 0).Text = QString::fromStdString(Tr(sub->GetName()));
}

// Loads again and moves to the wanted column, brought into range. After deleting the last of three
// elements, column 3 is asked for, the table has columns 0 to 2, and column 2 is chosen. The row
// is the one LoadFromObject picked, not the one current before.
void TMURParPaneGridPane::ReloadAt(int col)
{
    LoadFromObject();
    const int c = std::clamp(col, 1, Cells_->Cols() - 1);
    int row = SubParListGrid->currentIndex().row();
    if (row < 1)
        row = 1;
    SubParListGrid->setCurrentIndex(Cells_->index(row, c));
    // LoadFromObject has set the buttons for column 1, so they are set again for the final column.
    SupParActionListUpdate();
}

void TMURParPaneGridPane::NewSubPar()
{
    // The editor is closed before the columns are rebuilt under it; the other commands begin the
    // same way.
    SubParListGrid->EndEdit();
    std::unique_ptr<TMURSubPar> sub = Multi().CreateSubPar(false);
    // The name is made unique while the new element is still outside the list, so it is not
    // compared with itself.
    sub->SetName(Multi().MakeUniqueSubParName(sub->GetDefaultName()));
    Multi().SubPars().AddNew(std::move(sub));
    Multi().ParListChanged();
    // The first row that takes a value (row 1 unless a heading comes first), the new column.
    ReloadAt(Cells_->Cols());
}

void TMURParPaneGridPane::CopySubPar()
{
    SubParListGrid->EndEdit();
    TMURSubPar* current = CurrentSubPar();
    if (!current)
        return;
    // The copy goes directly after its source: from index 1, shown in column 2, it lands at index
    // 2 and is shown in column 3, which is index + 2.
    const int index = Multi().SubPars().IndexOf(current);
    // A duplicate, not a plain copy: the copy gets a GUID of its own, so that whatever picks
    // a plan by its GUID never finds two.
    std::unique_ptr<TMURSubPar> copy = current->CreateDuplicate();
    copy->SetName(Multi().MakeUniqueSubParName(copy->GetDefaultName()));
    Multi().SubPars().Insert(index + 1, std::move(copy));
    ReloadAt(index + 2);
}

// Refuses to remove the only element, whatever state the button has. The column is noted before
// the reload, so the element that moves into the gap becomes current.
void TMURParPaneGridPane::DeleteSubPar()
{
    SubParListGrid->EndEdit();
    TMURSubPar* current = CurrentSubPar();
    if (!current || Multi().SubPars().Count() <= 1)
        return;
    const int col = SubParListGrid->currentIndex().column();
    if (AskYesNo(Format(Tr("<PLK>Usunąć element \"%s\"?<ENU>Delete element \"%s\"?"), {current->GetName()})) !=
        QORIdYes)
        return;
    Multi().DeleteSubPar(Multi().SubPars().IndexOf(current));
    ReloadAt(col);
}

void TMURParPaneGridPane::MoveSubPar(int delta)
{
    SubParListGrid->EndEdit();
    TMURSubPar* current = CurrentSubPar();
    if (!current)
        return;
    const int index = Multi().SubPars().IndexOf(current);
    // A step beyond either end does nothing: from index 0 a delta of -1 gives -1. From index 1 a
    // delta of 1 swaps with index 2, and column 3 is selected so that the choice follows the moved
    // element.
    const int other = index + delta;
    if (other < 0 || other >= Multi().SubPars().Count())
        return;
    Multi().SubPars().Exchange(index, other);
    ReloadAt(other + 1);
}
