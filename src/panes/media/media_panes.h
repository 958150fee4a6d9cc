#pragma once
// The panes that choose media: press titles, radio stations and television stations. The
// Available page lists the medium's tree of modules and titles or stations, filtered by the
// search text and, with the filter panel shown, by regions or by groups; chosen media merge
// into a sub-parameter in tree order. The press-titles pane also keeps the weekdays of
// dailies.
#include "panes/general/multi_pane.h"
#include "panes/last_layouts.h"
#include "panes/pane_frames.h"
#include "framework/weekdays.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMURSubElem;
class TMURSubParPressTitles;
class TMUZMedia;
class TMUZSimpleDataObject;

// What a media pane leaves behind: the tree layout, the region and group filters as
// identifiers (the survey's region and group objects do not outlive it, the layout does),
// the two filter buttons and the filter panel's share of the Available page's height.
class TMURLastParPaneMediaLayout : public TMURLastParDlgLayoutWithTreeView {
public:
    using TMURLastParDlgLayoutWithTreeView::TMURLastParDlgLayoutWithTreeView;
    // Another survey: the tree layout and both filters are forgotten; the buttons and the
    // share stay.
    void Reset(const std::string& surveyID) override;

    // None: the filter was never chosen.
    std::optional<std::vector<std::string>> GroupFilter;
    std::optional<std::vector<std::string>> RegionFilter;
    bool GroupsDown = false;
    bool RegionsDown = false;
    double ElemHeightFraction = 0.25;
};

class TMURParPaneMediaPane : public TMURParMultiPane_Pane {
    Q_OBJECT
public:
    TMURParPaneMediaPane(QWidget* owner, TMURRWObject& object);

    void PaneCreate() override;
    bool CanAdd() override;
    // The media tree anew under the search text and the filter in force.
    void FillAvailable() override;
    // The media tree anew, keeping the module expansion and the selected node.
    void RefreshAvailable() override;
    void SaveLastLayout() override;
    void RestoreLastLayout() override;
    // The inherited loading, then the sub-total button from the parameter.
    void LoadFromObject() override;
    // The chosen media merged into the sub-parameter in tree order.
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override;

    TMURLastParPaneMediaLayout& MediaLayout() const;
    TMUZMedia* Media() const;

    QToolButton* RegionsToolButton;
    QToolButton* GroupsToolButton;
    QFrame* SearchSepToolButton;
    QSplitter* ElemSplitter;
    QFrame* ElemPanel;
    QTreeWidget* ElemTreeView;
    QTreeWidget* AllTreeView;
    QAction* SepTotalToolButton;
    QToolButton* SubTotalToolButton;
    QAction* SubTotalAction;
    TMURExpandedNodes ExpandedNodes;

protected:
    // The element for a medium of the pane's kind; null for anything else.
    virtual std::unique_ptr<TMURSubElem> CreateMediaElem(TMUZSimpleDataObject& object) const = 0;
    // The medium an element of the pane's kind stands for.
    virtual const TQORObject* ElemMedium(const TMURSubElem& elem) const = 0;

    void PaneShow() override;
    void SetTexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RegionsToolButtonClick();
    void GroupsToolButtonClick();
    // Shows or hides the filter panel, then applies the filter.
    void ShowFilterPanel(bool show);
    // The selection of the filter list becomes the filter of the button that is down; the
    // media tree follows.
    void ApplyFilter();
    // The Selected page is kept wide enough for every tool shown on its tool bar.
    void FitSelectedToolBar();
    // The panel's share of the page is applied once the page has its real height.
    void ApplyElemHeight();
    bool PageHasHeight() const;
    void AllTreeViewDblClick(QTreeWidgetItem* node);

    bool Creating_ = false;
    double ElemFraction_ = 0.25;
    bool ElemHeightPending_ = true;
};

class TMURParPanePressTitlesPane : public TMURParPaneMediaPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPanePressTitlesPane)
public:
    TMURParPanePressTitlesPane(QWidget* owner, TMURRWObject& object);

    // In the complex form the days of the dailies chosen are settled first: asked when they
    // are new to the sub-parameter; Cancel adds nothing.
    void AddToSubPar(int mode) override;
    // The chosen weekday set goes to the sub-parameter, then the titles merge.
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override;
    // A day set no title left is issued on is cleared.
    void SubParElemsDeleted(TMURSubPar& subPar) override;
    void UpdateButtons() override;

    // The weekday set of the next addition.
    TQORDaySet ChosenDays() const { return ChosenDays_; }

    QAction* DaySetAction;
    QToolButton* DaySetToolButton;

protected:
    std::unique_ptr<TMURSubElem> CreateMediaElem(TMUZSimpleDataObject& object) const override;
    const TQORObject* ElemMedium(const TMURSubElem& elem) const override;
    void SetTexts() override;

private:
    // The titles sub-parameter of the current node; null when there is none.
    TMURSubParPressTitles* CurrentTitlesSubPar() const;
    void DaySetActionExecute();

    TQORDaySet ChosenDays_ = 0;
};

class TMURParPaneRadioStationsPane : public TMURParPaneMediaPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneRadioStationsPane)
public:
    using TMURParPaneMediaPane::TMURParPaneMediaPane;

protected:
    std::unique_ptr<TMURSubElem> CreateMediaElem(TMUZSimpleDataObject& object) const override;
    const TQORObject* ElemMedium(const TMURSubElem& elem) const override;
};

class TMURParPaneTVStationsPane : public TMURParPaneMediaPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneTVStationsPane)
public:
    using TMURParPaneMediaPane::TMURParPaneMediaPane;
    // No search, region or group filter: the tool bar stays hidden.
    void PaneCreate() override;

protected:
    std::unique_ptr<TMURSubElem> CreateMediaElem(TMUZSimpleDataObject& object) const override;
    const TQORObject* ElemMedium(const TMURSubElem& elem) const override;
};
