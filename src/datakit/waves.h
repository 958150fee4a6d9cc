#pragma once
// Waves: the fieldwork periods of a survey, read from the "waves" section of its definition.
// Every record belongs to one wave; an analysis must select at least the list's minimum
// selection count of them.
#include "datakit/data_objects.h"
#include "datakit/weights.h"
#include "framework/delphi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMUBRecset;
class TMUBRecsetList;
class TMUVScanner;
class TMUZWaveList;
class TQORLangManager;

class TMUZWave : public TMUZSimpleDataObject {
public:
    TMUZWave(TMUBSurveyBase* survey, TMUZDataObject* parent);

    // Texts, dates and number.
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The identifier, or "Wave<number>" when it has none.
    std::string GetID() const override;
    // The name in the survey's language, or "Wave <number>" in the application's language.
    std::string GetName() const override;

    // The number of records of the wave in the record set; 1 here, the application counts.
    virtual std::int32_t RecCount(const TMUBRecset* recset) const;

    // Reads the body of a "wave" block; the scanner stands after "def wave".
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos);

    TDateTime DateStart = 0.0;
    TDateTime DateEnd = 0.0;
    // 1-based position in the survey's list.
    std::int32_t Number = 0;
};

class TMUZWaveList : public TMUZDataObject {
public:
    // Empty, minimum selection count 1. The survey's list owns its waves; lists made for
    // analyses share them.
    TMUZWaveList(TMUBSurveyBase* survey, bool ownsWaves, TMUZDataObject* parent);
    // A list without parent that, when asked, holds every wave of the survey's list.
    static std::unique_ptr<TMUZWaveList> CreateForSurvey(TMUBSurveyBase* survey,
                                                         const TMUZWaveList* surveyWaves,
                                                         bool addAll, bool ownsWaves);

    // The copy holds the waves as the children list copies them (an owning list clones them,
    // a sharing one shares them) and keeps the minimum selection count.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    int Count() const;
    TMUZWave* GetItem(int index) const;
    // Appends a wave that belongs to another list: a sharing list refers to it, an owning
    // one appends a copy.
    void AddWave(TMUZWave* wave);
    // Appends a wave the list takes over; a sharing list keeps it for as long as it lives.
    void AddWave(std::unique_ptr<TMUZWave> wave);
    bool OwnsWaves() const;
    // The first wave whose GetID equals the identifier ignoring case; null when none.
    TMUZWave* FindByID(const std::string& id) const;
    // The summed RecCount of the waves.
    std::int32_t GetRecCount(const TMUBRecset* recset) const;
    // The first start and the last end in the short date format, joined by " - "; one date
    // when they are equal; empty without waves.
    std::string GetPeriodText() const;
    // One item per window of groupSize waves, newest first, with the summed record count
    // and the window's dates. A group size below 1 counts as 1.
    void FillListView(TMUZReportListSink& view, int groupSize, const TMUBRecset* recset) const;

    // Reads the "waves" section; the scanner stands after "def waves". AfterRead runs at
    // the end in every case.
    void ReadSection(TMUVScanner& scanner, const TQORTextPos& pos, const TMUBRecsetList* recsets);

    std::int32_t MinSelCount = 1;

protected:
    // Called when the section ends, also after a fatal stop; nothing here.
    virtual void AfterRead(TMUVScanner& scanner, const TMUBRecsetList* recsets);
    // A new wave with the list as parent.
    virtual std::unique_ptr<TMUZWave> CreateWave();
    void CopyContentFrom(const TMUZWaveList& source);

private:
    void ReadSectionBody(TMUVScanner& scanner, const TQORLangManager* lang);
    // The checks of a wave just appended against the earlier ones: the first finding of a
    // repeated identifier or an earlier wave that starts later.
    void CheckNewWave(TMUVScanner& scanner, const TMUZWave& wave);

    std::vector<std::unique_ptr<TMUZWave>> Kept_;
};
