#pragma once
// Responses: the answer categories of a question. A response names the data columns it reads
// and the values in them that count as this answer: a single code, a list of code ranges, or
// "numeric" codes whose distinct values each form an item. It evaluates, record by record,
// whether a record gives this answer and whether it answers its columns at all, also across
// record sets through the panel join.
//
// A response list is the ordered list of a question's (or a response axis's) responses. It
// reads "responseList" blocks with defaults shared by the responses inside, checks codes that
// overlap, and builds column groups: for the responses on one set of columns, a synthetic
// response that gathers all their codes.
//
// Responses and response lists are created only through the survey's factories
// (TMUBSurveyBase::CreateResponse, CreateResponseList) and column references through
// TMUBSurveyBase::CreateRecsetCol.
#include "datakit/data_objects.h"
#include "datakit/storage/recsets.h"
#include "deflang/code_lists.h"
#include "framework/kernel.h"

#include <cstdint>
#include <memory>
#include <string>

class TMUBResponseList;
class TMUVScanner;

// Attribute bits of a response (the words of the "attr" key).
inline constexpr std::uint8_t MUZAttr_EstIndependent = 1; // "estIndependent"
inline constexpr std::uint8_t MUZAttr_AllowOverlaps = 2;  // "allowOverlaps"
inline constexpr std::uint8_t MUZAttr_NoMean = 4;         // "noMean"
inline constexpr std::uint8_t MUZAttr_SubstStats = 8;     // "substStats"

// The caption of a response without a name in list views.
inline constexpr const char* TMUZText_SelectValuesRange =
    "<PLK>wybierz zakres wartości<ENU>select values range";

class TMUZResponse : public TMUZSimpleDataObject {
public:
    // Distinct-value count unknown, listed, not a group head.
    TMUZResponse(TMUBSurveyBase* survey, TMUZDataObject* parent);
    ~TMUZResponse() override;

    // Base fields, attributes, all codes, mask and text, a copy of the columns, both flags and
    // a clone of the column group; no distinct values cached.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Without range codes: the value equals the code value; with range codes: the value lies
    // in them and, when numeric codes exist too, also in those.
    bool MatchesValue(double value) const;
    // With group codes: the value lies in them; otherwise: the value is not missing.
    bool HasAnswer(double value) const;
    // A single code, range codes or numeric codes.
    bool HasCodes() const;
    bool HasAttr(std::uint8_t bit) const { return (Attributes & bit) != 0; }

    // Null without numeric codes; else the ascending distinct values of the first column that
    // lie in the numeric codes (computed once).
    virtual const TDynDoubleArr* GetDistinctValues();
    // 1 without numeric codes; else the number of those distinct values (computed once).
    virtual std::int32_t GetDistinctValueCount();
    // The strict check of a response that has been read; nothing here.
    virtual void CheckDefinition(TMUVScanner& scanner, bool codesDefined, bool columnsFixed);
    // Adds each of its columns to the list unless the list has it already.
    virtual void AddColumnsTo(TMUBRecsetColList& list) const;
    // Fills one match flag and one no-answer flag per record of the record set from the
    // loaded columns (which the caller has loaded). With initialise the flags are set, else
    // combined: matches with "or", no-answer with "and". The flag vectors are sized to the
    // record set's record count.
    virtual void EvaluateRecords(TDynByteArr& matches, TDynByteArr& noAnswer, bool initialise,
                                 const TMUBRecsetColList& loadedColumns, TMUBRecset& recset);
    // One value per record of the record set: the column value where it is an answer, the
    // missing value elsewhere (see the .cpp for the record-set combinations).
    virtual void GetValues(TDynDoubleArr& values, TMUBRecset& recset);
    // A new non-owning list of the loaded columns that are its columns; null when there are
    // none, and then, with initialise, every record gets matches 0 and no-answer 1.
    virtual std::unique_ptr<TMUBRecsetColList> SelectColumns(TDynByteArr& matches,
                                                             TDynByteArr& noAnswer,
                                                             bool initialise,
                                                             const TMUBRecsetColList& loadedColumns,
                                                             TMUBRecset& recset);

    // It has columns and the first one lies in another record set.
    bool IsFromOtherRecset(const TMUBRecset* recset) const;
    // Itself when listed, else null.
    TMUZResponse* AsListed() { return Listed ? this : nullptr; }
    // The column group when it heads one, else null.
    TMUZResponse* GetColumnGroup() const { return GroupHead ? ColumnGroup.get() : nullptr; }
    bool IsShown(bool listedWanted, bool groupHeadsWanted) const
    {
        return (Listed && listedWanted) || (GroupHead && groupHeadsWanted);
    }
    // Both have column lists of the same length and every column of the one is among the
    // columns of the other.
    bool SameColumnSet(const TMUZResponse& other) const;
    // Its codes as one list: the single code, or copies of the range or the numeric codes.
    std::unique_ptr<TMUVCodeList> CollectCodes() const;

    // The base item; a response without a name shows "select values range".
    TMUZListItem* AddToListView(TMUZListViewSink& view) override;

    // The full name with its codes, for result captions.
    std::string GetCaptionWithCode(bool showCodes, bool appendCodes, bool countColumns,
                                   int distinctIndex);
    // Turns a group head's caption into its codes and prefixes the caption with the full
    // name of the response (or group) when several are shown.
    void GetGroupCaption(int shownCount, bool join, std::string& caption) const;

    // Reads the body of a "response" block; the response stands with its defaults applied.
    // Columns fixed (questions) forbids "columnMask" and "columnText"; codes defined says
    // whether codes came with the defaults; root is the list whose responses must have unique
    // identifiers.
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, bool columnsFixed,
                  bool codesDefined, TMUBResponseList* root);

    std::uint8_t Attributes = 0;
    // The group's normalised codes; only on the synthetic response of a column group.
    std::unique_ptr<TMUVCodeList> GroupCodes;
    double CodeValue = 0;
    bool SingleCode = false;
    // At most one of the two is set.
    std::unique_ptr<TMUVCodeList> RangeCodes;
    std::unique_ptr<TMUVCodeList> NumericCodes;
    std::string ColumnMask;
    std::string ColumnText;
    bool Listed = true;
    // Null without columns.
    std::unique_ptr<TMUBRecsetColList> Columns;
    // The synthetic response gathering the codes of the group this response heads.
    std::unique_ptr<TMUZResponse> ColumnGroup;
    bool GroupHead = false;

private:
    void ComputeDistinctValues();

    std::unique_ptr<TDynDoubleArr> DistinctValues_;
    std::int32_t DistinctValueCount_ = -1;
};

class TMUBResponseList : public TMUZDataObject {
public:
    // Always with a (possibly empty) children list.
    TMUBResponseList(TMUBSurveyBase* survey, TMUZDataObject* parent);

    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The items of the children; no own item.
    TMUZListItem* AddToListView(TMUZListViewSink& view) override;

    int GetCount() const;
    TMUZSimpleDataObject* GetItem(int index) const;
    // The item as a response (null for a nested list).
    TMUZResponse* GetResponse(int index) const;
    int IndexOf(const TMUZSimpleDataObject* item) const;
    // Both null, or the same objects in the same order.
    static bool SameItems(const TMUBResponseList* a, const TMUBResponseList* b);

    // The identifiers joined by ", ".
    std::string GetIDs() const;
    // The nicks (the name where there is none), translated, joined by ", ".
    std::string GetNicks() const;
    // Depth first through nested lists: the first response with the identifier (any case).
    TMUZResponse* FindResponse(const std::string& id) const;
    // Some response has several columns, or two neighbours differ in their column sets.
    bool HasSeveralColumnSets() const;
    // The number of responses heading a column group.
    int GetColumnGroupCount() const;

    using TMUZDataObject::ReadBody;
    // Reads a "responseList" block into this list; root is the list whose responses must have
    // unique identifiers.
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, bool columnsFixed,
                  bool codesDefined, TMUBResponseList* root);
    // Warns about codes shared by responses on the same columns and reports an inconsistent
    // "noMean" among them.
    void CheckOverlaps(TMUVScanner& scanner);
    // Gives every first response of a column set a column group gathering the codes of all
    // responses on that set.
    virtual void BuildColumnGroups();
};

// A new response made by the survey's factory under the parent (a plain response without a
// survey).
std::unique_ptr<TMUZResponse> NewResponse(TMUBSurveyBase* survey, TMUZDataObject* parent);
// A new response list made by the survey's factory under the parent.
std::unique_ptr<TMUBResponseList> NewResponseList(TMUBSurveyBase* survey, TMUZDataObject* parent);
// A new column reference for the text made by the survey (without a survey: a reference to
// the column of that name in no record set).
std::unique_ptr<TMUBRecsetCol> NewRecsetCol(TMUBSurveyBase* survey, const std::string& columnText);
