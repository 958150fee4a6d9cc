/*
 * Runs the optimiser dialog to its end; FormDestroy then frees the optimiser and stores the page
 * before the call returns.
 */
#include "results/gui/opt_dialog.h"

#include "results/gui/opt_dialog_form.h"

void ExecuteMPOptDialog(QWidget* owner, const std::vector<TMUROptElem*>& criteria,
                        const std::vector<TMURRes*>& cells, TMURParList& parList,
                        IMURMPOptTable& table)
{
    auto form = CreateForm<TMURMPOptDialogForm>(owner, criteria, cells, parList, table);
    form->exec();
    form->FormDestroy();
}
