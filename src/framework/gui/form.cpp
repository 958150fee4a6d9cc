#include "framework/gui/form.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

TQORFormForm::TQORFormForm(QWidget& widget) : Widget_(widget) { TQORIdleHub::Get().Add(this); }

TQORFormForm::~TQORFormForm() { TQORIdleHub::Get().Remove(this); }

void TQORFormForm::LanguageChanged()
{
    SetTexts();
    PadFormMenus(&Widget_);
}

void TQORFormForm::FormCreate()
{
    ClearDesignCaptions(&Widget_);
    SetTexts();
    PadFormMenus(&Widget_);
}

void TQORFormForm::ApplicationEventsIdle()
{
    Creating_ = false;
    // FirstIdle is work for a form on screen: a form not shown yet (the main window while a
    // start-up question is open) keeps it for the first idle moment after it was shown.
    if (Widget_.isVisible())
        Shown_ = true;
    if (FirstIdlePending_ && Shown_) {
        FirstIdlePending_ = false;
        FirstIdle();
    }
}

namespace {

QString ClassCaption(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (name.startsWith('Q') || name.startsWith('T'))
        name.remove(0, 1);
    return name;
}

bool IsDesignCaption(const QString& text, const QString& cls, const QString& name)
{
    if (text.isEmpty())
        return false;
    if (!cls.isEmpty() && (text.startsWith(cls) || text.endsWith(cls) || text.endsWith(cls + "\r\n")))
        return true;
    return !name.isEmpty() && (text == name || text == name + "\r\n");
}

void ClearOne(QWidget* w)
{
    const QString cls = ClassCaption(w);
    const QString name = w->objectName();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        QStringList lines = edit->toPlainText().split('\n');
        if (IsDesignCaption(lines.first(), cls, name)) {
            lines.first().clear();
            edit->setPlainText(lines.join('\n'));
        }
        return;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        QStringList lines = edit->toPlainText().split('\n');
        if (IsDesignCaption(lines.first(), cls, name)) {
            lines.first().clear();
            edit->setPlainText(lines.join('\n'));
        }
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        if (IsDesignCaption(box->title(), cls, name))
            box->setTitle(QString());
        return;
    }
    const QMetaObject* meta = w->metaObject();
    const int index = meta->indexOfProperty("text");
    if (index < 0)
        return;
    QMetaProperty prop = meta->property(index);
    if (!prop.isWritable() || prop.metaType().id() != QMetaType::QString)
        return;
    if (IsDesignCaption(prop.read(w).toString(), cls, name))
        prop.write(w, QString());
}

QString PaddedCaption(QString caption)
{
    while (caption.endsWith(' '))
        caption.chop(1);
    return caption + QString(10, ' ');
}

} // namespace

void ClearDesignCaptions(QWidget* control)
{
    if (!control)
        return;
    for (QObject* child : control->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        ClearOne(w);
        ClearDesignCaptions(w);
    }
}

void CollectComponents(QObject* container, QList<QObject*>& list, bool recursive)
{
    if (!container)
        return;
    for (QObject* child : container->children()) {
        list.append(child);
        if (recursive && child->isWidgetType())
            CollectComponents(child, list, true);
    }
}

void PadMenuCaptions(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        action->setText(PaddedCaption(action->text()));
        if (QMenu* sub = action->menu())
            PadMenuCaptions(sub);
    }
}

void PadMenu(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    for (QAction* action : menuBar->actions())
        if (QMenu* sub = action->menu())
            PadMenuCaptions(sub);
}

void PadMenu(QMenu* popup) { PadMenuCaptions(popup); }

namespace {

bool InsideMenuBar(const QObject* object)
{
    for (const QObject* parent = object->parent(); parent; parent = parent->parent())
        if (qobject_cast<const QMenuBar*>(parent))
            return true;
    return false;
}

} // namespace

void PadFormMenus(QWidget* form)
{
    if (!form)
        return;
    // Padding is idempotent, so a drop-down reached both through the menu bar and as a child
    // of the form is simply padded twice to the same caption. A menu inside a menu bar is
    // padded through the bar: one of them is the bar's own list of the menus that did not fit
    // while it was narrow, whose items are the bar's top-level captions.
    QList<QObject*> components;
    CollectComponents(form, components, true);
    for (QObject* object : components) {
        if (auto* bar = qobject_cast<QMenuBar*>(object))
            PadMenu(bar);
        else if (auto* menu = qobject_cast<QMenu*>(object); menu && !InsideMenuBar(menu))
            PadMenu(menu);
    }
}

QAction* AddActionMenuItem(QMenu* parent, QAction* action)
{
    if (parent && action)
        parent->addAction(action);
    return action;
}

QAction* AddMenuSeparator(QMenu* parent)
{
    if (!parent)
        return nullptr;
    return parent->addSeparator();
}

QAction* CreateMenuItem(QMenu* parent, const QString& caption, int tag, QAction* action,
                        std::function<void()> onClick)
{
    auto* item = new QAction(caption, parent);
    item->setData(tag);
    if (action)
        QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    if (onClick)
        QObject::connect(item, &QAction::triggered, item, [onClick] { onClick(); });
    if (parent)
        parent->addAction(item);
    return item;
}

TQORIdleHub& TQORIdleHub::Get()
{
    static TQORIdleHub hub;
    return hub;
}

void TQORIdleHub::Add(TQORFormForm* form)
{
    if (!Forms_.contains(form))
        Forms_.append(form);
    Attach();
}

void TQORIdleHub::Remove(TQORFormForm* form) { Forms_.removeAll(form); }

// Watches the event loop for the hub: when the loop is about to wait, the idle steps run once
// from a queued call (not from inside the dispatcher), and then not again until some other
// event has been delivered.
class TQORIdleAgent : public QObject {
public:
    TQORIdleAgent(TQORIdleHub& hub, QObject* parent) : QObject(parent), Hub_(hub) {}

    void AboutToBlock()
    {
        if (Hub_.Done_ || Hub_.Scheduled_ || Hub_.Forms_.isEmpty())
            return;
        Hub_.Scheduled_ = true;
        QMetaObject::invokeMethod(this, [this] {
            Hub_.Scheduled_ = false;
            Hub_.RunIdle();
            Hub_.Done_ = true;
        }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != this && event->type() != QEvent::DeferredDelete)
            Hub_.Done_ = false;
        return false;
    }

private:
    TQORIdleHub& Hub_;
};

void TQORIdleHub::Attach()
{
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!app || !dispatcher || Agent_)
        return;
    auto* agent = new TQORIdleAgent(*this, app);
    Agent_ = agent;
    Scheduled_ = false;
    Done_ = false;
    app->installEventFilter(agent);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, agent,
                     &TQORIdleAgent::AboutToBlock);
}

void TQORIdleHub::RunIdle()
{
    ++RunCount_;
    // A form's idle step may create or free forms: walk a copy and skip the freed ones.
    const QList<TQORFormForm*> forms = Forms_;
    for (TQORFormForm* form : forms)
        if (Forms_.contains(form))
            form->ApplicationEventsIdle();
}
