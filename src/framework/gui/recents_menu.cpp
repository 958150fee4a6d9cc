#include "framework/gui/recents_menu.h"

#include "framework/files.h"
#include "framework/gui/form.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void ClearMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        if (action->parent() == menu)
            action->deleteLater();
    }
}

} // namespace

void BuildRecentsMenu(QMenu* menu, TQORRecents_Handler& handler, int level, TQORRecentsClick onClick,
                      const QList<QIcon>& images)
{
    if (!menu)
        return;
    ClearMenu(menu);
    TQORRecents_Handler* h = &handler;
    for (const TQORRecentsMenuItem& item : handler.BuildMenu(level)) {
        auto* action = new QAction(menu);
        if (item.Kind == TQORRecentsMenuItem::Separator) {
            action->setSeparator(true);
            menu->addAction(action);
            continue;
        }
        action->setText(Q(item.Caption));
        action->setStatusTip(Q(item.Hint));
        action->setToolTip(Q(item.Hint));
        action->setEnabled(item.Enabled);
        if (item.ImageIndex >= 0 && item.ImageIndex < images.size())
            action->setIcon(images[item.ImageIndex]);
        const int itemLevel = item.Level;
        switch (item.Kind) {
        case TQORRecentsMenuItem::Entry: {
            action->setData(QVariantList{itemLevel, Q(item.FileName)});
            const std::string fileName = item.FileName;
            QObject::connect(action, &QAction::triggered, menu, [onClick, itemLevel, fileName] {
                if (onClick)
                    onClick(itemLevel, fileName);
            });
            break;
        }
        case TQORRecentsMenuItem::RemoveObsolete:
            action->setData(itemLevel);
            QObject::connect(action, &QAction::triggered, menu, [h, itemLevel] { h->ConfirmRemoveObsolete(itemLevel); });
            break;
        case TQORRecentsMenuItem::RemoveAll:
            action->setData(itemLevel);
            QObject::connect(action, &QAction::triggered, menu, [h, itemLevel] { h->ConfirmRemoveAll(itemLevel); });
            break;
        default:
            break;
        }
        menu->addAction(action);
    }
    PadMenuCaptions(menu);
}

void AttachRecentsMenu(QMenu* menu, TQORRecents_Handler& handler, std::function<int()> level,
                       TQORRecentsClick onClick, const QList<QIcon>& images)
{
    if (!menu)
        return;
    TQORRecents_Handler* h = &handler;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, h, level, onClick, images] {
        BuildRecentsMenu(menu, *h, level ? level() : -1, onClick, images);
    });
}

namespace {

// The text is shown as it is while it fits or is two characters long at most.
bool Shown(const QFontMetrics& metrics, const QString& text, int available)
{
    return text.size() <= 2 || metrics.horizontalAdvance(text) <= available;
}

int CodePoints(const QString& text) { return static_cast<int>(text.toStdU32String().size()); }

// What a list box last showed: its width, font and lines.
QStringList FillKey(int available, const QFont& font, const std::vector<TQORRecentsListItem>& lines)
{
    QStringList key{QString::number(available), font.key()};
    for (const TQORRecentsListItem& line : lines)
        key << Q(line.Text) << Q(line.Caption) << QString::number(line.Level) << Q(line.FileName);
    return key;
}

constexpr const char* FillKeyProperty = "qorRecentsFillKey";

} // namespace

QString FitRecentPath(const QFontMetrics& metrics, const std::string& text, const std::string& caption,
                      int available)
{
    const QString full = Q(text);
    if (Shown(metrics, full, available))
        return full;
    // Shortened to one character less than the full text; while that does not fit, to one
    // less than the shortened text, and so on.
    QString first = Q(ShortenPath(caption, CodePoints(full) - 1));
    if (Shown(metrics, first, available))
        return first;
    // Below the first text's length, a lower limit gives the caption shortened as for the limit
    // above or that text less some characters (a folder after "..." or the last character),
    // never a wider text: the highest limit whose text is shown, which the one-by-one steps
    // would reach first, is found by halving. Shortened to nothing, a text is shown.
    int fits = 0;
    int tooLong = CodePoints(first);
    QString best;
    while (tooLong - fits > 1) {
        const int limit = fits + (tooLong - fits) / 2;
        QString shortened = Q(ShortenPath(caption, limit));
        if (Shown(metrics, shortened, available)) {
            fits = limit;
            best = std::move(shortened);
        } else {
            tooLong = limit;
        }
    }
    return fits > 0 ? best : Q(ShortenPath(caption, 0));
}

void FillRecentsListBox(QListWidget* box, TQORRecents_Handler& handler, int level)
{
    if (!box)
        return;
    const int available = box->contentsRect().width() -
                          box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box) - 2;
    const std::vector<TQORRecentsListItem> lines = handler.FillListBox(level);
    // Nothing to do while the lines, the width and the font are those of the last fill.
    const QStringList key = FillKey(available, box->font(), lines);
    if (box->count() == static_cast<int>(lines.size()) && box->property(FillKeyProperty).toStringList() == key)
        return;
    box->clear();
    box->setProperty(FillKeyProperty, key);
    const QFontMetrics metrics(box->font());
    for (const TQORRecentsListItem& line : lines) {
        if (!line.HasFile()) {
            box->addItem(Q(line.Text));
            continue;
        }
        auto* item = new QListWidgetItem(FitRecentPath(metrics, line.Text, line.Caption, available), box);
        item->setData(QORRecentFileRole, Q(line.FileName));
        item->setData(QORRecentLevelRole, line.Level);
        item->setToolTip(Q(line.FileName));
    }
}

void FillRecentsStrings(QListWidget* box, TQORRecents_Handler& handler, int level)
{
    if (!box)
        return;
    box->clear();
    for (const std::string& caption : handler.FillStrings(level))
        box->addItem(Q(caption));
}

void FillRecentsStrings(QComboBox* box, TQORRecents_Handler& handler, int level)
{
    if (!box)
        return;
    box->clear();
    for (const std::string& caption : handler.FillStrings(level))
        box->addItem(Q(caption));
}
