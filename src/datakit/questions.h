#pragma once
// Questions of the question tree and the response axes of grid questions.
//
// A simple question lists its responses directly. A grid question generates them from two
// or more response axes: column axes, each filling one "*" of a column-name mask with the
// column texts of its responses, and at most one code axis (the scale) that gives the codes.
//
// The question tree creates its questions through the survey's CreateQuestion factory; a
// survey that reads questions answers a TMUZQuestion there.
#include "datakit/data_objects.h"
#include "datakit/storage/recsets.h"
#include "datakit/responses.h"
#include "framework/kernel.h"

#include <cstdint>
#include <memory>
#include <string>

class TMUZQuestion;
class TMUVScanner;

// The scale of a question.
enum class TMUZScale : std::uint8_t { Interval = 0, Ordinal = 1, Nominal = 2 };

// One axis of a grid question; its parent is the question.
class TMUZResponseAxis : public TMUZDataObject {
public:
    TMUZResponseAxis(TMUBSurveyBase* survey, TMUZDataObject* parent);
    ~TMUZResponseAxis() override;

    std::unique_ptr<TQORObject> CreateCopy() const override;

    using TMUZDataObject::ReadBody;
    // Reads a "responseAxis" block.
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos);

    // The first response has codes (a code axis); an axis without responses is a column axis.
    bool HasCodes() const;
    bool IsColumnAxis() const { return !HasCodes(); }
    // Every response has codes exactly when the first has. True without responses.
    bool CodesConsistent() const;
    // Every response has codes or a column text. True without responses.
    bool AllHaveCodesOrText() const;
    // No response has columns or a column mask. True without responses.
    bool NoColumns() const;

    TMUBResponseList& Responses() const { return *Responses_; }

private:
    std::unique_ptr<TMUBResponseList> Responses_;
};

// The axes of a grid question in definition order, with the grid's column mask and common
// codes.
class TMUZResponseAxisList : public TMUZDataObjectList {
public:
    explicit TMUZResponseAxisList(TMUBSurveyBase* survey = nullptr);

    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUZResponseAxis* GetItem(int index) const
    {
        return static_cast<TMUZResponseAxis*>(TMUZDataObjectList::GetItem(index));
    }
    // The first axis whose identifier equals the text exactly (letter case counts); null
    // when none.
    TMUZResponseAxis* FindByID(const std::string& id) const;
    int CountCodeAxes() const;
    int CountColumnAxes() const;

    // Reads a "responseGrid" block for the question, checks it and, when it is sound,
    // generates the question's responses.
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZQuestion& question);
    // Generates one response per cell of the grid into the question's response list.
    void ExpandGrid(TMUVScanner& scanner, TMUBResponseList& responses);
    // Renames the group responses of the generated group heads to their column part.
    void TrimGroupNames(TMUBResponseList& responses);

    TMUBSurveyBase* Survey() const { return Survey_; }

    std::string ColumnMask;
    // The grid's common codes: a single code, or range codes (at most one of them).
    bool CommonCodeSet = false;
    double CommonCode = 0;
    std::unique_ptr<TMUVCodeList> CommonRange;

private:
    TMUBSurveyBase* Survey_;
};

class TMUZQuestion : public TMUZDataObject {
public:
    // With an empty axis list and the response list from the survey's factory.
    TMUZQuestion(TMUBSurveyBase* survey, TMUZDataObject* parent);
    ~TMUZQuestion() override;

    // Copies of both lists, the scale and the grid flag.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Reads a "question" block; identifiers of questions are unique over the tree of root.
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZModule* root) override;

    // Loads the columns of the responses once, lets each response evaluate its records
    // (the first one initialising the flags) and releases the columns again.
    virtual void EvaluateResponses(const TMUBResponseList& responses, TDynByteArr& matches,
                                   TMUBRecset& recset, TDynByteArr& noAnswer);

    // 4 with more than one axis, 3 with several column sets, else 1.
    int GetImageIndex() const override;
    TMUZTreeNode* AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                bool expanded) override;
    TMUZTreeNode* AddToTreeViewSelected(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                        const TQORObjectList& selection, bool expanded,
                                        bool whole) override;
    TMUZQuestion* AsQuestion() override { return this; }
    // More than one response axis.
    bool IsGridQuestion() const override;

    // Some response's first column lies in the record set.
    bool UsesRecset(const TMUBRecset* recset) const;
    int GetColumnGroupCount() const;

    TMUZResponseAxisList& Axes() const { return *Axes_; }
    TMUBResponseList& Responses() const { return *Responses_; }
    // Whether a "responseGrid" block made this a grid question.
    bool IsGrid() const { return Grid_; }

    TMUZScale Scale = TMUZScale::Interval;

private:
    std::unique_ptr<TMUZResponseAxisList> Axes_;
    std::unique_ptr<TMUBResponseList> Responses_;
    bool Grid_ = false;
};

// A list of questions; owns them unless told otherwise.
class TMUZQuestionList : public TQORTypedList<TMUZQuestion> {
public:
    explicit TMUZQuestionList(bool ownsObjects = true)
        : TQORTypedList<TMUZQuestion>(ownsObjects) {}
    TMUZQuestion* GetItem(int index) const { return Item(index); }
};
