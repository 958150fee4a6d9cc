#pragma once
// Prices of press insertions. The survey keeps one price list per press title (TMURPrices,
// "priceLists"): named prices, each valid on some weekdays (none: every day) and possibly the
// title's default for its days. An analysis that costs a plan holds the prices parameter
// (TMURParPrices, "parPriceList"): per title of the analysis (per weekday for titles issued on
// given weekdays) one price, taken from the defaults and adjustable in the analysis.
//
// Weekdays are numbered 0 (Monday) to 6; weekday sets are bytes with bit d for day d.
// Definitions write prices with "%1.2f" and a point whatever the language; displays use
// "%1.2n" with the language's separators.
#include "framework/lang.h"
#include "framework/weekdays.h"
#include "parameters/params.h"

#include <memory>
#include <string>
#include <vector>

class TMUZPressTitle;
class TMURPrice;

// A list view of prices, as the price editors show them.
class TMURPriceListSink {
public:
    virtual ~TMURPriceListSink() = default;
    // Appends an item with the caption, the texts of its sub-items, the price it stands for
    // and its image (-1: none).
    virtual void AddPriceItem(const std::string& caption, const std::vector<std::string>& subItems,
                              TMURPrice* price, int image) = 0;
};

// One named price of a title.
class TMURPrice : public TQORObject {
public:
    TMURPrice() = default;
    TMURPrice(const std::string& name, TQORDaySet days, double price, bool isDefault = false);
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Never negative: a negative value is kept as 0.
    double GetPrice() const { return Price_; }
    void SetPrice(double price);
    // "%1.2n" in the settings.
    std::string FormatPrice(const TFormatSettings& settings) const;
    // The days as short day names with ":" in runs; empty without days.
    std::string GetDaysText() const;
    // An item: the name, sub-items days and price, image 3 for a default price.
    void FillListItem(TMURPriceListSink& view, const TFormatSettings& settings);
    // The statements of a "price" block after "def price", up to and including its "end;".
    void ReadDef(TMUVScanner& scanner);
    void WriteDef(std::string& out, int indent) const;

    // Empty: every day.
    TQORDaySet Days = 0;
    bool Default = false;
    std::string Name;

private:
    double Price_ = 0;
};

// The prices of one title.
class TMURPriceList : public TQORTypedList<TMURPrice> {
public:
    explicit TMURPriceList(TMUZPressTitle* title = nullptr);
    // Copies of the prices, the same title.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMURPrice* GetPrice(int index) const { return Item(index); }
    // FillListItem of every price with the language's format settings.
    void FillListView(TMURPriceListSink& view);
    // The price with exactly this name (case-sensitive) and these days: returned when it has
    // the value; with another value the name is made unique (" (n)" counted up, else " (1)"
    // appended) and the search repeats; when none has the name, a new price is inserted at the
    // position (appended for -1 or a position outside the list) and returned.
    TMURPrice* AddUniquePrice(const std::string& name, TQORDaySet days, int position, double price);
    // The statements of a "priceList" block after "def priceList", up to and including its
    // "end;". An unknown title is reported (the list then has none).
    void ReadDef(TMUVScanner& scanner, TMUBSurvey* survey);
    // Nothing for a list without prices.
    void WriteDef(std::string& out, int indent) const;

    TMUZPressTitle* Title; // the survey's
};

class TMURPrices : public TMURRWObject {
    QOR_RW_OBJECT(TMURPrices)
public:
    explicit TMURPrices(TMUBSurvey* survey);
    static std::string GetFileKey() { return "priceLists"; }

    std::string GetKindName() const override;
    // A node per price list (the title's full name, image 8) and under it a node per price
    // (image 9).
    void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode) override;
    // Up to "end": the inherited keys and "priceList" blocks (a list without a known title is
    // left out); then ";".
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    void WriteBody(std::string& out, int indent) const override;

    int Count() const { return Lists_->Count(); }
    TMURPriceList* GetPriceList(int index) const { return Lists_->Item(index); }
    // Appends a new empty list for the title and returns it.
    TMURPriceList* AddPriceList(TMUZPressTitle* title);
    // The title's list; null when none.
    TMURPriceList* FindPriceList(const TMUZPressTitle* title) const;
    // In the title's list the first default price whose days are empty or hold the day;
    // null when none.
    TMURPrice* FindDefaultPrice(const TMUZPressTitle* title, int day) const;

protected:
    void CopyFrom(const TMURRWObject& source) override;

private:
    std::unique_ptr<TQORTypedList<TMURPriceList>> Lists_;
};

// The survey's global price lists; null when it has none.
TMURPrices* GetSurveyPrices(TMUBSurvey* survey);

// ---------------------------------------------------------------------------------------
// The prices parameter

// One price of the parameter: a title, for a title with a weekday set one of its days.
class TMURSubElemPrice : public TMURSubElem {
public:
    // Without a price the title's default price for the day in the lists (0 when there is
    // none or no lists).
    TMURSubElemPrice(const TMURPrices* lists, int day, TMUZPressTitle* title,
                     const TMURPrice* price = nullptr);
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Empty: prices are written as blocks.
    std::string GetKey() const override { return {}; }
    // The "parPrice" block.
    void WriteDef(std::string& out, int indent) const override;

    double GetPrice() const { return Price_; }
    // Negative values are kept as 0.
    void SetPrice(double price);
    // "%1.2n" in the settings.
    std::string GetPriceText(const TFormatSettings& settings) const;

    std::uint8_t Day = 0; // 0 for a title without weekday set
    TMUZPressTitle* Title;

private:
    double Price_ = 0;
};

class TMURSubParPrices : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    // Each title of the press with probability 1/2; each considered day with probability 1/2
    // at a price from 1 to 101.
    static std::unique_ptr<TMURSubParPrices> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    // A title identifier: its element with day 0 and the default price; null for none.
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    // A "parPrice" block.
    bool ReadKey(TMUVScanner& scanner) override;
    bool HasKeyList() const override { return false; }
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    std::string GetDefaultName() const override;
    bool IsSplittable() const override { return false; }
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetItemCaption(int index) const override { return GetItemCaptionEx(index, true); }

    TMURSubElemPrice* GetPriceElem(int index) const;
    // The element of the title, and of the day when the title has a weekday set; null when
    // none.
    TMURSubElemPrice* FindPrice(const TMUZPressTitle* title, int day) const;
    // Deletes the elements of titles (and days) no longer chosen and adds one at the default
    // price for every title-day without one, in day order; kept elements keep their prices.
    void SyncPrices(const std::vector<TMUZPressTitle*>& titles, const std::vector<TQORDaySet>& days);

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
};

class TMURParPrices : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParPrices)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "parPriceList"; }
    static bool HasComplexForm() { return false; }
    // Only beside a press-titles parameter.
    static bool IsAllowedIn(const TMURParList& list);

    std::string GetKindName() const override;
    std::string GetItemDescription(int format, int index) const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
    // Keeps the prices in line with the press titles of the list.
    void ParListChanged() override;
};
