#pragma once
// The GUI's side of the table output: the system clipboard as the sink of copied ranges, and
// the main window's screen as the measure of the grid's pixel sizes when a table prints.
#include "reports/rep_table_output.h"

class QWidget;

// Puts a copied range on the system clipboard as plain Unicode text.
class TMURQtClipboard : public IMURClipboardSink {
public:
    void SetText(const std::string& text) override;
};

// Installs the system clipboard as the sink of copied ranges (for the whole run).
void MURInstallQtClipboard();
// Measures printed grid sizes with the pixels per inch of the screen the window is on; while
// the window is gone the default stays.
void MURInstallScreenPpi(QWidget* mainWindow);
