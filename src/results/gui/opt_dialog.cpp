#include "results/gui/opt_dialog.h"

void ExecuteMPOptDialog(QWidget* owner, const std::vector<TMUROptElem*>& criteria,
                        const std::vector<TMURRes*>& cells, TMURParList& parList,
                        IMURMPOptTable& table)
{
    (void)owner;
    (void)criteria;
    (void)cells;
    (void)parList;
    (void)table;
}
