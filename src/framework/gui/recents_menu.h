#pragma once
// Recent-file lists on screen: menus, list boxes and combo boxes filled from a
// TQORRecents_Handler.
#include "framework/recents.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <string>

class QComboBox;
class QFontMetrics;
class QListWidget;
class QMenu;

// Item roles of list-box lines that stand for a file: its full path and its level.
constexpr int QORRecentFileRole = Qt::UserRole + 20;
constexpr int QORRecentLevelRole = Qt::UserRole + 21;

// Runs when a recent-file item is clicked, with the entry's level and file.
using TQORRecentsClick = std::function<void(int level, const std::string& fileName)>;

// Fills the menu with the handler's items for the level (-1: all levels): the entries run the
// click handler, the remove items ask and remove. The items it held are freed once control is
// back in the event loop, since the click handler of one of them may be what rebuilds it.
// images: the icons that the handler's image indexes refer to.
void BuildRecentsMenu(QMenu* menu, TQORRecents_Handler& handler, int level, TQORRecentsClick onClick,
                      const QList<QIcon>& images = {});

// Fills the menu each time it is about to open, for the level the function gives then.
// The handler must outlive the menu.
void AttachRecentsMenu(QMenu* menu, TQORRecents_Handler& handler, std::function<int()> level,
                       TQORRecentsClick onClick, const QList<QIcon>& images = {});

// Fills the list box with the files not open whose files exist, each shortened as a path
// until it fits the box's width (less a vertical scroll bar); "[no files]" when there are none.
// Leaves the box as it is while its lines, width and font are those it was last filled with.
void FillRecentsListBox(QListWidget* box, TQORRecents_Handler& handler, int level);

// The line a list box of recent files shows for a file: its text while it fits the width (or
// is two characters long at most), else its caption shortened as a path to one character less,
// again and again, until it fits or is two characters long.
QString FitRecentPath(const QFontMetrics& metrics, const std::string& text, const std::string& caption,
                      int available);

// Replaces the control's items by the captions of the level's entries.
void FillRecentsStrings(QListWidget* box, TQORRecents_Handler& handler, int level);
void FillRecentsStrings(QComboBox* box, TQORRecents_Handler& handler, int level);
