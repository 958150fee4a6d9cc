#pragma once
// Weights: the columns whose values weight each record when results are counted, plus the
// optional no-weighting entry "off", read from the "weights" section of a survey
// definition. The weight list computes, for a chosen weight and record set, the vector of
// per-record weights and its total, carrying weights across the panel joins when the weight
// column lies in another record set than the one analysed.
#include "datakit/data_objects.h"
#include "framework/kernel.h"
#include "framework/objects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMUBRecset;
class TMUBRecsetCol;
class TMUBRecsetList;
class TMUBRespInPanels;
class TMUVScanner;
class TMUZWeight;

// ---------------------------------------------------------------------------------------
// View sinks of the weight and wave lists

// A combo box as the weight list fills it.
class TMUZComboBoxSink {
public:
    virtual ~TMUZComboBoxSink() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text, TMUZSimpleDataObject* data) = 0;
    virtual int Count() const = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual void SetDropDownCount(int count) = 0;
    // The width in pixels of the text in the box's font, and of the system's vertical
    // scroll bar.
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int ScrollBarWidth() const = 0;
    virtual void SetWidth(int width) = 0;
};

// A list view in report style: items with an image, sub-items, a selection.
class TMUZReportListSink : public TMUZListViewSink {
public:
    virtual void Clear() = 0;
    virtual void SetImageIndex(TMUZListItem* item, int index) = 0;
    virtual void AddSubItem(TMUZListItem* item, const std::string& text) = 0;
    virtual int Count() const = 0;
    // Selects and focuses the item at the index (nothing outside the items).
    virtual void SelectItem(int index) = 0;
    virtual void ScrollFocusedIntoView() = 0;
};

// ---------------------------------------------------------------------------------------
// Weights

// The shared text of the no-weighting entry.
inline constexpr const char* TMUZText_NoWeight = "<PLK>bez ważenia<ENU>no weight";

class TMUZWeight : public TMUZSimpleDataObject {
public:
    explicit TMUZWeight(TMUBSurveyBase* survey);
    ~TMUZWeight() override;

    // Texts, population and a copy of the column reference.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // "off" without a column, else the identifier.
    std::string GetID() const override;
    // Without a column the no-weighting text in the application's language; else the name
    // in the survey's language.
    std::string GetName() const override;

    // The column becomes a new reference for the text, with the respondent record set (the
    // first of the list) as default.
    virtual void AssignColumn(TMUVScanner& scanner, const TMUBRecsetList* recsets,
                              const std::string& columnText);
    // Whether the weight is a real weighting (its GetID is not "off").
    bool IsWeighting() const;
    // Reads the body of a "weight" block; the scanner stands after "def weight".
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, const TMUBRecsetList* recsets);

    // Null for the no-weighting entry.
    TMUBRecsetCol* Column() const { return Column_.get(); }
    void SetColumn(std::unique_ptr<TMUBRecsetCol> column);

    double Population = 0.0;

private:
    std::unique_ptr<TMUBRecsetCol> Column_;
};

// The per-record weights of one weight over one record set, handed out shared: a vector
// stays valid for as long as its holder keeps it, also after the list computes another.
using TMUZWeightVector = std::shared_ptr<const TDynDoubleArr>;

// The survey's weights; owns them. The entry "off" is the no-weighting entry and, by
// convention, comes first.
class TMUZWeightList : public TQORTypedList<TMUZWeight> {
public:
    explicit TMUZWeightList(TMUBSurveyBase* survey);
    ~TMUZWeightList() override;

    TMUZWeight* GetItem(int index) const { return Item(index); }
    // The first weight whose GetID equals the identifier ignoring case; null when none.
    TMUZWeight* FindByID(const std::string& id) const;
    bool HasNoWeightEntry() const;
    int CountWeightings() const;
    // Whether some weighting entry takes its column from a record set other than the
    // respondents'.
    bool HasPanelWeight() const;

    // Appends a new entry "off" and answers it.
    TMUZWeight* AddNoWeight();
    // Reads the "weights" section; the scanner stands after "def weights".
    void ReadSection(TMUVScanner& scanner, const TQORTextPos& pos, const TMUBRecsetList* recsets);

    // Computes the weight vector of the weight over the record set and caches it; nothing
    // when the pair is the cached one. A missing weight value becomes weight 0.
    void SelectWeight(const TMUZWeight* weight, const TMUBRecset* recset);
    // The cached vector (null when the record set has no records), its length and total.
    const TMUZWeightVector& Weights() const { return Weights_; }
    std::int32_t WeightsCount() const { return WeightsCount_; }
    double WeightsTotal() const;
    // Forgets the cached vector, so that the next SelectWeight computes afresh.
    void ClearCache();

    void FillComboBox(TMUZComboBoxSink& box, bool includeFirst) const;
    void FillListView(TMUZReportListSink& view, bool includeFirst, int selectIndex,
                      bool clearFirst) const;

    TMUBSurveyBase* Survey() const { return Survey_; }

    // The record sets and the panel join of a record set (index from 1) that SelectWeight
    // and HasPanelWeight use; by default those the survey answers.
    virtual const TMUBRecsetList* GetRecsetList() const;
    virtual const TMUBRespInPanels* GetPanelJoin(int recsetIndex) const;

protected:
    // A new weight for the survey without parent.
    virtual std::unique_ptr<TMUZWeight> CreateWeight();

private:
    // The column lies in the record set analysed: its values as they are.
    void ReadDirect(const TMUBRecsetCol& column, TDynDoubleArr& values) const;
    // The column lies in another record set: its values carried through the joins, each
    // target record's share averaged and the positive weights scaled to average 1.
    void CarryAcrossJoins(const TMUBRecsetCol& column, const TMUBRecset& target,
                          TDynDoubleArr& values) const;

    const TMUZWeight* CachedWeight_ = nullptr;
    const TMUBRecset* CachedRecset_ = nullptr;
    TMUBSurveyBase* Survey_;
    std::int32_t WeightsCount_ = 0;
    TMUZWeightVector Weights_;
    bool HasCache_ = false;
};
