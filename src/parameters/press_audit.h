#pragma once
// Press-circulation audit data: circulation, number of issues and sales of press titles per
// wave, optionally per publication weekday or region. One read/write object ("zkdp") holds
// the records; the press-audit page fills it, the audit-based press indicators read it
// through the lookups, and it is kept in a parameter-definitions file.
#include "parameters/rw_objects.h"

#include <cstdint>
#include <memory>
#include <string>

class TMUZPressDay;
class TMUZPressTitle;
class TMUZRegion;
class TMUZWave;

// What a lookup asks for: any record, or one whose circulation, issues or sales are above 0.
constexpr int MURZKDPKind_Any = 0;
constexpr int MURZKDPKind_Circulation = 1;
constexpr int MURZKDPKind_Issues = 2;
constexpr int MURZKDPKind_Sales = 3;

// One audit record. Title, wave, day and region belong to the survey.
class TMURZKDPElem : public TQORObject {
public:
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // A title and a wave.
    bool IsComplete() const { return Title && Wave; }
    // Circulation, issues or sales above 0.
    bool HasCounts() const { return Circulation > 0 || Issues > 0 || Sales > 0; }
    // Whether the record counts for the kind (any for MURZKDPKind_Any).
    bool Qualifies(int kind) const;
    // The weekday (0 Monday) of the record's day; -1 without a day.
    int Weekday() const;

    // The statements of an "element" block after "def element", up to and including its
    // "end;". Unknown titles, waves, days and regions give no message; answers false when a
    // "day" or "region" statement named nothing the record can refer to (the record would
    // otherwise stand for the whole wave).
    bool ReadDef(TMUVScanner& scanner, TMUBSurvey* survey);
    // The "element" block.
    void WriteDef(std::string& out, int indent) const;

    TMUZPressTitle* Title = nullptr;
    std::int32_t Circulation = 0;
    std::int32_t Issues = 0;
    std::int32_t Sales = 0;
    TMUZWave* Wave = nullptr;
    // One of the title's publication days; null for a record not tied to a weekday.
    TMUZPressDay* Day = nullptr;
    // A region of the press data; null for a record not tied to a region.
    TMUZRegion* Region = nullptr;
};

class TMURZKDPList : public TQORTypedList<TMURZKDPElem> {
public:
    TMURZKDPList() : TQORTypedList<TMURZKDPElem>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMURZKDPElem* GetElem(int index) const { return Item(index); }
};

class TMURZKDP : public TMURRWObject {
    QOR_RW_OBJECT(TMURZKDP)
public:
    explicit TMURZKDP(TMUBSurvey* survey);
    static std::string GetFileKey() { return "zkdp"; }

    std::string GetKindName() const override;
    // Up to "end": "name", "element" blocks (a record without title or wave, or whose day or
    // region did not resolve, is dropped), other statements reported and skipped; then ";".
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    // The inherited statements, then an "element" block per complete record with counts.
    void WriteBody(std::string& out, int indent) const override;

    // The first record, in list order, of the title and wave without region and day that
    // qualifies for the kind; null when none.
    TMURZKDPElem* FindElem(const TMUZPressTitle* title, const TMUZWave* wave, int kind) const;
    // The first record of the title and wave without region that qualifies for the kind and
    // either belongs to a title without weekday set or has a day of that weekday (0 Monday).
    TMURZKDPElem* FindElemForDay(const TMUZPressTitle* title, const TMUZWave* wave, int day,
                                 int kind) const;
    // The first record of the title, wave and region (null: records without region) without
    // day that qualifies for the kind.
    TMURZKDPElem* FindElemByRegion(const TMUZPressTitle* title, const TMUZWave* wave,
                                   const TMUZRegion* region, int kind) const;
    // Deletes every record of the title.
    void DeleteTitle(const TMUZPressTitle* title);
    bool HasTitle(const TMUZPressTitle* title) const;

    TMURZKDPList& Elems() const { return *Elems_; }

protected:
    void CopyFrom(const TMURRWObject& source) override;

private:
    std::unique_ptr<TMURZKDPList> Elems_;
};

// The survey's press-audit data; null when the survey has none.
TMURZKDP* GetSurveyZKDP(TMUBSurvey* survey);
