#pragma once
// The question parameter and the response-axis parameter.
//
// The question parameter puts survey questions into an analysis: every listed response of each
// chosen question is an item, or one item per distinct value of a response with a value list.
// A single chosen grid question can be split: the parameter then shows the responses of the
// question's first axis (through an axis parameter of its own) and each further axis becomes a
// response-axis parameter placed right after it, so that a table can cross the axes. The
// elements of a split question keep no record masks: the grid filter combines them per cell.
#include "datakit/data_objects.h"
#include "datakit/questions.h"
#include "parameters/params.h"

#include <memory>
#include <string>
#include <vector>

class TMUZResponse;
class TMUZResponseAxis;
class TMUZTreeViewSink;

// " [value]" with the value as "%g" in the language's format settings.
std::string AppendValueInBrackets(const std::string& text, double value);

// The items of one response list (of a question or an axis) in one of the item views.
struct TMURQuestionItem {
    TMUZQuestion* Question = nullptr;
    TMUZResponse* Response = nullptr;
    // The value's index in the response's value list; -1 for the response as one item.
    int ValueIndex = -1;
};

class TMURParDefResponseAxis : public TMURPar {
    QOR_PAR_OBJECT(TMURParDefResponseAxis)
public:
    explicit TMURParDefResponseAxis(TMUBSurvey* survey);

    static std::string GetFileKey() { return "responseAxis"; }
    static bool IsEditable() { return false; }
    // The axis's name; empty without axis.
    std::string GetKindName() const override;
    bool IsPivotable() const override { return true; }
    bool CanDelete() const override { return false; }
    // The parent's caption, " - " and the axis's name.
    std::string GetLongCaption() const override;
    int GetGroupCount() const override { return Axis ? 1 : 0; }
    bool IsGroupHeader(int index, bool listed, bool expansion, bool groupHeads) const override;
    int GetAxisIndex() const override;
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    void WriteBody(std::string& out, int indent) const override;

    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override;
    TMURItemDims GetItemDimsSwapped(const TMURItemFlags& flags) const override;
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                    bool groupHeads) override;
    std::unique_ptr<TMURResElemBasic> CreateResElemAt(int index) override;
    std::unique_ptr<TMURResElemBasic> CreateResElemSwapped(TMURItemPos pos, const TMURItemFlags& flags) override;
    int GetCount() const override;
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption, bool expansion,
                             bool groupHeads) const override;
    std::string GetItemLabelAt(int index) const override;
    std::string GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const override;

    // The question's name, " - " and the axis's name.
    std::string GetAxisLabel() const;
    // The question the axis belongs to; null without axis.
    TMUZQuestion* AxisQuestion() const;

    // Not owned; null when the axis parameter stands for no axis.
    TMUZResponseAxis* Axis = nullptr;

protected:
    void CopyFrom(const TMURRWObject& source) override;
};

class TMURParDefQuestions : public TMURPar {
    QOR_PAR_OBJECT(TMURParDefQuestions)
public:
    explicit TMURParDefQuestions(TMUBSurvey* survey);
    ~TMURParDefQuestions() override;

    static std::string GetFileKey() { return "varList"; }
    static bool IsAvailableInMode(int mode) { return mode < 2; }
    std::string GetKindName() const override;

    void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode) override;
    // Recomputes AxisParsPending and AxisParsPresent against the owner list.
    void ContentChanged() override;
    bool IsEmpty() const override { return Questions.empty(); }
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    void WriteBody(std::string& out, int indent) const override;
    bool CanAddAnother() const override { return true; }
    bool IsPivotable() const override { return true; }
    // The caption, and " - " with the own axis parameter's name while split.
    std::string GetLongCaption() const override;
    // Drops the chosen questions that take no data from the record set.
    void RestrictToRecset(const TQORObject* recset) override;
    std::string GetItemDescription(int format, int index) const override;
    bool HasRecordMasks() const override;
    int GetGroupCount() const override { return static_cast<int>(Questions.size()); }
    bool IsGroupHeader(int index, bool listed, bool expansion, bool groupHeads) const override;
    void FillRandom() override;
    int GetExtraAxisCount() const override;
    // A new response-axis parameter for the axis of the chosen grid question; inserted right
    // after this parameter into its owner list when the list holds it (the list then owns it,
    // else the caller). Null unless splitting is possible.
    TMURPar* CreateAxisPar(int axisIndex) override;
    bool UsesOtherRecset(const TQORObject* recset) const override;

    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override;
    TMURItemDims GetItemDimsSwapped(const TMURItemFlags& flags) const override;
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                    bool groupHeads) override;
    std::unique_ptr<TMURResElemBasic> CreateResElemAt(int index) override;
    std::unique_ptr<TMURResElemBasic> CreateResElemSwapped(TMURItemPos pos, const TMURItemFlags& flags) override;
    int GetCount() const override;
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption, bool expansion,
                             bool groupHeads) const override;
    std::string GetItemLabelAt(int index) const override;
    std::string GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const override;

    // Fills the tree with the survey's questions, or only its grid questions for a grid
    // wizard's parameter.
    virtual void FillQuestionTree(TMUZTreeViewSink& view) const;

    // Exactly one question is chosen and it has more than one response axis.
    bool IsSplitPossible() const;
    // The flag where splitting is possible, stored back.
    bool GetSplitResponseAxes();
    bool IsSplit() const { return SplitResponseAxes && IsSplitPossible(); }
    bool SetSplitResponseAxes(bool value);
    // The axis parameter standing for the first axis of the first chosen question, recreated
    // when stale; null unless split.
    TMURParDefResponseAxis* OwnAxisPar() const;

    bool GridOnly = false;
    bool SplitResponseAxes = false;
    // Survey questions and inline user questions, in the order chosen (not owned).
    std::vector<TMUZQuestion*> Questions;
    // The inline user-defined questions (owned).
    TMUZQuestionList UserQuestions{true};
    // Whether the question is one of the parameter's inline user questions, chosen or kept
    // aside after an edit: it is freed with the parameter.
    bool HoldsUserQuestion(const TMUZQuestion* question) const;
    // Whether the parameter is the one that stands for the first axis while the question is
    // split, now or before an edit: the elements of the parameter's items point at it, and it
    // is freed with the parameter.
    bool HoldsAxisPar(const TMURPar* par) const;

protected:
    void CopyFrom(const TMURRWObject& source) override;

private:
    void AppendQuestion(TMUVScanner& scanner, const std::string& id, const TQORTextPos& pos);

    // Keeps the own axis parameter aside when it is recreated or dropped.
    void RetireOwnAxisPar() const;

    mutable std::unique_ptr<TMURParDefResponseAxis> OwnAxisPar_;
    // Own axis parameters of an earlier content or axis: the result elements, sort keys and
    // chart selectors of the analysis's tables may still point at them, so they live as long
    // as the parameter.
    mutable std::vector<std::unique_ptr<TMURParDefResponseAxis>> RetiredAxisPars_;
    // Inline questions that an assignment took out of the parameter: the result elements,
    // sort keys and chart selectors of the analysis's tables may still point at them, so they
    // live as long as the parameter.
    TMUZQuestionList RetiredUserQuestions_{true};
};
