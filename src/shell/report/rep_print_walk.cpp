/*
 * Walks the report tree node by node and lets one element after another print its pages through
 * the engine. The test whether anything prints and the walk itself use the same search, so they
 * agree on when a printout is empty.
 */
#include "shell/report/rep_print_walk.h"

#include "reports/rep_elems.h"
#include "reports/rep_print.h"

#include <algorithm>

namespace {

// The next printable element of the selection after the node (the node itself when from
// is on); none at the end.
TMURRepElem* NextPrinted(TQORTreeNode* node, bool from, const std::vector<TMURRepElem*>& selection)
{
    for (TQORTreeNode* n = from ? node : node->GetNext(); n; n = n->GetNext()) {
        auto* elem = dynamic_cast<TMURRepElem*>(n);
        if (elem && elem->IsPrintable() && MURIsInPrintSelection(*elem, selection))
            return elem;
    }
    return nullptr;
}

} // namespace

bool MURIsInPrintSelection(const TMURRepElem& element, const std::vector<TMURRepElem*>& selection)
{
    return selection.empty() || std::find(selection.begin(), selection.end(), &element) != selection.end();
}

bool MURHasPrintedElement(TMURRep& report, const std::vector<TMURRepElem*>& selection)
{
    return NextPrinted(&report.Root(), true, selection) != nullptr;
}

int MURPrintReportPages(TMURRep& report, IMURPrintEngine& engine, const std::vector<TMURRepElem*>& selection)
{
    TMURRepElem* current = NextPrinted(&report.Root(), true, selection);
    if (!current)
        return 0;
    TMURRepPrinter printer(engine);
    current->BeginPrint();
    int pages = 1;
    for (;;) {
        // False from PrintPage means the element has no further page, so the walk goes on to the
        // next one. Pages are counted as they are begun: an element of two pages followed by one
        // of a single page gives 3, with NewPage called twice.
        if (!current->PrintPage(printer)) {
            current = NextPrinted(current, false, selection);
            if (!current)
                break;
            current->BeginPrint();
        }
        printer.NewPage();
        ++pages;
    }
    return pages;
}
