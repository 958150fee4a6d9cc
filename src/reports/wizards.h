#pragma once
// What the analysis wizards share in the reports library: the placement tables from which a
// wizard builds its analysis's tables, and the sort steps some wizards run after the first
// calculation. Each wizard describes its table as a list of placements (dimension, parameter
// class, occurrence of the class in the analysis's list, expansion of response axes), in the
// order of the calls; a class the analysis does not hold is skipped.
#include "parameters/wizards.h"

#include <string>
#include <vector>

class TMURParClass;
class TMURParList;
class TMURRepElemAnalysis;
class TMURRepElemTable;

enum class TMURWizDim { Layer, Col, Row };

struct TMURWizPlacement {
    TMURWizDim Dim;
    const TMURParClass* Class;
    int Occurrence = 0;
    bool Expand = true;
};

using TMURWizPlacements = std::vector<TMURWizPlacement>;

// Places the parameters of the list in the table, in order: each placement takes the
// Occurrence-th parameter of exactly its class; a missing one is skipped.
void MURWizPlace(TMURRepElemTable& table, TMURParList& list, const TMURWizPlacements& placements);

// The common building of one table: a new table for the analysis (with the bilingual title
// translated, when one is given) appended as its child, the analysis's empty parameters
// deleted with their dependents, then the placements. Answers the table.
TMURRepElemTable& MURWizBuildTable(TMURRepElemAnalysis& analysis,
                                   const TMURWizPlacements& placements,
                                   const std::string& title = {});

// The sort steps after the first calculation: the rows of the analysis's first table by the
// row-label column (visible column 1) ascending, or by the first data column (visible column
// 2) descending. Nothing when the analysis has no table, too few visible columns (2 for the
// alphabetical order, 3 for the ranking) or no key can be made for the column. Answers
// whether a key was added and applied.
enum class TMURWizSort { Alphabetical, Ranking };
bool MURWizSortStep(TMURRepElemAnalysis& analysis, TMURWizSort step);
