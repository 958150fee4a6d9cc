/*
 * Supplies the answer rows behind the radio indicator kinds, the class descriptors that carry
 * them, and the catalogue holding one object of each concrete kind. A query such as Counts() reads
 * the row of the object's class, so an edit to a row here reaches all objects of the kinds bound
 * to it. The media-plan kinds take the all-false row and differ through their overrides of
 * contexts, group and display format.
 */
#include "datakit/media/radio_inds.h"

#include "datakit/media/media_base.h"
#include "framework/kernel.h"
#include "framework/lang.h"

namespace {

// {ByResp, Est, PctCalcs, Means}, Counts, Days, Places, Qs, Sources.
constexpr TMUZRadioIndTraits TraitsNone{};
// Shared by the spo, awa and week kinds, so an edit here changes all three.
constexpr TMUZRadioIndTraits TraitsByResp{{true, true, true, false}, false, false, false, false, false};
constexpr TMUZRadioIndTraits TraitsDay{{true, true, true, false}, false, true, false, false, false};
constexpr TMUZRadioIndTraits TraitsByQs{{true, true, true, false}, false, true, true, true, true};
// Values are matched by position: the inner braces fill the four common answers, of which only
// PctCalcs is true here, and the rest follow the declaration order in TMUZRadioIndTraits.
constexpr TMUZRadioIndTraits TraitsShare{{false, false, true, false}, true, true, true, true, true};
constexpr TMUZRadioIndTraits TraitsMeanTime{{false, false, false, true}, true, true, true, true, true};
constexpr TMUZRadioIndTraits TraitsAvgQ{{false, true, true, false}, false, true, true, true, true};

} // namespace

// ---------------------------------------------------------------------------------------
// Class descriptors

const TMUZRadioIndClass& TMUZRadioIndInserts::StaticClass()
{
    // Built on the first call, which asks for the parent's descriptor first; the static lifetime
    // keeps the address valid for descendants that point to it.
    static const TMUZRadioIndClass cls("TMUZRadioIndInserts", &TMUZRadioInd::StaticClass(),
                                       TraitsNone);
    return cls;
}

QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_SPO, TMUZRadioInd, TraitsByResp)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_AWA, TMUZRadioInd, TraitsByResp)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_WEE, TMUZRadioInd, TraitsByResp)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_DAY, TMUZRadioInd, TraitsDay)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_ByQs, TMUZRadioInd, TraitsByQs)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_Share, TMUZRadioInd, TraitsShare)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_MeanTime, TMUZRadioInd, TraitsMeanTime)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioInd_AvgQ, TMUZRadioInd, TraitsAvgQ)
QOR_MEDIA_IND_KIND_CLASS(TMUZRadioIndNOI, TMUZRadioIndInserts, TraitsNone)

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
    // The test climbs from the given class to its ancestors, so the parent class
    // TMUZRadioIndInserts does not pass.
    return indClass.InheritsFrom(&TMUZRadioIndNOI::StaticClass());
}

std::string TMUZRadioIndNOI::DisplayFormat(int decimals) const
{
    (void)decimals;
    // Shows no fraction digits, in place of the two decimals inherited from TMUZRadioIndInserts.
    return "%1.0f";
}

// ---------------------------------------------------------------------------------------
// TMUZRadioIndList

TMUZRadioIndList::TMUZRadioIndList(TMUBSurveyBase* survey)
{
    // The order of these calls is the catalogue order. Identifiers are given by hand and need not
    // match the class suffix: the WEE kind is "week" and the ByQs kind is "qs".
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
