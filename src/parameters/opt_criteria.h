#pragma once
// Media-plan optimisation criteria. A press media plan is optimised in an ordinary table whose
// columns hold the optimisation parameter with its items "Value" and "Limit". In a "Limit"
// cell the user types a criterion for the cell of the same row and column: "min" or "max"
// with an optional weight (an objective), or codes and ranges the value must meet (a
// constraint). Each criterion keeps a selector of the cell it applies to.
//
// The cell is passed on as its column and row elements (layers are never part of a
// selector). The selector itself belongs to the result engine: it is created through the
// element factory (CreateOptSelector) and reached here through TMURCellSelector.
#include "deflang/code_lists.h"
#include "parameters/expr_operators.h"
#include "parameters/params.h"

#include <memory>
#include <string>

class TMUZMediaInd;

// "min" and "max": prefix operators whose name is their keyword.
class TMURMPOptExprOperatorMinMax : public TMUZExprOperator {
public:
    std::string Name() const override { return ID(); }
    int Notation() const override { return 0; }
};

class TMURMPOptExprOperatorMin final : public TMURMPOptExprOperatorMinMax {
public:
    std::string ID() const override { return "min"; }
    static const TMURMPOptExprOperatorMin& Class();
};

class TMURMPOptExprOperatorMax final : public TMURMPOptExprOperatorMinMax {
public:
    std::string ID() const override { return "max"; }
    static const TMURMPOptExprOperatorMax& Class();
};

// The table cell a criterion applies to, as the result engine names it.
class TMURCellSelector : public TQORObject {
public:
    // Whether the cell with these column and row elements is the one (loose matching: an
    // element of a sub-parameter that no longer exists compares by its own values). A
    // selector following a grouped sub-parameter takes the cell's current element.
    virtual bool MatchesCell(const TQORObjectList& cols, const TQORObjectList& rows) = 0;
    // The press indicator of the selected cell; null when it has none.
    virtual TMUZMediaInd* GetPressIndicator() const = 0;
    // The "dataInfo" block.
    virtual void WriteDef(std::string& out, int indent) const = 0;
    // The body of a "dataInfo" block (its "def" and name consumed), up to and including its
    // "end;".
    virtual void ReadBody(TMUBSurvey* survey, TMUVScanner& scanner) = 0;
    // Links each element to the parameter of the list that holds a sub-parameter with the
    // element's sub-parameter GUID; to none when no parameter of the list does.
    virtual void RelinkToParList(const TMURParList& list) = 0;
    // The parameter is about to be freed: no element keeps it or anything it owns.
    virtual void ForgetPar(const TMURPar& par) = 0;
};

// One criterion.
class TMUROptElem : public TQORObject {
public:
    // Weight 1, no operator, no codes, an empty selector (none while the result engine has
    // not filled the element factory).
    explicit TMUROptElem(TMUBSurvey* survey);
    ~TMUROptElem() override;

    // Parses the limit text typed in the cell given by its column and row elements (both
    // null: no cell); on success the text becomes the criterion's display text. Invalid text
    // raises EQORException ("Invalid limit specification."). The locale's decimal and list
    // separators become "." and "," first.
    static std::unique_ptr<TMUROptElem> Create(TMUBSurvey* survey, const TQORObjectList* cols,
                                               const TQORObjectList* rows, std::string& text);

    // Survey, operator, weight and its flag, copies of the codes and of the selector.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The operator's name and, when given, the weight ("%g" in the language's settings); or
    // the codes as shown; empty when neither.
    std::string GetText() const;
    // The same in definition form: "%g" with a point, the codes as written in definitions.
    std::string GetDefText() const;
    // The statements of an "element" block after "def element": "expr" (a limit up to ";",
    // read as written) and a "dataInfo" block; up to and including "end;".
    void ReadDef(TMUBSurvey* survey, TMUVScanner& scanner);
    void WriteDef(std::string& out, int indent) const;

    bool IsConstraint() const { return Codes != nullptr; }

    std::unique_ptr<TMURCellSelector> Selector;
    const TMUZExprOperator* Operator = nullptr;
    bool WeightGiven = false;
    double Weight = 1;
    std::unique_ptr<TMUVCodeList> Codes;
    TMUBSurvey* Survey;

private:
    // Reads a limit from the scanner up to the end token (null: the end of the text).
    void ParseLimit(TMUVScanner& scanner, const TQORTokenClass* endTokenClass);
};

class TMUROptElemList : public TQORTypedList<TMUROptElem> {
public:
    TMUROptElemList() : TQORTypedList<TMUROptElem>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMUROptElem* GetOptElem(int index) const { return Item(index); }
};

// The optimisation parameter: its two items "Value" and "Limit" and the criteria.
class TMURParDefOpt : public TMURPar {
    QOR_PAR_OBJECT(TMURParDefOpt)
public:
    explicit TMURParDefOpt(TMUBSurvey* survey);
    static std::string GetFileKey() { return "optimization"; }
    static bool RestrictsRecords() { return false; }
    // Not editable, but with a wizard step (its metaclass answers HasWizardStep true).
    static bool IsEditable() { return false; }
    // Only beside a press-titles parameter.
    static bool IsAllowedIn(const TMURParList& list);

    // Replaces the cell's criteria by one parsed from the text. An invalid text, or a discrete
    // constraint on a continuous indicator, shows an error box, keeps the cell's criteria and
    // answers false.
    bool SetLimit(std::string& text, const TQORObjectList& cols, const TQORObjectList& rows);
    // Removes every criterion whose selector matches the cell.
    void DeleteLimits(const TQORObjectList& cols, const TQORObjectList& rows);
    // The last criterion whose selector matches the cell; null when none.
    TMUROptElem* FindLimit(const TQORObjectList& cols, const TQORObjectList& rows);

    std::string GetKindName() const override;
    // Up to "end": the inherited keys and "element" blocks; then ";".
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    // The inherited statements, then every criterion's "element" block. The presets are not
    // written.
    void WriteBody(std::string& out, int indent) const override;
    void RelinkToParList(TMURParList& list) override;
    // The parameter leaves the analysis and is freed: no criterion's selector keeps it.
    void ForgetPar(const TMURPar& par) override;
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                    bool groupHeads) override;
    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override;
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                             bool expansion, bool groupHeads) const override;

    TMUROptElemList& Criteria() const { return *Criteria_; }
    // In percent; -1 when not set.
    double PresetMinReach = -1;
    // -1 when not set.
    double PresetMaxBudget = -1;

protected:
    void CopyFrom(const TMURRWObject& source) override;

private:
    std::unique_ptr<TMUROptElemList> Criteria_;
};

// The item names, in item order.
extern const char* const MUROptItemValue; // "Value"
extern const char* const MUROptItemLimit; // "Limit"
