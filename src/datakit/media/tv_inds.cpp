/*
 * Gives each television indicator kind its row of answers, binds the row to the kind's class
 * descriptor, and fills the catalogue with one object per kind.
 */
#include "datakit/media/tv_inds.h"

namespace {

// ByResp, Est, PctCalcs, Means.
constexpr TMUBTVIndTraits TraitsAMR{false, true, true, false};
// The only row with Means set, and the only one without PctCalcs.
constexpr TMUBTVIndTraits TraitsATV{false, true, false, true};
constexpr TMUBTVIndTraits TraitsSHR{false, true, true, false};
// The only row with ByResp set.
constexpr TMUBTVIndTraits TraitsRCH{true, true, true, false};

} // namespace

// ---------------------------------------------------------------------------------------
// Class descriptors

QOR_MEDIA_IND_KIND_CLASS(TMUBTVIndAMR, TMUBTVInd, TraitsAMR)
QOR_MEDIA_IND_KIND_CLASS(TMUBTVIndATV, TMUBTVInd, TraitsATV)
QOR_MEDIA_IND_KIND_CLASS(TMUBTVIndSHR, TMUBTVInd, TraitsSHR)
QOR_MEDIA_IND_KIND_CLASS(TMUBTVIndRCH, TMUBTVInd, TraitsRCH)

// ---------------------------------------------------------------------------------------
// TMUBTVIndList

TMUBTVIndList::TMUBTVIndList(TMUBSurveyBase* survey)
{
    // The order of these calls is the catalogue order.
    Add(std::make_unique<TMUBTVIndAMR>(survey, nullptr, "amr"));
    Add(std::make_unique<TMUBTVIndATV>(survey, nullptr, "atv"));
    Add(std::make_unique<TMUBTVIndSHR>(survey, nullptr, "shr"));
    Add(std::make_unique<TMUBTVIndRCH>(survey, nullptr, "rch"));
}
