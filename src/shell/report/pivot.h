#pragma once
// Pivoting a table: the header panel that stands for one parameter, the dimension pane that
// shows a parameter with its items, the dock sites (columns, rows, layers) that apply the drop
// and undock rules to the table's lists, and the floating toolbox that lists every parameter
// of the analysis.
//
// The drag is our own, not a platform drag: a left press held for 150 ms (monotonic clock)
// makes the header grab the mouse; an image of the header follows the cursor; on release the
// dock site whose widened rectangle holds the cursor (global coordinates) takes the drop, and
// a drop outside every site takes a dock header's parameter out of the table.
#include "framework/gui/dialog_form.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPalette>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QScreen;
class QTimer;
class QTreeWidget;
class TMURPar;
class TMURParList;
class TMURParSelections;
class TMURPivotDimPane;
class TMURPivotDockSite;
class TMURRepElemTable;
class TMURRepWindow_Form;

class TMURPivotHeaderPanel : public QFrame {
    Q_OBJECT
public:
    using TParEvent = std::function<void(TMURPar&)>;

    // Top strip of 22 pixels in the parent with the parameter's long caption; the lists are
    // those of the table (none outside a table).
    TMURPivotHeaderPanel(QWidget* parent, TMURPar& par, TMURParList* cols, TMURParSelections* selections,
                         TMURParList* layers, TMURParList* rows);
    ~TMURPivotHeaderPanel() override;

    TMURPar& Par() const { return Par_; }
    // Caption and selection list again.
    virtual void Refresh();
    void FillCombo();
    void FillComboSilently();
    void ShowCombo();
    void HideCombo();
    void SetHeaderLook(bool hot);
    bool IsHot() const { return Hot_; }
    // The context menu of the parameter: "Edit...", "Add...", "Delete..." as the class allows.
    QMenu* BuildPopupMenu();
    // The context menu shown at the global point, the header in its normal look.
    void PopupAt(const QPoint& globalPos);
    // What a double click on the header, or on its dimension pane, runs: the edit command.
    void DoubleClicked();

    bool Draggable = true;
    // The dock site the header stands in; none in a dimension pane.
    TMURPivotDockSite* Site = nullptr;
    TParEvent OnSelectionChange, OnAdd, OnDelete, OnEdit;
    std::function<void(TMURPivotHeaderPanel&)> OnClick;

    QLabel* Caption_Label;
    QComboBox* Selection_ComboBox;

    // While a drag runs: the header being dragged, else none.
    static TMURPivotHeaderPanel* Dragged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void HoldTick();
    void StartDrag();
    // The last popup menu, kept until the next (see ShowPopupMenu).
    QPointer<QMenu> PopupMenu_;
    void EndDrag(const QPoint& globalPos);
    void MoveImage(const QPoint& globalPos);

    TMURPar& Par_;
    TMURParList* Cols_;
    TMURParSelections* Selections_;
    TMURParList* Layers_;
    TMURParList* Rows_;
    bool Hot_ = false;
    bool Pressed_ = false;
    bool Dragging_ = false;
    QElapsedTimer PressTime_;
    QTimer* HoldTimer_ = nullptr;
    QPoint PressOffset_;
    QPointer<QLabel> Image_;
};

// The kinds of the three dock sites of a table.
enum class TMURPivotDockKind { Columns, Rows, Layers };

// A dock site over one of the table's lists. It shows one header per entry of its list and
// after every change calls OnChanged, through which the table pane rebuilds its grid, fits its
// docks and marks the report modified.
class TMURPivotDockSite : public QFrame {
    Q_OBJECT
public:
    TMURPivotDockSite(QWidget* parent, TMURPivotDockKind kind, TMURRepElemTable& table);
    ~TMURPivotDockSite() override;

    TMURPivotDockKind Kind() const { return Kind_; }
    TMURParList& List() const;
    // The site's rectangle in global coordinates, widened by 20 pixels where its drops reach:
    // columns left, right and below; rows on every side; layers left, right and above.
    QRect InfluenceRect() const;
    // Whether the site takes the header: every drop is refused while docking is disabled, and
    // the layers refuse a parameter that is a layer already unless the header is theirs.
    bool Accepts(const TMURPivotHeaderPanel& header) const;
    // The header's parameter placed where the dragged image's top (global) lies.
    void Drop(TMURPar& par, int globalTop);
    // The header's parameter taken out of the list.
    void Undock(TMURPivotHeaderPanel& header);
    // The headers made again from the list; a site whose owner keeps its headers itself (the
    // table pane's layer panel) has the owner make them through OnBuildHeaders.
    void BuildHeaders();
    // The text shown behind the headers, at the left.
    void SetCaption(const QString& caption);
    // The site's own headers freed (later: one of them may be in its own event).
    void ClearHeaders();
    const QString& Caption() const { return Caption_; }
    const std::vector<TMURPivotHeaderPanel*>& Headers() const { return Headers_; }
    // The first site whose influence holds the global point and that takes the header.
    static TMURPivotDockSite* SiteAt(const QPoint& globalPos, const TMURPivotHeaderPanel& header);

    bool DockingEnabled = true;
    // The site's background: its own role, and while a header that it would take is dragged
    // over it, the drop role.
    void SetColorRoles(QPalette::ColorRole normal, QPalette::ColorRole dropOver);
    void SetDragOver(bool over);
    // Every site's drag-over look for the header dragged to the global point.
    static void DragOverAll(const QPoint& globalPos, const TMURPivotHeaderPanel& header);
    static void EndDragOverAll();
    std::function<void()> OnChanged;
    // Wires every header the site makes (its four events).
    std::function<void(TMURPivotHeaderPanel&)> WireHeader;
    std::function<void()> OnBuildHeaders;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TMURPivotDockKind Kind_;
    QString Caption_;
    QPalette::ColorRole NormalRole_ = QPalette::Window;
    QPalette::ColorRole DropRole_ = QPalette::Window;
    TMURRepElemTable& Table_;
    std::vector<TMURPivotHeaderPanel*> Headers_;
};

// One parameter with its items: a header and the item tree.
class TMURPivotDimPane : public QFrame {
    Q_OBJECT
public:
    // A double click and the context menu on the pane or its item tree act as on the header.
    TMURPivotDimPane(QWidget* parent, TMURRepElemTable* table, TMURPar& par);

    TMURPar& Par() const { return Par_; }
    // The tree white and the header draggable when the parameter is pivotable or not yet in
    // the table; grey and fixed otherwise.
    void UpdateState();
    // All item labels up to 5; else the first two, "[...]" and the last two.
    void FillItems();

    TMURPivotHeaderPanel* Header;
    QTreeWidget* ObjectsTreeView;
    int PlacedCount = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TMURPar& Par_;
};

// The floating toolbox of the pivot edit mode.
class TMURPivotToolboxForm : public TQORDialogForm {
    Q_OBJECT
public:
    explicit TMURPivotToolboxForm(QWidget* owner);
    ~TMURPivotToolboxForm() override;

    // The dimension panes of the active parameters; position refers to the analysis's
    // remembered toolbox position.
    void Build(TMURRepWindow_Form* window, TMURRepElemTable* table, int* position, TMURParList* parList);
    void ParAdded(TMURPar& par);
    void RemovePar(TMURPar& par);
    void Rebuild();
    // The accordion: the pane at the position shows its items, the earlier ones stay at the
    // top, the later ones go to the bottom. The window's height follows (FitHeight).
    void ArrangePanes();
    void UpdateDims();
    void HeaderClick(TMURPivotHeaderPanel& header);
    // Kept on the available area of the main window's screen, as high as FitHeight makes it.
    void PlaceOnScreen();
    // As high as every dimension header and the open pane's whole list need above the OK row,
    // and never lower than all headers need; both within the screen's available area. The top
    // stays where it is unless the bottom would leave the screen.
    void FitHeight();
    void SetTexts() override;
    void LanguageChanged() override;
    // Closes the toolbox unless its report window is current and shows its table.
    void ApplicationEventsIdle() override;

    const std::vector<TMURPivotDimPane*>& Panes() const { return Panes_; }
    // Raised when the toolbox is closed (never when it is freed with its owner).
    std::function<void()> OnToolboxClosed;
    // Wires the four events of every toolbox header to the table pane.
    std::function<void(TMURPivotHeaderPanel&)> WireHeader;

    // The remembered bounds and the first-show flag, for the whole run of the program.
    static QRect& RememberedBounds();
    static bool& FirstShow();

public slots:
    void accept() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc does nothing: the toolbox has no Cancel, and only closing it ends the mode.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct THeights {
        int Least; // every header above the OK row
        int Full;  // the open pane's list whole as well
    };
    THeights Heights() const;
    // The main form, else the report window's top window; its screen is the toolbox's.
    QWidget* MainWindow() const;
    QScreen* PlacementScreen() const;
    // The rectangle moved onto the screen's available area, 10 pixels inside an edge it crossed.
    QRect KeptOnScreen(QRect r) const;

    QPointer<TMURRepWindow_Form> Window_;
    TMURRepElemTable* Table_ = nullptr;
    int* Position_ = nullptr;
    TMURParList* ParList_ = nullptr;
    std::vector<TMURPivotDimPane*> Panes_;
    bool Closed_ = false;
};
