#pragma once
// The metaclass of the panes: the pane's key (its class name, as the survey's pane registry
// names it), its virtual constructor and the class-level answer which kind of remembered
// layout it keeps. The pane library keeps a table of the pane classes built so far; the
// dialogs look a registered key up in it.
#include <functional>
#include <memory>
#include <string>

class QWidget;
class TMURLastParDlgLayout;
class TMURRWObject;
class TMURRWObjectPanel_Frame;

class TMURPaneClass {
public:
    using TFactory = std::function<TMURRWObjectPanel_Frame*(QWidget* owner, TMURRWObject& object)>;
    using TLayoutFactory = std::function<std::unique_ptr<TMURLastParDlgLayout>(const std::string& surveyID)>;

    TMURPaneClass(std::string name, TFactory factory, TLayoutFactory layoutFactory = {});
    TMURPaneClass(const TMURPaneClass&) = delete;
    TMURPaneClass& operator=(const TMURPaneClass&) = delete;

    const std::string& Name() const { return Name_; }
    // A new pane for the object, a child of owner, after its construction and creation
    // steps; null for a class without a constructor. What the creation raises passes on, the
    // half-made pane freed.
    TMURRWObjectPanel_Frame* Create(QWidget* owner, TMURRWObject& object) const;
    // A new layout of the class's kind for the survey identifier; a plain layout unless the
    // class names another kind.
    std::unique_ptr<TMURLastParDlgLayout> CreateLastLayout(const std::string& surveyID) const;

private:
    std::string Name_;
    TFactory Factory_;
    TLayoutFactory LayoutFactory_;
};

// The metaclass of pane P whose layouts are of kind L: construction with the owner and the
// edited object, then the framework's creation step and the pane's own.
template <class P, class L>
TMURPaneClass::TFactory MURPaneFactory()
{
    return [](QWidget* owner, TMURRWObject& object) -> TMURRWObjectPanel_Frame* {
        auto pane = std::make_unique<P>(owner, object);
        pane->FormCreate();
        pane->PaneCreate();
        return pane.release();
    };
}

#define QOR_PANE_CLASS(T)                                                                      \
public:                                                                                        \
    static const TMURPaneClass& PaneClass();                                                   \
    const TMURPaneClass& PaneClassType() const override { return PaneClass(); }

// Defines the metaclass of T with the layout kind L.
#define QOR_PANE_CLASS_IMPL(T, L)                                                              \
    const TMURPaneClass& T::PaneClass()                                                        \
    {                                                                                          \
        static const TMURPaneClass cls(#T, MURPaneFactory<T, L>(), [](const std::string& id) { \
            return std::unique_ptr<TMURLastParDlgLayout>(std::make_unique<L>(id));             \
        });                                                                                    \
        return cls;                                                                            \
    }

// ---- the table of pane classes -------------------------------------------------------------

// Adds the class under its name (a name given twice keeps the later class).
void RegisterPaneClass(const TMURPaneClass& paneClass);
// The class registered under the key, ignoring case; null for an empty key or a pane not
// built.
const TMURPaneClass* FindPaneClassByKey(const std::string& key);
// Empties the table (tests).
void ClearPaneClasses();
// Registers every pane class of the library.
void RegisterPaneClasses();

