/*
 * Decides which modules and questions of the survey's tree a search leaves, and shows them in a
 * tree widget. MURCollectAvailable walks the modules from the root with a TCollector, which
 * appends what it keeps to a flat list. MURFillAvailableTree then hands that list to the data,
 * which adds the listed objects to the widget through a sink. Without a survey or its data the
 * list gets nothing and the tree ends up empty.
 */
#include "panes/general/fill_available.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/survey.h"
#include "framework/delphi.h"
#include "framework/strutils.h"
#include "panes/view_sinks.h"
#include "parameters/analysis_recsets.h"
#include "parameters/params.h"
#include "parameters/wizards.h"

#include <QTreeWidget>

namespace {

class TCollector {
public:
    TCollector(const TMURPar& par, const TMURAvailableSearch& search, TQORObjectList& list)
        : Mask_("*" + AnsiUpperCase(search.Text) + "*"), Searching_(!search.Text.empty()),
          FolderFilter_(search.FolderFilter), List_(list)
    {
        // Recset_ stays null unless the parameter belongs to a wizard that restricts questions and
        // has data to be based on; a null Recset_ lets every question through Offered.
        if (const auto* wizard = dynamic_cast<const TMURWiz*>(par.Wizard))
            if (wizard->RestrictQuestions && wizard->DataBasedOn)
                Recset_ = wizard->DataBasedOn->Recset;
    }

    // The root stands for no folder the user sees: a match among its own questions brings
    // no others along.
    void Module(TMUZModule& module, bool root)
    {
        // The count before the walk tells later whether anything below this module was kept, at
        // whatever depth.
        const int before = List_.Count();
        if (TMUZDataObjectList* children = module.Children())
            for (int i = 0; i < children->Count(); ++i) {
                TMUZSimpleDataObject* child = children->GetItem(i);
                if (auto* sub = dynamic_cast<TMUZModule*>(child))
                    Module(*sub, false);
                else if (Offered(*child) && Matches(*child))
                    List_.AddRef(child);
            }
        if (List_.Count() == before)
            return;
        // The module follows its contents. With a search, suppose folder F holds A and B and a
        // subfolder G holding C and D, and only C matches: the list becomes C, G, D, F, A, B. G
        // counts as a match inside F, so F brings its own questions along too.
        List_.AddRef(&module);
        if (root || !Searching_ || FolderFilter_)
            return;
        if (TMUZDataObjectList* children = module.Children())
            for (int i = 0; i < children->Count(); ++i) {
                TMUZSimpleDataObject* child = children->GetItem(i);
                // Questions that matched in the first pass are already listed; the IndexOf test
                // keeps them from being added twice.
                if (!dynamic_cast<TMUZModule*>(child) && Offered(*child) && List_.IndexOf(child) < 0)
                    List_.AddRef(child);
            }
    }

private:
    // Not a question left out by the wizard's record set.
    bool Offered(TMUZSimpleDataObject& object) const
    {
        // Objects that are not questions pass, since a record set can rule out questions only.
        const TMUZQuestion* question = object.AsQuestion();
        return !question || !Recset_ || question->UsesRecset(Recset_);
    }

    bool NameMatches(const TMUZSimpleDataObject& object) const
    {
        return MatchWildcard(AnsiUpperCase(object.GetName()), Mask_, true, false);
    }

    // Response lists can be nested: a nested list is searched for its responses, but its own name
    // is not compared. The search stops at the first match.
    bool AnyResponseMatches(const TMUZDataObject& list) const
    {
        if (const TMUZDataObjectList* children = list.Children())
            for (int i = 0; i < children->Count(); ++i) {
                const TMUZSimpleDataObject* child = children->GetItem(i);
                if (const auto* nested = dynamic_cast<const TMUBResponseList*>(child)) {
                    if (AnyResponseMatches(*nested))
                        return true;
                } else if (NameMatches(*child)) {
                    return true;
                }
            }
        return false;
    }

    bool Matches(TMUZSimpleDataObject& object) const
    {
        // The name is tried first, so the responses are walked only for questions whose name does
        // not match.
        if (!Searching_ || NameMatches(object))
            return true;
        const TMUZQuestion* question = object.AsQuestion();
        return question && AnyResponseMatches(question->Responses());
    }

    const std::string Mask_;
    const bool Searching_;
    const bool FolderFilter_;
    TQORObjectList& List_;
    const TMUBRecset* Recset_ = nullptr;
};

} // namespace

void MURCollectAvailable(const TMURPar& par, const TMURAvailableSearch& search, TQORObjectList& list)
{
    TMUBSurvey* survey = par.Survey();
    TMUZData* data = survey ? survey->Data() : nullptr;
    if (!data)
        return;
    TCollector(par, search, list).Module(data->Root(), true);
}

void MURFillAvailableTree(QTreeWidget* tree, const TMURPar& par, const TQORObjectList& list)
{
    if (!tree)
        return;
    // Cleared before the data is looked at, so that a tree filled earlier does not stay when there
    // is no data.
    tree->clear();
    TMUBSurvey* survey = par.Survey();
    TMUZData* data = survey ? survey->Data() : nullptr;
    TMURTreeWidgetSink sink(tree);
    sink.UseDataImages();
    if (!data)
        return;
    sink.BeginUpdate();
    data->AddToTreeViewSelected(sink, list, false, false);
    sink.EndUpdate();
}

void MURFillAvailable(QTreeWidget* tree, const TMURPar& par, const TMURAvailableSearch& search)
{
    TQORObjectList list(false);
    MURCollectAvailable(par, search, list);
    MURFillAvailableTree(tree, par, list);
}
