#include "shell/main_form.h"

TMURAppForm::TMURAppForm() { setObjectName("TMURAppForm"); }
