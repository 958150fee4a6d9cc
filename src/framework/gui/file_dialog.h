#pragma once
// The file dialogs on screen: the file-dialog service built on QFileDialog.
#include "framework/dialogs.h"

#include <QStringList>

class QFileDialog;
class QWidget;

// A modal QFileDialog owned by the active window. Typed names are completed with the default
// extension before the dialog asks about replacing an existing file.
class TQORQtFileDialogService : public IQORFileDialogService {
public:
    bool Execute(const TQORFileDialogRequest& request, TQORFileDialogResult& result) override;

    // The dialog set up for the request, not yet shown.
    static QFileDialog* CreateDialog(const TQORFileDialogRequest& request, QWidget* parent);
};

// The dialog's name filters for our filters: the description followed by the patterns in
// parentheses ("Reports (*.wrp)", "All files (*)"); patterns the description shows at its end
// already are not shown twice.
QStringList QtNameFilters(const std::vector<TQORFileFilter>& filters);
