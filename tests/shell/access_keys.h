#pragma once
// Access keys (the letter after a single "&" in a caption) that two controls of one window, or
// two items of one menu, share: Alt with that letter then reaches only one of them.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

// The access key of a caption, lower case; none without a single "&".
inline QChar AccessKeyOf(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

// Notes every caption whose key an earlier one of the same group already has, as
// "where: first / second".
class TAccessKeyCheck {
public:
    void Group(const QString& where, const std::vector<QString>& captions)
    {
        ++Groups;
        std::map<QChar, QString> seen;
        for (const QString& caption : captions) {
            const QChar key = AccessKeyOf(caption);
            if (!key.isNull() && !seen.emplace(key, caption).second)
                Shared.push_back((where + ": " + seen[key] + " / " + caption).toStdString());
        }
    }

    // The items shown in a menu or menu bar, and their submenus each as a group of its own.
    void Menu(const QString& where, const QList<QAction*>& items)
    {
        std::vector<QString> captions;
        for (QAction* item : items) {
            if (!item->isVisible() || item->isSeparator())
                continue;
            captions.push_back(item->text());
            if (item->menu())
                Menu(where + " > " + item->text(), item->menu()->actions());
        }
        Group(where, captions);
    }

    // The labels, buttons, group boxes and tabs of a window that are not hidden.
    void Window(const QString& where, const QWidget& window)
    {
        std::vector<QString> captions;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (widget->isHidden() || !widget->isVisibleTo(&window))
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget))
                captions.push_back(label->text());
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                captions.push_back(button->text());
            else if (auto* box = qobject_cast<QGroupBox*>(widget))
                captions.push_back(box->title());
            else if (auto* tabs = qobject_cast<QTabBar*>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    captions.push_back(tabs->tabText(i));
        }
        Group(where, captions);
    }

    int Groups = 0;
    std::vector<std::string> Shared;
};
