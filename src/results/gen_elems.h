#pragma once
// The general result elements: the members of table lines that belong to no medium.
//
// - TMURResWaves: a wave selection; selects every record of its waves and narrows the base.
// - TMURResVar: a whole question (or one axis of a grid question) as a heading; selects nothing.
// - TMURResVarVal: one response of a question; selects the records giving that answer. On an
//   axis of a grid question it selects nothing itself: the grid filter combines the elements of
//   the question's axes a cell has into one grid response.
// - TMURResVarValCode: one value of a response with a value list.
// - TMURResGroup: a target group of the groups parameter (its group is the parameter's).
// - TMURResStat, TMURResBase, TMURResMargins, TMURResElemOpt: the statistic kind, the base
//   option, the total line and the items of the optimisation parameter; they select nothing.
//
// Record selection of the selecting classes goes through a target group that BuildGroup makes
// once (a question leaf for a response or code; no expression for waves) and that
// TMURResElem::PrepareGroup computes per record set; SelectRecords fills the same flags for
// any record set without touching the element's own flag arrays.
#include "parameters/base_par.h"
#include "results/res_elems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMUBRecset;
class TMURParList;
class TMUZQuestion;
class TMUZResponse;
class TMUZResponseAxis;
class TMUZStat;
class TMUZWave;
class TMUZWeight;

// The flags an element with a group selects in a record set: its group computed over the
// element's waves with the weight (none: 1 per record). False, and both flags cleared, for an
// element without a group.
bool SelectRecords(TMURResElem& elem, TMUBRecset& recset, const TMUZWeight* weight,
                   TDynByteArr& selected, TDynByteArr& missing);

class TMURResWaves : public TMURResElem {
    QOR_RES_ELEM(TMURResWaves)
public:
    // Without waves; the group (no expression) is made here.
    TMURResWaves(TMUBSurvey* survey, int index, TMURPar* par);
    // With the one wave.
    TMURResWaves(TMUBSurvey* survey, TMUZWave* wave, int index, TMURPar* par);
    static std::string GetDataInfoOutfix() { return "Waves"; }

    bool RestrictsBase() const override { return true; }
    const TMUZWaveList* GetWaves() const override;
    const TMUZWaveList* GetSelectedWaves() const override { return GetWaves(); }
    void BuildGroup() override {}
    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    // Appends a wave of the survey (not owned).
    void AddWave(TMUZWave* wave);
    // The element's own list (created, copied or read with it), sharing the survey's waves.
    TMUZWaveList& WaveList() const { return *WaveList_; }

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;

private:
    std::unique_ptr<TMUZWaveList> WaveList_;
};

// A question (or an axis of it) as a heading.
class TMURResVar : public TMURResElem {
    QOR_RES_ELEM(TMURResVar)
public:
    using TMURResElem::TMURResElem;
    TMURResVar(TMUBSurvey* survey, TMUZResponseAxis* axis, TMUZQuestion* question, int index,
               TMURPar* par);
    static std::string GetDataInfoOutfix() { return "Var"; }

    bool IsSameBlock(const TMURResElem* other) const override;
    bool IsCaptionOnly() const override { return true; }
    bool IsHeading() const override { return true; }

    TMUZQuestion* Question = nullptr;
    TMUZResponseAxis* Axis = nullptr;

protected:
    void CopyFrom(const TMURResElem& source) override;
};

class TMURResVarVal : public TMURResElem {
    QOR_RES_ELEM(TMURResVarVal)
public:
    using TMURResElem::TMURResElem;
    TMURResVarVal(TMUBSurvey* survey, TMUZResponse* response, TMUZResponseAxis* axis,
                  TMUZQuestion* question, int index, TMURPar* par);
    static std::string GetDataInfoOutfix() { return "Question"; }

    // When the response carries "estIndependent".
    bool RestrictsBase() const override;
    // Without an axis and without a group yet: a group whose expression is the question with
    // the listed response (none for an unlisted one, which then selects every record).
    void BuildGroup() override;
    // Another response element of the same question.
    bool IsSameBlock(const TMURResElem* other) const override;
    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;
    // The response takes its data from another record set.
    bool UsesOtherRecset(const TQORObject* recset) const override;

    // A grid element: a response on an axis of a grid question.
    bool IsGridElem() const { return Axis != nullptr; }

    TMUZQuestion* Question = nullptr;
    TMUZResponseAxis* Axis = nullptr;
    TMUZResponse* Response = nullptr;
    // An answer of a user question has no identifier: a selector names it by the GUID of its
    // group, which the report keeps with the question, and finds it again with
    // MURBindUserResponse once the table's parameters are known.
    TGUID UserResponseGUID{};

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
    // The value the question leaf holds for a listed response.
    virtual void AddResponseValue(class TMURGroupResponseList& values, TMUZResponse* response) const;
};

// Gives a selector's element that names a user question's answer (read from a report) that
// question and answer among the user questions of the parameters; nothing for other elements
// or when none holds it.
void MURBindUserResponse(TMURResElem& elem, const TMURParList& pars);
// The parameter is about to be freed: a selector's element that names an answer of one of its
// inline user questions keeps only the answer's group GUID, as one read from a report whose
// question is not there, so that neither matching nor writing it reaches the freed question.
void MURUnbindUserResponse(TMURResElem& elem, const TMURPar& par);

// One value of a response with a value list.
class TMURResVarValCode : public TMURResVarVal {
    QOR_RES_ELEM(TMURResVarValCode)
public:
    using TMURResVarVal::TMURResVarVal;
    TMURResVarValCode(TMUBSurvey* survey, bool firstCode, double code, TMUZResponse* response,
                      TMUZResponseAxis* axis, TMUZQuestion* question, int index, TMURPar* par);
    static std::string GetDataInfoOutfix() { return "QuestionCode"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    double Code = 0;
    // The first value of its response; not kept by CreateFrom (nor in blocks).
    bool FirstCode = false;

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
    void AddResponseValue(TMURGroupResponseList& values, TMUZResponse* response) const override;
};

class TMURResGroup : public TMURResElem {
    QOR_RES_ELEM(TMURResGroup)
public:
    // Owns a group of all cases (read into by the block reader).
    TMURResGroup(TMUBSurvey* survey, int index, TMURPar* par);
    // The groups parameter's target group; never freed by the element.
    TMURResGroup(TMUBSurvey* survey, TMURGroup* group, int index, TMURPar* par);
    static std::string GetDataInfoOutfix() { return "Group"; }

    void BuildGroup() override {}
    // The group's masks, once computed, are reused.
    void Reset() override {}
    // Both for all cases, or both with the same expression text.
    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    // "group" is required; its value is "all" or an expression.
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

protected:
    // A group of its own with a copy of the source's expression.
    void CopyDefinition(const TMURResElem& source) override;
};

class TMURResStat : public TMURResElem {
    QOR_RES_ELEM(TMURResStat)
public:
    using TMURResElem::TMURResElem;
    TMURResStat(TMUBSurvey* survey, TMUZStat* statKind, int index, TMURPar* par);
    static std::string GetDataInfoOutfix() { return "Stat"; }

    // Takes the survey's kind of the transposed class, when the kind has one and the survey
    // offers it.
    void Transpose() override;
    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    // One of the survey's statistic kinds (not owned); null when not found.
    TMUZStat* StatKind = nullptr;

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

class TMURResBase : public TMURResElem {
    QOR_RES_ELEM(TMURResBase)
public:
    using TMURResElem::TMURResElem;
    TMURResBase(TMUBSurvey* survey, std::uint8_t baseOpt, int index, TMURPar* par);
    static std::string GetDataInfoOutfix() { return "Base"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    std::uint8_t BaseOpt = MURBaseOpt_Result;

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

// The total line.
class TMURResMargins : public TMURResElem {
    QOR_RES_ELEM(TMURResMargins)
public:
    using TMURResElem::TMURResElem;
    explicit TMURResMargins(TMUBSurvey* survey) : TMURResElem(survey, -1, nullptr) {}
    static std::string GetDataInfoOutfix() { return "Margins"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
};

// An item of the optimisation parameter: index 0 the value, 1 the limit.
class TMURResElemOpt : public TMURResElem {
    QOR_RES_ELEM(TMURResElemOpt)
public:
    using TMURResElem::TMURResElem;
    static std::string GetDataInfoOutfix() { return "optimization"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;
};

// Registers the general element classes in their fixed order and fills their calls of the
// parameters' element factory.
void RegisterGeneralResElems();

// ---------------------------------------------------------------------------------------
// Grid questions

// Narrows the flags by every grid question among the elements: the elements of one question's
// axes (of the same parameter family) select together the one grid response at their
// position. A question lacking an element on some axis filters nothing, and makes the cell not
// defined when noMargins is set; a cell without a statistic element becomes not defined.
// Answers whether any question was applied. Every array must fit the cell's record set.
bool GridFilter(TMURRes& cell, TMURResElemList& elems, TDynByteArr& flags, bool& removed,
                bool noMargins, TDynByteArr* base, TDynByteArr& missing);
// For a grid element: loads the values of the grid response that the cell's elements select
// into values (the cell becomes not defined when an axis lacks its element, or has several);
// answers whether the element is a grid element.
bool LoadGridValues(TMURRes& cell, TDynDoubleArr& values, TMUBRecset& recset, TMURResElem& elem);
