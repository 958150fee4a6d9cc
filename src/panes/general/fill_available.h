#pragma once
// The Available side of the panes that offer the survey's question tree (target groups,
// questions): which modules and questions the search text and the folder filter leave, and
// the tree filled with them.
#include <string>

class QTreeWidget;
class TMURPar;
class TQORObjectList;

struct TMURAvailableSearch {
    // The search text as the pane's search bar gives it (blanks trimmed); empty lists all.
    std::string Text;
    // The folder button is down: a folder with a match shows only its matching questions.
    bool FolderFilter = false;
};

// Appends to the list, in tree order, the modules and questions the Available side of the
// parameter's pane lists. A question is listed when its name, or the name of one of its
// responses, matches "*" + text + "*" (both upper-cased, the wildcards "*" and "?" allowed in
// the text); a module is listed after its contents when something below it is, and then,
// with a search text and the folder button up, with all its questions. While the parameter
// is edited in a wizard step that restricts the questions, a question without data in the
// wizard's record set is never listed.
void MURCollectAvailable(const TMURPar& par, const TMURAvailableSearch& search, TQORObjectList& list);

// Empties the tree and fills it with the modules and questions of the list as the question
// tree nests them (folders collapsed).
void MURFillAvailableTree(QTreeWidget* tree, const TMURPar& par, const TQORObjectList& list);

// Both: the tree shows what the search leaves.
void MURFillAvailable(QTreeWidget* tree, const TMURPar& par, const TMURAvailableSearch& search);
