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

void FillRecentsListBox(QListWidget* box, TQORRecents_Handler& handler, int level)
{
    if (!box)
        return;
    box->clear();
    const QFontMetrics metrics(box->font());
    const int available = box->contentsRect().width() -
                          box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box) - 2;
    for (const TQORRecentsListItem& line : handler.FillListBox(level)) {
        if (!line.HasFile()) {
            box->addItem(Q(line.Text));
            continue;
        }
        QString text = Q(line.Text);
        while (text.size() > 2 && metrics.horizontalAdvance(text) > available) {
            const int shorter = static_cast<int>(text.toStdU32String().size()) - 1;
            text = Q(ShortenPath(line.Caption, shorter));
        }
        auto* item = new QListWidgetItem(text, box);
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
