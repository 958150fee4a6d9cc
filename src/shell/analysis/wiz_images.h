#pragma once
// The icons of the analysis wizards, by the wizards' image indexes (TMURWiz::GetImageIndex):
// the glyph tells the kind of analysis, its colour the medium (general, press, radio, TV).
#include <QIcon>

// The icon of the image index; a null icon for an index outside the list.
QIcon MURWizImage(int imageIndex);
