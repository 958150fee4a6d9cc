/*
 * Maps parameter classes to pane keys by comparing class addresses in the order of registration.
 */
#include "parameters/pane_registry.h"

#include "parameters/rw_objects.h"

TMURParPaneReg::TMURParPaneReg(const TMURRWObjectClass* parClass, std::string simplePane, std::string complexPane)
    : ParClass(parClass), SimplePane(std::move(simplePane)), ComplexPane(std::move(complexPane))
{
}

std::unique_ptr<TQORObject> TMURParPaneReg::CreateCopy() const
{
    // The class pointer is shared, not owned, so a copied registry still matches the same class
    // objects.
    return std::make_unique<TMURParPaneReg>(ParClass, SimplePane, ComplexPane);
}

std::unique_ptr<TQORObject> TMURParPaneRegList::CreateCopy() const
{
    auto copy = std::make_unique<TMURParPaneRegList>();
    for (int i = 0; i < Count(); ++i)
        copy->AddNew(CopyObject(*Item(i)));
    return copy;
}

void TMURParPaneRegList::Add(const TMURRWObjectClass& parClass, const std::string& simplePane,
                             const std::string& complexPane)
{
    AddNew(std::make_unique<TMURParPaneReg>(&parClass, simplePane, complexPane));
}

std::string TMURParPaneRegList::FindPaneClass(const TMURRWObjectClass& parClass, int mode) const
{
    for (int i = 0; i < Count(); ++i) {
        const TMURParPaneReg* reg = Item(i);
        // The first match decides: a later registration of the class is not reached, and an empty
        // ComplexPane is returned as it is, without falling back to SimplePane.
        if (reg->ParClass == &parClass)
            return mode == 1 ? reg->ComplexPane : reg->SimplePane;
    }
    return {};
}
