#pragma once
// Selectors of table lines: a line (row or column) named by copies of the result elements
// that define it, so that a sort key, a chart series or an optimisation criterion finds its
// line again after the table was rebuilt, transposed or read back from a report.
#include "results/res_elems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMURPar;
class TMURParList;

class TMURTableDataInfo : public TQORObject {
public:
    TMURTableDataInfo();
    ~TMURTableDataInfo() override;

    // A copy of the same class with a copy of every element.
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The block name of the selector.
    virtual std::string GetDefKey() const;
    // Reads one key of the selector's own; false when none stands here (nothing read).
    virtual bool ReadDefKey(TMUVScanner& scanner);
    virtual void WriteDefKeys(std::string& out, int indent) const;
    // A new empty selector of the receiver's class.
    virtual std::unique_ptr<TMURTableDataInfo> Create() const;
    // Transposes every element.
    virtual void Transpose();

    // Adds a copy (without flags) of every element of the list, references resolved, nulls
    // skipped.
    void AddElemsFrom(const TMURResElemList& elems);

    // The line's elements match the selector: each element of the list meets the first
    // selector element of a related class not yet taken, which must be of exactly its class
    // and equal; an element with none left is passed over. count: the elements matched.
    // Two empty lists match; otherwise at least one element must have matched. loose lets an
    // element of a sub-parameter that no longer exists be compared by its own values.
    bool Matches(const TMURResElemList& elems, int& count, bool loose);
    // Each selector element i with positions[i] inside the list is compared with that list
    // element; the first unequal one of a related class answers false.
    bool MatchesAt(const TMURResElemList& elems, const std::vector<int>& positions, int& count);
    // Finds for each selector element the position of its list element (-1 for none);
    // false when a list element with candidates matched none (all positions -1 again).
    bool MapPositions(const TMURResElemList& elems, std::vector<int>& positions, int& count);

    // "def <block name>", the element blocks, the own keys, "end;".
    void WriteDef(std::string& out, int indent) const;

    TMURResElemList& Elems() const { return *Elems_; }

protected:
    // Copies the selector's own fields for CreateCopy; the elements are copied by the caller.
    virtual void CopyOwnFields(const TMURTableDataInfo& source);
    // A new selector of the receiver's class with its own fields and copies of the elements.
    std::unique_ptr<TQORObject> CopySelector() const;

private:
    // The equality of list element p and selector element j; may replace element j by a copy
    // of p when j stands for a grouped sub-parameter.
    bool ElemEquals(TMURResElem* p, int j, bool loose);

    std::unique_ptr<TMURResElemList> Elems_;
};

// A selector made from the elements of a line.
template <class T>
std::unique_ptr<T> CreateDataInfoFromElems(const TMURResElemList& elems)
{
    auto info = std::make_unique<T>();
    info->AddElemsFrom(elems);
    return info;
}

// The criteria and limits of the media-plan optimisation.
class TMURTableDataInfoMPOpt : public TMURTableDataInfo {
public:
    std::unique_ptr<TMURTableDataInfo> Create() const override;
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// A chart series. The series is kept as the text it was read as (the chart interprets it);
// HasSeries is false when there is none.
class TMURChartDataInfo : public TMURTableDataInfo {
public:
    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::string GetDefKey() const override;
    bool ReadDefKey(TMUVScanner& scanner) override;
    void WriteDefKeys(std::string& out, int indent) const override;
    std::unique_ptr<TMURTableDataInfo> Create() const override;

    bool HasSeries = false;
    std::string SeriesText;

protected:
    void CopyOwnFields(const TMURTableDataInfo& source) override;
};

// A sort key: the line it names, the direction and what it matched.
class TMURSortDataInfo : public TMURTableDataInfo {
public:
    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::string GetDefKey() const override;
    bool ReadDefKey(TMUVScanner& scanner) override;
    void WriteDefKeys(std::string& out, int indent) const override;
    std::unique_ptr<TMURTableDataInfo> Create() const override;

    // A parameter whose items are ordered instead of the line's values (set by the table).
    TMURPar* SortPar = nullptr;
    int32_t SortParIndex = -1;
    uint8_t Orientation = 0;
    int32_t MatchedLine = -1;
    uint8_t SortOrder = 0;

protected:
    void CopyOwnFields(const TMURTableDataInfo& source) override;
};

// Reads a selector's body (its "def" and block name consumed) up to and including its "end;":
// element blocks of registered classes and the selector's own keys in any order. An unknown
// element block is reported and skipped whole, an unknown key with its statement.
void ReadDataInfoElems(TMURTableDataInfo& info, TMUBSurvey* survey, TMUVScanner& scanner);

// The selector elements linked to the parameters of the list, as after reading: each to the
// parameter that holds its sub-parameter (none when none does), an answer of a user question
// to that question among the parameters.
void MURRelinkElems(TMURResElemList& elems, const TMURParList& pars);

// The parameter is about to be freed: the selector elements that point at it point at none,
// and those that name an answer of one of its user questions keep only the answer's GUID, as
// a selector read for a parameter that is not there does, so that matching and writing them
// later never reach the freed parameter or question.
void MURForgetParInElems(TMURResElemList& elems, const TMURPar& par);

class TMURTableDataInfoList : public TQORTypedList<TMURTableDataInfo> {
public:
    explicit TMURTableDataInfoList(std::string name);

    // A new empty selector of the list's kind.
    virtual std::unique_ptr<TMURTableDataInfo> CreateItem() const = 0;
    virtual std::string GetItemDefKey() const = 0;
    virtual void Transpose();

    TMURTableDataInfo* GetDataInfo(int index) const { return Item(index); }
    // A new selector of the list's kind made from the elements; owned by the list when add.
    std::unique_ptr<TMURTableDataInfo> AddDataInfo(const TMURResElemList& elems, bool add,
                                                   TMURTableDataInfo** added = nullptr);

    // Reads the list's body (its "def" and name consumed) up to and including its "end;".
    // Items beyond maxCount are passed over unread; answers how many were.
    std::size_t ReadDef(TMUBSurvey* survey, TMUVScanner& scanner,
                        std::size_t maxCount = static_cast<std::size_t>(-1));
    // Nothing for an empty list.
    void WriteDef(std::string& out, int indent) const;

    std::string Name;

protected:
    void CopyListFrom(const TMURTableDataInfoList& source);
};

class TMURChartDataInfoList : public TMURTableDataInfoList {
public:
    explicit TMURChartDataInfoList(std::string name) : TMURTableDataInfoList(std::move(name)) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::unique_ptr<TMURTableDataInfo> CreateItem() const override;
    std::string GetItemDefKey() const override;
    TMURChartDataInfo* GetChartDataInfo(int index) const;
};

class TMURSortDataInfoList : public TMURTableDataInfoList {
public:
    explicit TMURSortDataInfoList(std::string name) : TMURTableDataInfoList(std::move(name)) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::unique_ptr<TMURTableDataInfo> CreateItem() const override;
    std::string GetItemDefKey() const override;
    TMURSortDataInfo* GetSortDataInfo(int index) const;
    // Sets every key's Orientation.
    void SetOrientation(uint8_t orientation);
    // Deletes, from the last key to the first, every key whose MatchedLine is not positive or
    // equals that of an earlier key.
    void RemoveUnmatched();
};
