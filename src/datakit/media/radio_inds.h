#pragma once
// Radio indicators: the measures computed for radio stations (reach yesterday, in the week,
// by quarter-hour, share, mean listening time, average quarter-hour audience, number of
// insertions) and the radio catalogue with its fixed identifiers.
//
// The kinds differ only in their class-level answers. Each kind has a class descriptor
// (TMUZRadioIndClass) holding a row of answers (TMUZRadioIndTraits); the virtual operations
// read the row of the object's class (TMUZTraitsMediaInd), so they never depend on the
// object.
#include "datakit/media/media_ind.h"

#include <memory>
#include <string>

// The class-level answers of a radio indicator kind.
struct TMUZRadioIndTraits : TMUZMediaIndTraits {
    // The indicator uses the number of stations listened to.
    bool Counts = false;
    // It depends on the weekdays, listening places, quarter-hours, signal sources chosen.
    bool Days = false;
    bool Places = false;
    bool Qs = false;
    bool Sources = false;
};

using TMUZRadioIndClass = TMUZMediaIndClass<TMUZRadioIndTraits>;

inline constexpr char MUZRadioIndClassName[] = "TMUZRadioInd";

class TMUZRadioInd : public TMUZTraitsMediaInd<TMUZRadioIndTraits, MUZRadioIndClassName> {
public:
    virtual bool Counts() const { return Traits().Counts; }
    virtual bool Days() const { return Traits().Days; }
    virtual bool Places() const { return Traits().Places; }
    virtual bool Qs() const { return Traits().Qs; }
    virtual bool Sources() const { return Traits().Sources; }

protected:
    using TMUZTraitsMediaInd::TMUZTraitsMediaInd;
};

// Media-plan kinds: offered in the radio media-plan context under "Media-plan".
class TMUZRadioIndInserts : public TMUZRadioInd {
public:
    static const TMUZRadioIndClass& StaticClass();
    const TQORClass& GetClass() const override;

    // "general,radio.media.plan".
    std::string GetContexts() const override;
    // "Media-plan" (not translated).
    std::string Groups() const override;
    // "%1.2n" whatever the decimals.
    std::string DisplayFormat(int decimals) const override;

protected:
    using TMUZRadioInd::TMUZRadioInd;
};

QOR_MEDIA_IND_KIND(TMUZRadioInd_SPO, TMUZRadioInd);
QOR_MEDIA_IND_KIND(TMUZRadioInd_AWA, TMUZRadioInd);
QOR_MEDIA_IND_KIND(TMUZRadioInd_WEE, TMUZRadioInd);
QOR_MEDIA_IND_KIND(TMUZRadioInd_DAY, TMUZRadioInd);
QOR_MEDIA_IND_KIND(TMUZRadioInd_ByQs, TMUZRadioInd);
QOR_MEDIA_IND_KIND(TMUZRadioInd_Share, TMUZRadioInd);
QOR_MEDIA_IND_KIND(TMUZRadioInd_MeanTime, TMUZRadioInd);
QOR_MEDIA_IND_KIND(TMUZRadioInd_AvgQ, TMUZRadioInd);

// Number of insertions in a radio media plan.
class TMUZRadioIndNOI : public TMUZRadioIndInserts {
public:
    TMUZRadioIndNOI(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id)
        : TMUZRadioIndInserts(survey, parent, id)
    {
    }
    static const TMUZRadioIndClass& StaticClass();
    const TQORClass& GetClass() const override { return StaticClass(); }

    // True exactly for a cell of this class or a class descending from it.
    bool DependsOnInd(const TQORClass& indClass, int titleCount, int dayCount) const override;
    // "%1.0f" whatever the decimals.
    std::string DisplayFormat(int decimals) const override;

protected:
    std::unique_ptr<TFamilyBase> NewOfSameClass() const override
    {
        return std::make_unique<TMUZRadioIndNOI>(Survey(), nullptr, ID);
    }
};

// The radio catalogue: spo, awa, week, day, qs, share, meanTime, avgQ, noi, in this order.
class TMUZRadioIndList : public TMUZMediaIndListOf<TMUZRadioInd, TMUZRadioIndList> {
public:
    explicit TMUZRadioIndList(TMUBSurveyBase* survey);
    // An empty list (copies fill it).
    TMUZRadioIndList() = default;
};
