#pragma once
// The remembered layouts of the parameter panes: what a pane leaves behind (expanded folders,
// the selected node...) for the next dialog of the same pane class and parameter class, kept
// for the run of the program in one list and reset when another survey is opened.
#include "framework/gui/controls.h"
#include "framework/objects.h"

#include <string>

class TMURPaneClass;
class TMURRWObjectClass;

class TMURLastParDlgLayout : public TQORObject {
public:
    explicit TMURLastParDlgLayout(const std::string& surveyID);

    // Stores the new survey identifier; subclasses also forget their stored state.
    virtual void Reset(const std::string& surveyID);
    // Drops the survey objects the layout refers to (their survey is closing) and keeps the
    // positions; nothing here.
    virtual void ForgetNodeData();

    std::string SurveyID;
    const TMURPaneClass* PaneClass = nullptr;
    const TMURRWObjectClass* ParClass = nullptr;
};

// A layout with one tree view's selected, top and expanded nodes.
class TMURLastParDlgLayoutWithTreeView : public TMURLastParDlgLayout {
public:
    using TMURLastParDlgLayout::TMURLastParDlgLayout;

    void Reset(const std::string& surveyID) override;
    void ForgetNodeData() override;

    TQORTreeViewLayout TreeViewLayout;
};

// The layout of the pane class and parameter class: the first one kept for the pair, reset
// when it was stored for another survey identifier (exact comparison); a new one of the pane
// class's layout kind, appended to the list, when there is none.
TMURLastParDlgLayout& MURGetLastLayout(const TMURPaneClass& paneClass, const TMURRWObjectClass& parClass,
                                       const std::string& surveyID);
// Every kept layout forgets the survey objects it refers to (the survey is being freed).
void MURForgetLastLayoutNodes();
// How many layouts are kept.
int MURLastLayoutCount();

// Empties the list of layouts when made and when destroyed, so that a test starts from none
// and leaves none behind.
class TMURLastLayoutsGuard {
public:
    TMURLastLayoutsGuard();
    ~TMURLastLayoutsGuard();
    TMURLastLayoutsGuard(const TMURLastLayoutsGuard&) = delete;
    TMURLastLayoutsGuard& operator=(const TMURLastLayoutsGuard&) = delete;
};
