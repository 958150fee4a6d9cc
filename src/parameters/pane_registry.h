#pragma once
// The pane registry: which pane edits a parameter class in its simple form and which in its
// complex form. The survey owns one registry and fills it after opening (RegisterPanes); the
// panes library maps the pane keys (pane class names) to its pane factories.
#include "framework/objects.h"

#include <memory>
#include <string>

class TMURRWObjectClass;

class TMURParPaneReg : public TQORObject {
public:
    TMURParPaneReg(const TMURRWObjectClass* parClass, std::string simplePane, std::string complexPane);

    std::unique_ptr<TQORObject> CreateCopy() const override;

    const TMURRWObjectClass* ParClass;
    std::string SimplePane;
    // Empty when the class has only one pane.
    std::string ComplexPane;
};

class TMURParPaneRegList : public TQORTypedList<TMURParPaneReg> {
public:
    TMURParPaneRegList() : TQORTypedList<TMURParPaneReg>(true) {}

    std::unique_ptr<TQORObject> CreateCopy() const override;

    void Add(const TMURRWObjectClass& parClass, const std::string& simplePane, const std::string& complexPane);
    // The pane of the first registration of exactly the class (a class derived from a
    // registered one finds none): mode 1 the complex pane, any other mode the simple one.
    // Empty when none matches or the class has no complex pane.
    std::string FindPaneClass(const TMURRWObjectClass& parClass, int mode) const;
};
