#pragma once
// The page walk of a printed report, free of Qt: the report's elements in depth-first
// pre-order, each printable one that is in the selection printing its pages in turn through
// the engine.
#include <vector>

class IMURPrintEngine;
class TMURRep;
class TMURRepElem;

// Whether the element is printed: always without a selection (or an empty one), else when
// the selection holds it.
bool MURIsInPrintSelection(const TMURRepElem& element, const std::vector<TMURRepElem*>& selection);

// Whether the report has a printable element of the selection, that is, whether printing it
// gives any page.
bool MURHasPrintedElement(TMURRep& report, const std::vector<TMURRepElem*>& selection);

// Prints the report's printable elements of the selection, every element from a new page;
// answers the number of pages printed: 0 when no element is printed, and then the engine
// gets nothing.
int MURPrintReportPages(TMURRep& report, IMURPrintEngine& engine,
                        const std::vector<TMURRepElem*>& selection);
