#include "reports/rep_register.h"

#include "datakit/survey_info.h"
#include "parameters/wizards.h"
#include "reports/wiz_general.h"
#include "reports/wiz_press.h"
#include "reports/wiz_radio.h"
#include "reports/wiz_tv.h"

#include <array>

namespace {

// The wizard class of each general wizard kind, in the order of GetWizardKinds; the radio,
// press and television wizards register themselves through their own modules.
std::array<const TMURWizClass*, MUBWizardKindCount> WizardClassTable()
{
    return {
        // general 0-6
        &TMURWizGenTable1D::MetaClass(), &TMURWizGenCmpGroupsTwo::MetaClass(),
        &TMURWizGenCmpGroupsMany::MetaClass(), &TMURWizGenTable2D::MetaClass(),
        &TMURWizGenCmpWaves::MetaClass(), &TMURWizGenComplex::MetaClass(),
        &TMURWizGenCrossBann::MetaClass(),
    };
}

} // namespace

void RegisterReports()
{
    const auto& kinds = GetWizardKinds();
    const auto classes = WizardClassTable();
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (classes[i])
            RegisterWizardClass(kinds[i].ID, classes[i]);
    RegisterRadioWizards();
    RegisterPressWizards();
    RegisterTVWizards();
    SetWizListFactory(&TMURWizList::Create);
}
