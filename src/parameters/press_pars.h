#pragma once
// Media parameters and the press members: the two media bases (media objects with the
// sub-total item, indicators), press titles restricted to weekdays, press indicators with their
// parameters, and the press insertion plan that keeps itself in line with the titles chosen
// elsewhere in the analysis.
#include "datakit/media/press.h"
#include "datakit/media/press_inds.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "parameters/params.h"

#include <memory>
#include <string>
#include <vector>

class TMUZMedia;
class TMUZPress;

// The survey's press root; null when the survey has none.
TMUZPress* GetSurveyPress(TMUBSurvey* survey);

// ---------------------------------------------------------------------------------------
// Media bases

// Parameters choosing media objects (stations, titles). With "subTotal" set an extra item,
// the sub-total of everything chosen, stands before all others.
class TMURParDefMedia : public TMURParMulti {
public:
    using TMURParMulti::TMURParMulti;
    static const TMURParClass& MetaClass();
    const TMURRWObjectClass& ClassType() const override;

    virtual TMUZMedia* Media() const = 0;

    bool CanAddAnother() const override { return true; }
    bool IsPivotable() const override { return true; }
    bool SupportsSubTotal() const override { return true; }
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                    bool groupHeads) override;
    std::unique_ptr<TMURResElemBasic> CreateResElemAt(int index) override;
    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override;
    int GetCount() const override;
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                             bool expansion, bool groupHeads) const override;
    std::string GetItemLabelAt(int index) const override;
};

// Parameters choosing media indicators: they select no respondents and hold one
// sub-parameter shown without a heading.
class TMURParDefMediaInds : public TMURParMulti {
public:
    using TMURParMulti::TMURParMulti;
    static const TMURParClass& MetaClass();
    const TMURRWObjectClass& ClassType() const override;
    static bool RestrictsRecords() { return false; }
    static bool HasComplexForm() { return false; }

    virtual TMUZMedia* Media() const = 0;
    bool HasSingleSubPar() const override { return true; }
    bool HasSubParHeadings() const override { return false; }
};

// ---------------------------------------------------------------------------------------
// Press titles

class TMURSubElemPressTitle : public TMURSubElem {
public:
    explicit TMURSubElemPressTitle(TMUZPressTitle* title) : Title(title) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::string GetKey() const override;

    TMUZPressTitle* Title; // the survey's
};

class TMURSubParPressTitles : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    // All titles of the press, at most 10 kept, each taken with probability 1/2 (one at
    // least), and with probability 1/2 random days.
    static std::unique_ptr<TMURSubParPressTitles> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    bool ReadKey(TMUVScanner& scanner) override;
    void WriteBody(std::string& out, int indent) const override;
    bool IsSimple() const override { return Days == 0; }
    std::string GetElemsText(bool ranges) const override;
    std::string GetDefaultName() const override;
    int GetItemCountEx(bool expansion) const override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetItemCaption(int index) const override { return GetItemCaptionEx(index, true); }
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    int GetTreeElemCount() const override;
    std::string GetTreeElemText(int index) const override;

    TMUZPressTitle* GetTitle(int index) const;
    // The title's publication days, restricted to the day set when it is not empty.
    TQORDaySet EffectiveDays(const TMUZPressTitle* title) const;

    // The day set; empty means every publication day.
    TQORDaySet Days = 0;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    void CopyFrom(const TMURSubPar& source) override;

private:
    // The element and the day (-1: the whole title) of an item.
    bool LocateTitleItem(int index, bool expansion, int& elem, int& day) const;
};

class TMURParPressTitles : public TMURParDefMedia {
    QOR_PAR_OBJECT(TMURParPressTitles)
public:
    using TMURParDefMedia::TMURParDefMedia;
    static std::string GetFileKey() { return "pressTitles"; }

    TMUZMedia* Media() const override;
    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
    std::unique_ptr<TMURResElemBasic> CreateSubTotalResElem() override;
    void FillRandom() override;
};

using TMURPressTitleList = std::vector<TMUZPressTitle*>;
using TMURPressTitleDaySetArr = std::vector<TQORDaySet>;

// Adds every title of the parameter not yet in the list, in order.
void CollectParPressTitles(const TMURParPressTitles& par, TMURPressTitleList& titles);
// The grouped sub-parameters holding more than one element.
void CollectParPressTitleGroups(const TMURParPressTitles& par, std::vector<TMURSubPar*>& groups);
// Every title of every press-titles parameter of the list.
TMURPressTitleList CollectListPressTitles(const TMURParList& list);
// ORs the effective days of every element whose title stands in the list into its day set.
void CollectParPressTitleDays(const TMURParPressTitles& par, const TMURPressTitleList& titles,
                              TMURPressTitleDaySetArr& days);
TMURPressTitleDaySetArr CollectListPressTitleDays(const TMURParList& list,
                                                  const TMURPressTitleList& titles);

// ---------------------------------------------------------------------------------------
// Press indicators

class TMURSubElemPressInd : public TMURSubElem {
public:
    // With the indicator's default parameters.
    explicit TMURSubElemPressInd(TMUZPressInd* ind);
    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::string GetKey() const override;
    // An "ind" block.
    void WriteDef(std::string& out, int indent) const override;
    // The statements of an "ind" block after "def ind", up to and including its "end;".
    void ReadDef(TMUVScanner& scanner, TMUBSurvey* survey);

    void ApplyDefaultParams();
    // 1 for af; for fd the highest code rounded (halves to even) plus 1; for fdplus and its
    // kinds the lowest code rounded; 0 otherwise. Held within 0..100: the contact
    // distributions have 101 cells, the last holding that many contacts or more.
    int GetFrequencyLimit() const;
    // The parameter text shown in brackets: the codes, or the responses' nicks.
    std::string GetParamsText() const;

    TMUZPressInd* Ind;
    std::unique_ptr<TMUVCodeList> Codes;
    std::unique_ptr<TMUBResponseList> Responses;
};

class TMURSubParPressInds : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    static std::unique_ptr<TMURSubParPressInds> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    bool ReadKey(TMUVScanner& scanner) override;
    bool HasKeyList() const override { return false; }
    std::string GetDefaultName() const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override { return nullptr; }
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetItemCaption(int index) const override;
    std::string GetTreeElemText(int index) const override { return GetItemCaptionEx(index, true); }

    TMURSubElemPressInd* GetInd(int index) const;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
};

class TMURParPressInds : public TMURParDefMediaInds {
    QOR_PAR_OBJECT(TMURParPressInds)
public:
    using TMURParDefMediaInds::TMURParDefMediaInds;
    static std::string GetFileKey() { return "pressInds"; }
    static bool IsAllowedIn(const TMURParList& list);

    TMUZMedia* Media() const override;
    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;

    // Whether the indicator of the element (index < 0: any indicator) of the first
    // sub-parameter uses weekdays.
    bool IndicatorUsesDays(int index) const;
};

// ---------------------------------------------------------------------------------------
// Insertion plans

class TMURSubElemInserts : public TMURSubElem {
public:
    TMURSubElemInserts(int count, TMUZMediaObject* object);
    std::string GetKey() const override { return {}; }
    // Counts are held within 0..100.
    int GetCount() const;
    void SetCount(int count);

    TMUZMediaObject* Object;

private:
    std::int32_t Count_ = 0;
};

class TMURSubElemInsertsPress : public TMURSubElemInserts {
public:
    TMURSubElemInsertsPress(int count, int day, TMUZPressTitle* title);
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // An "inserts" block.
    void WriteDef(std::string& out, int indent) const override;
    TMUZPressTitle* GetTitle() const;

    std::uint8_t Day; // 0 Monday .. 6 Sunday; 0 for a title without weekdays
};

class TMURSubParInserts : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    bool HasKeyList() const override { return false; }
    bool IsSplittable() const override { return false; }
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;
    std::string GetDefaultName() const override;

    // The first element of the title and, for a title with weekdays, of the day.
    TMURSubElemInsertsPress* FindPressElem(const TMUZPressTitle* title, int day) const;
};

class TMURSubParInsertsPress : public TMURSubParInserts {
public:
    using TMURSubParInserts::TMURSubParInserts;
    // Each title with probability 1/2; each considered day with probability 1/2, count 0..9.
    static std::unique_ptr<TMURSubParInsertsPress> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    bool ReadKey(TMUVScanner& scanner) override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    // Deletes the elements of titles (and days) no longer chosen and adds a count-0 element for
    // every title-day that has none; surviving elements keep their counts.
    void SyncPressInserts(const TMURPressTitleList& titles, const TMURPressTitleDaySetArr& days);

    TMURSubElemInsertsPress* GetInsert(int index) const;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
};

class TMURParInserts : public TMURParMulti {
public:
    using TMURParMulti::TMURParMulti;
    static const TMURParClass& MetaClass();
    const TMURRWObjectClass& ClassType() const override;
    static bool HasComplexForm() { return false; }

    std::string GetKindName() const override;
    std::string GetItemDescription(int format, int index) const override;
};

class TMURParInsertsPress : public TMURParInserts {
    QOR_PAR_OBJECT(TMURParInsertsPress)
public:
    using TMURParInserts::TMURParInserts;
    static std::string GetFileKey() { return "parInserts"; }
    static bool IsAllowedIn(const TMURParList& list);

    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
    void ParListChanged() override;
};
