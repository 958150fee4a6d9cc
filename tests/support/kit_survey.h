#pragma once
// Surveys of the data kit alone: with the kit's own weight and wave lists, and with the radio
// and television sections read by the kit's readers. Header-only, without the test framework,
// so that the fuzz targets can use them too.
#include "datakit/media/radio.h"
#include "datakit/media/tv.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "datakit/weights.h"

#include <memory>
#include <string>

// A survey of the kit with the kit's own weight and wave lists.
class TKitSurvey : public TMUBSurvey {
public:
    explicit TKitSurvey(std::string fileName) : TMUBSurvey(std::move(fileName)) {}

    std::unique_ptr<TMUZWeightList> CreateWeightList() override
    {
        return std::make_unique<TMUZWeightList>(this);
    }
    std::unique_ptr<TMUZWaveList> CreateWaveList() override
    {
        return std::make_unique<TMUZWaveList>(this, true, nullptr);
    }
};

// A survey of the kit whose radio and television hooks read their sections.
class TKitMediaSurvey : public TKitSurvey {
public:
    using TKitSurvey::TKitSurvey;

    void ReadRadioSection(TMUVScanner& scanner, const TQORTextPos& pos) override
    {
        SetRadio(ReadRadioModule(*this, scanner, pos));
    }
    void ReadTVSection(TMUVScanner& scanner, const TQORTextPos& pos) override
    {
        SetTV(ReadTVModule(*this, scanner, pos));
    }
};
