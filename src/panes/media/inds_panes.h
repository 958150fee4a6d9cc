#pragma once
// The panes that choose media indicators: press, radio and television. The Available page
// lists the medium's indicator catalogue, split into tabs by indicator group when it names
// more than one, with the description of the selected indicator below; the Selected page
// shows the parameter's single sub-parameter. The press pane also gives indicators their
// parameters: values and ranges, or responses, merged into one element or separated.
#include "panes/general/multi_pane.h"
#include "panes/last_layouts.h"

#include <memory>

class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTabBar;
class TMUBResponseList;
class TMURSubElem;
class TMUVCodeList;
class TMUZMediaInd;

// The active group tab.
class TMURParPaneMediaIndsLastLayout : public TMURLastParDlgLayout {
public:
    using TMURLastParDlgLayout::TMURLastParDlgLayout;
    void Reset(const std::string& surveyID) override;

    int TabIndex = 0;
};

class TMURParPaneMediaInds_Pane : public TMURParMultiPane_Pane {
    Q_OBJECT
public:
    TMURParPaneMediaInds_Pane(QWidget* owner, TMURRWObject& object);

    // The tabs are built from the available indicators' groups.
    void PaneCreate() override;
    // One indicator at least selected; several only when none of them takes parameters.
    bool CanAdd() override;
    // The indicators of the active tab; the first one selected when there is one.
    void FillAvailable() override;
    void SaveLastLayout() override;
    // The active tab from the layout, held within the tabs there are, then the list anew.
    void RestoreLastLayout() override;
    // Each selected indicator that no element stands for yet becomes an element.
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override;

    virtual std::unique_ptr<TMURSubElem> CreateSubElem(TMUZMediaInd& ind) = 0;
    virtual bool IsIndicatorAvailable(const TMUZMediaInd& ind) const;
    // The medium's catalogue; null when the survey has none.
    virtual TQORObjectList* GetIndicatorList() const = 0;
    virtual bool IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const;

    QTabBar* Available_TabControl;
    QListWidget* All_ListView;
    QSplitter* All_Splitter;
    QPlainTextEdit* All_Memo;

protected:
    TMURParPaneMediaIndsLastLayout& IndsLayout() const;
    // The indicators of the selected items, in list order.
    std::vector<TMUZMediaInd*> SelectedIndicators() const;

private:
    void ShowInfo();
};

class TMURParPanePressInds_Pane : public TMURParPaneMediaInds_Pane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPanePressInds_Pane)
public:
    TMURParPanePressInds_Pane(QWidget* owner, TMURRWObject& object);
    ~TMURParPanePressInds_Pane() override;

    std::unique_ptr<TMURSubElem> CreateSubElem(TMUZMediaInd& ind) override;
    bool IsIndicatorAvailable(const TMUZMediaInd& ind) const override;
    TQORObjectList* GetIndicatorList() const override;
    bool IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const override;
    // An indicator that takes parameters asks for them first: values in the range dialog,
    // responses in the response dialog; merged they make one addition, separated one per
    // value or response. Cancel adds nothing.
    void AddToSubPar(int mode) override;
    // A parameter whose first sub-parameter holds an insertion indicator opens on the third
    // tab (or the last one there is).
    void RestoreLastLayout() override;

    const TMUVCodeList* CurrentCodes() const { return Codes_.get(); }
    const TMUBResponseList* CurrentResponses() const { return Responses_.get(); }

private:
    std::unique_ptr<TMUVCodeList> Codes_;
    std::unique_ptr<TMUBResponseList> Responses_;
};

class TMURParPaneRadioIndsPane : public TMURParPaneMediaInds_Pane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneRadioIndsPane)
public:
    using TMURParPaneMediaInds_Pane::TMURParPaneMediaInds_Pane;
    std::unique_ptr<TMURSubElem> CreateSubElem(TMUZMediaInd& ind) override;
    TQORObjectList* GetIndicatorList() const override;
    bool IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const override;
};

class TMURParPaneTVIndsPane : public TMURParPaneMediaInds_Pane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneTVIndsPane)
public:
    using TMURParPaneMediaInds_Pane::TMURParPaneMediaInds_Pane;
    std::unique_ptr<TMURSubElem> CreateSubElem(TMUZMediaInd& ind) override;
    TQORObjectList* GetIndicatorList() const override;
    bool IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const override;
};
