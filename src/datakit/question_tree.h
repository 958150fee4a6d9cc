#pragma once
// The question tree of a survey: modules (folders) holding modules and questions below one
// root module, read from the "data" section of the survey definition, and the search for a
// question by its (possibly qualified) identifier.
#include "datakit/data_objects.h"
#include "framework/kernel.h"

#include <memory>
#include <string>

// A folder of the question tree; always has a (possibly empty) children list.
class TMUZModule : public TMUZDataObject {
public:
    TMUZModule(TMUBSurveyBase* survey, TMUZDataObject* parent);

    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Its node (folder image) with the nodes of all children below it.
    TMUZTreeNode* AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                bool expanded) override;
    // The module's node with the selected parts of its subtree; with whole, a module that
    // is selected itself brings its complete subtree. Nothing when nothing below is selected.
    TMUZTreeNode* AddToTreeViewSelected(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                        const TQORObjectList& selection, bool expanded,
                                        bool whole) override;
    // Whether some object below the module is selected (the module itself does not count).
    bool IsSelected(const TQORObjectList& selection) const override;

    // Appends to the list (created, not owning, when null) the children of the class
    // (exactly, or also descendants when asked); other modules are searched in turn.
    void CollectByClass(const TMUZDataClassRef& cls, bool descendantsToo,
                        std::unique_ptr<TQORObjectList>& list) const;

    // Reads the body of a "module" block; root is the module whose tree the identifiers of
    // modules must be unique in.
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZModule* root) override;
};

// Raised by FindQuestion, when asked, for an identifier qualified with another survey.
class EMUZWrongSurveyException : public EQORException {
public:
    EMUZWrongSurveyException() : EQORException("") {}
};

// The question-tree root of a survey.
class TMUZData : public TQORObject {
public:
    explicit TMUZData(TMUBSurveyBase* survey);
    ~TMUZData() override;

    TMUZModule& Root() const { return *Root_; }
    TMUBSurveyBase* Survey() const { return Survey_; }

    // Reads the body of the "data" section; the scanner stands after its opening words.
    void ReadData(TMUVScanner& scanner, const TQORTextPos& pos);

    // The question with the identifier, written bare, as question "@" survey "@" namespace
    // or as question "." survey "." namespace; null when there is none. A qualification
    // naming another survey raises EMUZWrongSurveyException when raiseOnOtherSurvey is set.
    TMUZQuestion* FindQuestion(const std::string& qualifiedID, bool raiseOnOtherSurvey) const;

    // Appends the object when it is a grid question, then does the same for the objects
    // below it, in order.
    static void CollectGridQuestions(TQORObjectList& list, TMUZSimpleDataObject* obj);

    // The children of the root module as top-level nodes.
    void AddToTreeView(TMUZTreeViewSink& view, bool expanded) const;
    void AddToTreeViewSelected(TMUZTreeViewSink& view, const TQORObjectList& selection,
                               bool expanded, bool whole) const;

private:
    std::unique_ptr<TMUZModule> Root_;
    TMUBSurveyBase* Survey_;
};
