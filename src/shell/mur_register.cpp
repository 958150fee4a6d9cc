#include "shell/mur_register.h"

#include "panes/pane_class.h"
#include "parameters/app_survey.h"
#include "parameters/rw_object_files.h"
#include "reports/rep_register.h"
#include "results/res_elems.h"

void MURRegisterProgramClasses()
{
    RegisterAppSurveyClasses();
    RegisterRWObjectClasses();
    // Without the result elements a media parameter creates no element and its cells stay
    // undefined; report files could not read the elements' stored data either.
    RegisterResultElements();
    RegisterReports();
    RegisterPaneClasses();
}
