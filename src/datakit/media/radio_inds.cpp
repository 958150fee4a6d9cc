#include "datakit/media/radio_inds.h"

#include "datakit/media/media_base.h"
#include "framework/kernel.h"
#include "framework/lang.h"

namespace {

// ByResp, Est, PctCalcs, Means, Counts, Days, Places, Qs, Sources.
constexpr TMUZRadioIndTraits TraitsNone{};
constexpr TMUZRadioIndTraits TraitsByResp{true, true, true, false, false, false, false, false, false};
constexpr TMUZRadioIndTraits TraitsDay{true, true, true, false, false, true, false, false, false};
constexpr TMUZRadioIndTraits TraitsByQs{true, true, true, false, false, true, true, true, true};
constexpr TMUZRadioIndTraits TraitsShare{false, false, true, false, true, true, true, true, true};
constexpr TMUZRadioIndTraits TraitsMeanTime{false, false, false, true, true, true, true, true, true};
constexpr TMUZRadioIndTraits TraitsAvgQ{false, true, true, false, false, true, true, true, true};

} // namespace

// ---------------------------------------------------------------------------------------
// Class descriptors

const TMUZRadioIndClass& TMUZRadioInd::StaticClass()
{
    static const TMUZRadioIndClass cls("TMUZRadioInd", &TMUZMediaInd::StaticClass(), TraitsNone);
    return cls;
}

const TMUZRadioIndClass& TMUZRadioIndInserts::StaticClass()
{
    static const TMUZRadioIndClass cls("TMUZRadioIndInserts", &TMUZRadioInd::StaticClass(),
                                       TraitsNone);
    return cls;
}

#define QOR_RADIO_IND_CLASS_IMPL(Name, Base, Traits)                                          \
    const TMUZRadioIndClass& Name::StaticClass()                                              \
    {                                                                                         \
        static const TMUZRadioIndClass cls(#Name, &Base::StaticClass(), Traits);              \
        return cls;                                                                           \
    }

QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_SPO, TMUZRadioInd, TraitsByResp)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_AWA, TMUZRadioInd, TraitsByResp)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_WEE, TMUZRadioInd, TraitsByResp)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_DAY, TMUZRadioInd, TraitsDay)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_ByQs, TMUZRadioInd, TraitsByQs)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_Share, TMUZRadioInd, TraitsShare)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_MeanTime, TMUZRadioInd, TraitsMeanTime)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioInd_AvgQ, TMUZRadioInd, TraitsAvgQ)
QOR_RADIO_IND_CLASS_IMPL(TMUZRadioIndNOI, TMUZRadioIndInserts, TraitsNone)

#undef QOR_RADIO_IND_CLASS_IMPL

// ---------------------------------------------------------------------------------------
// TMUZRadioInd

TMUZRadioInd::TMUZRadioInd(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id)
    : TMUZMediaInd(survey, parent, id)
{
}

const TQORClass& TMUZRadioInd::GetClass() const { return StaticClass(); }

const TMUZRadioIndTraits& TMUZRadioInd::Traits() const
{
    // Every radio kind's descriptor is a TMUZRadioIndClass (see the kind macro).
    return static_cast<const TMUZRadioIndClass&>(GetClass()).Traits;
}

std::unique_ptr<TQORObject> TMUZRadioInd::CreateCopy() const
{
    std::unique_ptr<TMUZRadioInd> copy = NewOfSameClass();
    copy->CopyContentFrom(*this);
    return copy;
}

std::string TMUZRadioInd::Groups() const { return Tr(MUZIndGroupMain); }

// ---------------------------------------------------------------------------------------
// TMUZRadioIndInserts

const TQORClass& TMUZRadioIndInserts::GetClass() const { return StaticClass(); }

std::string TMUZRadioIndInserts::GetContexts() const
{
    return std::string(MUZIndContextGeneral) + "," + MUZIndContextRadioMediaPlan;
}

std::string TMUZRadioIndInserts::Groups() const { return MUZIndGroupMediaPlan; }

std::string TMUZRadioIndInserts::DisplayFormat(int decimals) const
{
    (void)decimals;
    return "%1.2n";
}

// ---------------------------------------------------------------------------------------
// TMUZRadioIndNOI

bool TMUZRadioIndNOI::DependsOnInd(const TQORClass& indClass, int titleCount, int dayCount) const
{
    (void)titleCount;
    (void)dayCount;
    return indClass.InheritsFrom(&TMUZRadioIndNOI::StaticClass());
}

std::string TMUZRadioIndNOI::DisplayFormat(int decimals) const
{
    (void)decimals;
    return "%1.0f";
}

// ---------------------------------------------------------------------------------------
// TMUZRadioIndList

TMUZRadioIndList::TMUZRadioIndList(TMUBSurveyBase* survey)
{
    Add(std::make_unique<TMUZRadioInd_SPO>(survey, nullptr, "spo"));
    Add(std::make_unique<TMUZRadioInd_AWA>(survey, nullptr, "awa"));
    Add(std::make_unique<TMUZRadioInd_WEE>(survey, nullptr, "week"));
    Add(std::make_unique<TMUZRadioInd_DAY>(survey, nullptr, "day"));
    Add(std::make_unique<TMUZRadioInd_ByQs>(survey, nullptr, "qs"));
    Add(std::make_unique<TMUZRadioInd_Share>(survey, nullptr, "share"));
    Add(std::make_unique<TMUZRadioInd_MeanTime>(survey, nullptr, "meanTime"));
    Add(std::make_unique<TMUZRadioInd_AvgQ>(survey, nullptr, "avgQ"));
    Add(std::make_unique<TMUZRadioIndNOI>(survey, nullptr, "noi"));
}

std::unique_ptr<TQORObject> TMUZRadioIndList::CreateCopy() const
{
    auto copy = std::unique_ptr<TMUZRadioIndList>(new TMUZRadioIndList());
    copy->SetOwnsObjects(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUZRadioInd* TMUZRadioIndList::GetItem(int index) const
{
    return MUZItemOfKind<TMUZRadioInd>(TMUZMediaIndList::GetItem(index));
}
