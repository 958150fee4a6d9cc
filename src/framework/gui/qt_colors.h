#pragma once
// Colours between the framework's TColor and Qt.
#include "framework/colors.h"

#include <QColor>

// The colour as Qt shows it (a system colour as it is now), and a Qt colour as a plain RGB
// colour (its alpha dropped).
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
