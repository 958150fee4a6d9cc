/*
 * Keeps one layout for each pair of pane class and parameter class in a list shared by the whole
 * program. A lookup compares the pair by address, resets the layout it finds when the survey
 * identifier differs, and otherwise has the pane class make one and stores the pair in it. Callers
 * work on a reference into the list, which holds until the guard empties it.
 */
#include "panes/last_layouts.h"

#include "panes/pane_class.h"

#include <memory>
#include <vector>

namespace {

// The vector holds pointers, so a reference handed out by MURGetLastLayout survives the vector
// growing.
std::vector<std::unique_ptr<TMURLastParDlgLayout>>& Layouts()
{
    static std::vector<std::unique_ptr<TMURLastParDlgLayout>> layouts;
    return layouts;
}

} // namespace

TMURLastParDlgLayout::TMURLastParDlgLayout(const std::string& surveyID) : SurveyID(surveyID) {}

void TMURLastParDlgLayout::Reset(const std::string& surveyID) { SurveyID = surveyID; }

void TMURLastParDlgLayout::ForgetNodeData() {}

void TMURLastParDlgLayoutWithTreeView::Reset(const std::string& surveyID)
{
    TMURLastParDlgLayout::Reset(surveyID);
    TreeViewLayout.Clear();
}

void TMURLastParDlgLayoutWithTreeView::ForgetNodeData() { TreeViewLayout.ForgetObjects(); }

TMURLastParDlgLayout& MURGetLastLayout(const TMURPaneClass& paneClass, const TMURRWObjectClass& parClass,
                                       const std::string& surveyID)
{
    for (const auto& layout : Layouts()) {
        if (layout->PaneClass == &paneClass && layout->ParClass == &parClass) {
            if (layout->SurveyID != surveyID)
                layout->Reset(surveyID);
            return *layout;
        }
    }
    // The pane class decides the layout's actual type, which its panes may rely on when they cast.
    std::unique_ptr<TMURLastParDlgLayout> layout = paneClass.CreateLastLayout(surveyID);
    layout->PaneClass = &paneClass;
    layout->ParClass = &parClass;
    Layouts().push_back(std::move(layout));
    return *Layouts().back();
}

void MURForgetLastLayoutNodes()
{
    for (const auto& layout : Layouts())
        layout->ForgetNodeData();
}

int MURLastLayoutCount() { return static_cast<int>(Layouts().size()); }

TMURLastLayoutsGuard::TMURLastLayoutsGuard() { Layouts().clear(); }

TMURLastLayoutsGuard::~TMURLastLayoutsGuard() { Layouts().clear(); }
