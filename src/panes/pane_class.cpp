/*
 * Keeps the pane metaclasses in a map from lowercased class name to metaclass. Registration fills
 * the map, and a found class then builds panes and remembered layouts through the factories it was
 * constructed with.
 */
#include "panes/pane_class.h"

#include "framework/delphi.h"
#include "panes/last_layouts.h"
#include "panes/pane_frames.h"

#include <map>

namespace {

std::map<std::string, const TMURPaneClass*>& PaneClasses()
{
    // Constructed on first use, so registering does not depend on the initialisation order of
    // other units.
    static std::map<std::string, const TMURPaneClass*> classes;
    return classes;
}

} // namespace

TMURPaneClass::TMURPaneClass(std::string name, TFactory factory, TLayoutFactory layoutFactory)
    : Name_(std::move(name)), Factory_(std::move(factory)), LayoutFactory_(std::move(layoutFactory))
{
}

TMURRWObjectPanel_Frame* TMURPaneClass::Create(QWidget* owner, TMURRWObject& object) const
{
    return Factory_ ? Factory_(owner, object) : nullptr;
}

std::unique_ptr<TMURLastParDlgLayout> TMURPaneClass::CreateLastLayout(const std::string& surveyID) const
{
    if (LayoutFactory_)
        return LayoutFactory_(surveyID);
    return std::make_unique<TMURLastParDlgLayout>(surveyID);
}

// Only the address is kept: the metaclass must outlive its entry, as the static one made by
// QOR_PANE_CLASS_IMPL does.
void RegisterPaneClass(const TMURPaneClass& paneClass) { PaneClasses()[AnsiLowerCase(paneClass.Name())] = &paneClass; }

const TMURPaneClass* FindPaneClassByKey(const std::string& key)
{
    if (key.empty())
        return nullptr;
    auto it = PaneClasses().find(AnsiLowerCase(key));
    return it == PaneClasses().end() ? nullptr : it->second;
}

void ClearPaneClasses() { PaneClasses().clear(); }

// The panes of the parameter classes are added here as they are built.
void RegisterPaneClasses()
{
    RegisterMediaPaneClasses();
}
