/*
 * Turns a file-dialog request into a configured QFileDialog, runs it and translates the user's
 * choice back into the result. Filters cross the border as text: QtNameFilters makes one entry per
 * filter in the same order, and Execute finds the chosen entry's position by building the same
 * list again. Filter numbers in requests and results count from 1, list positions from 0.
 */
#include "framework/gui/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

#include <memory>

QStringList QtNameFilters(const std::vector<TQORFileFilter>& filters)
{
    QStringList names;
    for (const TQORFileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.Patterns)
            patterns << QString::fromStdString(pattern);
        const QString list = patterns.join(' ');
        QString description = QString::fromStdString(filter.Description).trimmed();
        // The dialog reads the patterns from the last parentheses of the entry: a group there
        // that names the same patterns ("(*.*)", "(*.wqt;*.wct)") gives way to ours.
        const qsizetype open = description.lastIndexOf('(');
        if (description.endsWith(')') && open >= 0) {
            // Both semicolons and blanks separate patterns. For "All files (*.*)" with the pattern
            // "*", the group becomes "*", matches and is cut, giving "All files (*)". The
            // comparison heeds order and case, so a group listing the patterns differently stays
            // in the description.
            QStringList shown = description.mid(open + 1, description.size() - open - 2)
                                    .split(QRegularExpression("[; ]+"), Qt::SkipEmptyParts);
            for (QString& pattern : shown)
                if (pattern == "*.*")
                    pattern = "*";
            if (shown == patterns)
                description = description.left(open).trimmed();
        }
        names << (description.isEmpty() ? QString() : description + " ") + "(" + list + ")";
    }
    return names;
}

// The caller frees the dialog, even when a parent is given.
QFileDialog* TQORQtFileDialogService::CreateDialog(const TQORFileDialogRequest& request, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, QString::fromStdString(request.Title));
    dialog->setObjectName("QORFileDialog");
    // Qt's own dialog: the same on every desktop, and its filters match without regard to case.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    const bool save = request.Kind == TQORFileDialogRequest::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving ignores the multi-select and must-exist options, and multi-select is tested before
    // must-exist because ExistingFiles already demands existing files.
    if (save)
        dialog->setFileMode(QFileDialog::AnyFile);
    else if (request.Options & QORDlgAllowMultiSelect)
        dialog->setFileMode(QFileDialog::ExistingFiles);
    else
        dialog->setFileMode((request.Options & QORDlgFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's option is the negative one, hence the inversion: without the prompt flag the question
    // is switched off.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !(request.Options & QORDlgOverwritePrompt));
    // Typed names get the default extension before the overwrite question is asked.
    dialog->setDefaultSuffix(QString::fromStdString(request.DefaultExt));
    const QStringList filters = QtNameFilters(request.Filters);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // FilterIndex 1 selects filters[0]; 0 or a number past the end leaves the dialog's own
        // selection.
        const int index = request.FilterIndex - 1;
        if (index >= 0 && index < filters.size())
            dialog->selectNameFilter(filters[index]);
    }
    if (!request.InitialDir.empty())
        dialog->setDirectory(QString::fromStdString(request.InitialDir));
    // Follows the directory, since a name without a path refers to the directory the dialog
    // currently shows.
    if (!request.InitialFileName.empty())
        dialog->selectFile(QString::fromStdString(request.InitialFileName));
    return dialog;
}

bool TQORQtFileDialogService::Execute(const TQORFileDialogRequest& request, TQORFileDialogResult& result)
{
    std::unique_ptr<QFileDialog> dialog(CreateDialog(request, QApplication::activeWindow()));
    // On cancel the result is left untouched.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    result.Files.clear();
    for (const QString& file : dialog->selectedFiles())
        result.Files.push_back(file.toStdString());
    const int index = QtNameFilters(request.Filters).indexOf(dialog->selectedNameFilter());
    // The second entry comes back as 2; when the selected filter isn't in the list, as with no
    // filters at all, the requested index is returned.
    result.FilterIndex = index >= 0 ? index + 1 : request.FilterIndex;
    return !result.Files.empty();
}
