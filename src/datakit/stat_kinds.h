#pragma once
// Statistic kinds: what a table cell shows (a count, a percentage, a summary of cells, a media
// indicator) and how its value is named, scaled and formatted.
//
// Every kind is a class descending from TMUZStat. The answers that depend only on the kind
// (identifier, captions, description, direction, transposed kind) live in one class
// descriptor per kind, a TMUZStatClass reached through the static Class() of each class, so
// they can be asked without an instance; an instance reaches its own through ClassType().
// The answers that depend on a bound media indicator (format, percent and mean flags,
// scaling) are virtual operations of the instances.
#include "datakit/undefined_values.h"
#include "framework/lang.h"
#include "framework/objects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMUZStat;
class TMUZStatClass;
class TMUZMediaInd;

// Directions of a table: rows and columns.
using TMUZStatDirection = std::uint8_t;
inline constexpr TMUZStatDirection MUZDirRows = 0;
inline constexpr TMUZStatDirection MUZDirCols = 1;

// Text modes of FormatCellValue: for display, and raw for export.
inline constexpr int MUZCellTextDisplay = 0;
inline constexpr int MUZCellTextRaw = 1;

// The format that a kind without a usable format answers; formatting with it yields "!DEF".
inline constexpr const char* MUZStatNoFormat = "!DEF";

// The class-level answers of one kind, as the descriptor holds them.
struct TMUZStatClassInfo {
    std::string ID;           // empty for the abstract families
    std::string IDPrefix;     // empty: the parent's prefix, failing that the ID
    std::string OldID;        // identifier used by older files; empty when none
    std::string Caption;      // bilingual literal
    std::string ShortCaption; // plain text
    std::string Description;  // bilingual literal
    bool AlongRows = false;
    bool AlongCols = false;
    // The kind its row and column variant swap to; nullptr when none. A function so that two
    // descriptors may name each other.
    const TMUZStatClass& (*Transposed)() = nullptr;
};

// The descriptor ("metaclass") of a statistic kind.
class TMUZStatClass : public TQORClass {
public:
    using TCreate = std::unique_ptr<TMUZStat> (*)();

    // create is nullptr for the abstract families.
    TMUZStatClass(std::string name, const TMUZStatClass* parent, TMUZStatClassInfo info,
                  TCreate create = nullptr);

    const TMUZStatClass* StatParent() const { return static_cast<const TMUZStatClass*>(Parent); }
    bool IsAbstract() const { return Create_ == nullptr; }
    // A new instance of the kind; nullptr for an abstract family.
    std::unique_ptr<TMUZStat> CreateStat() const;

    bool IsHidden() const { return false; }
    const std::string& GetID() const { return Info_.ID; }
    std::string IDPrefix() const;
    // True when the text names the kind's old identifier, ignoring case.
    bool MatchesOldID(const std::string& text) const;
    bool IsAlong(TMUZStatDirection direction) const;
    // Summary kinds summarize along the directions they run along; other kinds along none.
    bool SummarizesAlong(TMUZStatDirection direction) const;
    // Captions and descriptions translated into the application language.
    std::string GetDescription() const;
    std::string GetCaption() const;
    std::string GetDisplayCaption() const { return GetCaption(); }
    const std::string& GetShortCaption() const { return Info_.ShortCaption; }
    const std::string& GetDisplayShortCaption() const { return GetShortCaption(); }
    const TMUZStatClass* GetTransposedClass() const;

    // The untranslated literals.
    const TMUZStatClassInfo& Info() const { return Info_; }

private:
    TMUZStatClassInfo Info_;
    TCreate Create_;
};

// The twenty kinds, in catalogue order (counts, percents, index, estimate, summaries, media).
const std::vector<const TMUZStatClass*>& GetStatKindClasses();

// ---- media indicators ----

// What a statistic kind needs to know of the media indicator bound into it. The indicator
// module installs the query at start-up (SetMediaIndStatQuery); until then a bound indicator
// counts as none, so media kinds answer "!DEF".
struct TMUZMediaIndStatAnswers {
    std::string DisplayFormat; // the indicator's printf-style format for the decimals asked
    bool Means = false;        // values are means
    bool PctCalcs = false;     // values are fractions shown as percentages
    bool ShowsPctSign = false; // values are shown with a percent sign
    bool InThousands = false;  // values are shown in thousands (press gross impressions)
};
using TMUZMediaIndStatQuery =
    std::function<TMUZMediaIndStatAnswers(const TMUZMediaInd& indicator, int decimals)>;
void SetMediaIndStatQuery(TMUZMediaIndStatQuery query);

// ---- the kinds ----

class TMUZStat : public TQORObject {
public:
    static const TMUZStatClass& Class();
    virtual const TMUZStatClass& ClassType() const = 0;

    // A new kind of the same class (media kinds keep their bound indicator).
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The format of mode 0 of FormatCellValue: "%g" when raw, otherwise GetFormat with a final
    // "n" turned into "f" (cells show no thousand separators); "%%" appended when the percent
    // sign is asked for and the kind shows one.
    virtual std::string GetValueFormat(int decimals, bool raw, bool withPctSign) const;
    virtual std::string GetRawFormat() const;
    // The text of a cell value: mode 0 for display, 1 raw (percentages stay fractions);
    // the markers give their texts in every mode, other modes give the empty text.
    virtual std::string FormatCellValue(const TFormatSettings& settings, int mode, double value,
                                        int decimals, bool raw, bool withPctSign) const;
    // The printf-style format of values; decimals are the caller's choice of decimal places
    // (kinds with a fixed format ignore them).
    virtual std::string GetFormat(int decimals) const = 0;
    // A spreadsheet number format for cells of the kind: "#,##0", "0.00", "0.0%"...
    virtual std::string GetNumberMask(const TFormatSettings& settings, int decimals) const;
    // The value's display text with the kind's own format.
    virtual std::string FormatValue(const TFormatSettings& settings, int decimals,
                                    double value) const;
    virtual bool IsMean() const { return false; }
    virtual bool IsPct() const { return false; }
    virtual bool ShowsPctSign() const { return IsPct(); }
    // Turns a computed value into the value the kind shows (percentages times 100...).
    virtual void ScaleValue(double& value) const { (void)value; }

    // The class-level answers, asked through an instance.
    bool IsHidden() const { return ClassType().IsHidden(); }
    const std::string& GetID() const { return ClassType().GetID(); }
    std::string IDPrefix() const { return ClassType().IDPrefix(); }
    bool MatchesOldID(const std::string& text) const { return ClassType().MatchesOldID(text); }
    bool IsAlong(TMUZStatDirection direction) const { return ClassType().IsAlong(direction); }
    bool SummarizesAlong(TMUZStatDirection direction) const
    {
        return ClassType().SummarizesAlong(direction);
    }
    std::string GetDescription() const { return ClassType().GetDescription(); }
    std::string GetCaption() const { return ClassType().GetCaption(); }
    std::string GetDisplayCaption() const { return ClassType().GetDisplayCaption(); }
    const std::string& GetShortCaption() const { return ClassType().GetShortCaption(); }
    const std::string& GetDisplayShortCaption() const
    {
        return ClassType().GetDisplayShortCaption();
    }
    const TMUZStatClass* GetTransposedClass() const { return ClassType().GetTransposedClass(); }
    // True when the kind's class is the given class or one of its descendants.
    bool InheritsFrom(const TMUZStatClass& cls) const { return ClassType().InheritsFrom(&cls); }
};

// "%1." + decimals + "f".
std::string MUZDecimalsFormat(int decimals);

// Kinds computed from the cell's own respondents.
class TMUZStatDistribution : public TMUZStat {
public:
    static const TMUZStatClass& Class();
};

class TMUZStatCnt : public TMUZStatDistribution {
public:
    static const TMUZStatClass& Class();
    std::string GetFormat(int decimals) const override;
};

class TMUZStatCntA : public TMUZStatCnt {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatCntW : public TMUZStatCnt {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatEst : public TMUZStatDistribution {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
    std::string GetFormat(int decimals) const override;
    void ScaleValue(double& value) const override { value /= 1000; }
};

class TMUZStatIndex : public TMUZStatDistribution {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
    std::string GetFormat(int decimals) const override;
};

class TMUZStatPct : public TMUZStatDistribution {
public:
    static const TMUZStatClass& Class();
    std::string GetFormat(int decimals) const override { return MUZDecimalsFormat(decimals); }
    bool IsPct() const override { return true; }
    void ScaleValue(double& value) const override { value *= 100; }
};

class TMUZStatPctLayer : public TMUZStatPct {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatPctRow : public TMUZStatPct {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatPctCol : public TMUZStatPct {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

// Summaries of cells grouped by questions.
class TMUZStatSummary : public TMUZStat {
public:
    static const TMUZStatClass& Class();
    std::string GetFormat(int decimals) const override { return MUZDecimalsFormat(decimals); }
    bool IsMean() const override { return true; }
};

class TMUZStatMean : public TMUZStatSummary {
public:
    static const TMUZStatClass& Class();
};

class TMUZStatMeanRow : public TMUZStatMean {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatMeanCol : public TMUZStatMean {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatVariance : public TMUZStatSummary {
public:
    static const TMUZStatClass& Class();
};

class TMUZStatVarianceRow : public TMUZStatVariance {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatVarianceCol : public TMUZStatVariance {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatStdDev : public TMUZStatSummary {
public:
    static const TMUZStatClass& Class();
};

class TMUZStatStdDevRow : public TMUZStatStdDev {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatStdDevCol : public TMUZStatStdDev {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatSum : public TMUZStatSummary {
public:
    static const TMUZStatClass& Class();
};

class TMUZStatSumRow : public TMUZStatSum {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatSumCol : public TMUZStatSum {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

// Shares run along the other direction than their name: a row share is the share, within
// the row, of the sum of cells in the cell's column.
class TMUZStatShare : public TMUZStatSummary {
public:
    static const TMUZStatClass& Class();
    bool IsPct() const override { return true; }
    bool ShowsPctSign() const override { return true; }
    void ScaleValue(double& value) const override { value *= 100; }
};

class TMUZStatShareRow : public TMUZStatShare {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatShareCol : public TMUZStatShare {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

// Kinds bound to a media indicator. The result engine binds the cell's indicator before it
// formats or scales a value; the reference is never owned. Without an indicator the formats
// are "!DEF", the flags false and values stay unscaled.
class TMUZStatMedia : public TMUZStatDistribution {
public:
    static const TMUZStatClass& Class();

    std::unique_ptr<TQORObject> CreateCopy() const override;

    const TMUZMediaInd* MediaInd() const { return MediaInd_; }
    void SetMediaInd(const TMUZMediaInd* indicator) { MediaInd_ = indicator; }

    std::string GetValueFormat(int decimals, bool raw, bool withPctSign) const override;
    std::string GetRawFormat() const override;
    std::string GetFormat(int decimals) const override;
    bool IsMean() const override;
    bool IsPct() const override;
    bool ShowsPctSign() const override;
    void ScaleValue(double& value) const override;

private:
    // True with the indicator's answers when an indicator is bound and can be asked.
    bool AskIndicator(int decimals, TMUZMediaIndStatAnswers& answers) const;

    const TMUZMediaInd* MediaInd_ = nullptr;
};

class TMUZStatMediaInd : public TMUZStatMedia {
public:
    static const TMUZStatClass& Class();
};

class TMUZStatMediaIndLayer : public TMUZStatMediaInd {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatMediaIndRow : public TMUZStatMediaInd {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

class TMUZStatMediaIndCol : public TMUZStatMediaInd {
public:
    static const TMUZStatClass& Class();
    const TMUZStatClass& ClassType() const override { return Class(); }
};

// ---- lists ----

// Where FillListView puts its items; the GUI adapts it to a list view.
class TMUZStatListViewSink {
public:
    virtual ~TMUZStatListViewSink() = default;
    virtual void AddItem(const std::string& caption, const std::string& shortCaption,
                         TMUZStat* data) = 0;
};

// An ordered list of statistic kinds; the creator chooses whether it owns them (the
// catalogue does, selections do not).
class TMUZStatList : public TQORTypedList<TMUZStat> {
public:
    using TQORTypedList<TMUZStat>::TQORTypedList;

    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The kind at the index; EQORException when the item is not a statistic kind,
    // std::out_of_range for an index outside the list.
    TMUZStat* GetItem(int index) const;
    // The first kind of exactly the class (descendants do not count), else nullptr.
    TMUZStat* FindByClass(const TMUZStatClass& cls) const;
    // The first kind whose identifier equals the text ignoring case; failing that the first
    // whose old identifier does; else nullptr.
    TMUZStat* FindByID(const std::string& id) const;
    // Removes the kind FindByID finds (freeing it when the list owns it); nothing when none.
    void DeleteByID(const std::string& id);
    // True when every kind runs along the direction (true for an empty list).
    bool AllAlong(TMUZStatDirection direction) const;
    // One item per kind that is not hidden, in list order: caption, short caption and kind.
    void FillListView(TMUZStatListViewSink& sink) const;
};
