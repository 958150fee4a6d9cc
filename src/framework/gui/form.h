#pragma once
// The behaviour every form of the system shares, as a mix-in for Qt widgets:
// all language-dependent texts are set in SetTexts (at creation and after a language switch),
// texts left from building the form are cleared first, drop-down menu captions are padded,
// and FirstIdle runs once on the first idle moment after the form was shown.
//
// Forms are made in two steps so that the overridden hooks run: construct, then FormCreate
// (CreateForm does both).
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

class TQORFormForm {
public:
    explicit TQORFormForm(QWidget& widget);
    virtual ~TQORFormForm();
    TQORFormForm(const TQORFormForm&) = delete;
    TQORFormForm& operator=(const TQORFormForm&) = delete;

    // Sets all captions and hints in the current language; overrides call the inherited first.
    virtual void SetTexts() {}
    // Runs once on the first idle moment after the form was shown.
    virtual void FirstIdle() {}
    // SetTexts again, then the menus padded.
    virtual void LanguageChanged();

    // The creation step: design captions cleared, SetTexts, menus padded.
    void FormCreate();
    // The idle step: clears the creating flag and runs FirstIdle once, when the form has been
    // shown.
    virtual void ApplicationEventsIdle();

    bool IsCreating() const { return Creating_; }
    bool IsFirstIdlePending() const { return FirstIdlePending_; }
    QWidget& Widget() const { return Widget_; }

private:
    QWidget& Widget_;
    bool Creating_ = true;
    bool FirstIdlePending_ = true;
    bool Shown_ = false;
};

// Constructs a form and runs its creation step.
template <class F, class... A>
std::unique_ptr<F> CreateForm(A&&... args)
{
    auto form = std::make_unique<F>(std::forward<A>(args)...);
    form->FormCreate();
    return form;
}

// Clears texts left from building a form in its child widgets, recursively: a text is
// cleared when it begins or ends with the widget's class name (without its leading "Q" or
// "T"), ends with it followed by CR LF, or equals the widget's object name (optionally followed
// by CR LF). Multi-line editors are tested on their first line, which is emptied.
void ClearDesignCaptions(QWidget* control);

// Adds the container's children to the list, descending into child widgets when recursive.
void CollectComponents(QObject* container, QList<QObject*>& list, bool recursive);

// Every item of the menu, recursively: the caption without trailing blanks, then ten blanks.
// Separators stay as they are.
void PadMenuCaptions(QMenu* menu);
// A main menu: the drop-down menus of every top-level item (the top-level captions stay).
void PadMenu(QMenuBar* menuBar);
// A popup menu: its items.
void PadMenu(QMenu* popup);
// Every main and popup menu of the form.
void PadFormMenus(QWidget* form);

// Appends the action to the menu and returns it.
QAction* AddActionMenuItem(QMenu* parent, QAction* action);
// Appends a separator and returns it. It carries no text: a styled menu would draw one.
QAction* AddMenuSeparator(QMenu* parent);
// A new item with the caption and tag (the action's data); when an action is given the item
// triggers it; the click handler runs on every click. Appended to and owned by the parent;
// without a parent the caller owns the item.
QAction* CreateMenuItem(QMenu* parent, const QString& caption, int tag, QAction* action,
                        std::function<void()> onClick = {});

// Runs the idle steps of the forms whenever the event loop is about to wait for new events.
// Tests call RunIdle directly.
class TQORIdleHub {
public:
    static TQORIdleHub& Get();

    void Add(TQORFormForm* form);
    void Remove(TQORFormForm* form);
    // The idle step of every registered form.
    void RunIdle();
    // How often RunIdle has run.
    long RunCount() const { return RunCount_; }

private:
    TQORIdleHub() = default;
    void Attach();

    QList<TQORFormForm*> Forms_;
    friend class TQORIdleAgent;
    QPointer<QObject> Agent_;
    bool Scheduled_ = false;
    bool Done_ = false;
    long RunCount_ = 0;
};
