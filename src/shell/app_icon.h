#pragma once
// The program's icon, drawn in code so that it needs no image plugin.
#include <QIcon>
#include <QImage>

// The icon at the usual sizes.
QIcon MURAppIcon();
// One square picture of the icon.
QImage MURAppIconImage(int size);
