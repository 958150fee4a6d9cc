#pragma once
// Television indicators: the measures computed for television stations (average minute
// rating, average time viewed, share, reach) and the television catalogue with its fixed
// identifiers. A kind is its row of answers (TMUBTVIndTraits) in its class descriptor.
#include "datakit/media/media_ind.h"

#include <memory>
#include <string>

// A television kind gives only the answers common to the media.
using TMUBTVIndTraits = TMUZMediaIndTraits;

using TMUBTVIndClass = TMUZMediaIndClass<TMUBTVIndTraits>;

inline constexpr char MUBTVIndClassName[] = "TMUBTVInd";
// The base of the television kinds.
using TMUBTVInd = TMUZTraitsMediaInd<TMUBTVIndTraits, MUBTVIndClassName>;

QOR_MEDIA_IND_KIND(TMUBTVIndAMR, TMUBTVInd);
QOR_MEDIA_IND_KIND(TMUBTVIndATV, TMUBTVInd);
QOR_MEDIA_IND_KIND(TMUBTVIndSHR, TMUBTVInd);
QOR_MEDIA_IND_KIND(TMUBTVIndRCH, TMUBTVInd);

// The television catalogue: amr, atv, shr, rch, in this order.
class TMUBTVIndList : public TMUZMediaIndListOf<TMUBTVInd, TMUBTVIndList> {
public:
    explicit TMUBTVIndList(TMUBSurveyBase* survey);
    // An empty list (copies fill it).
    TMUBTVIndList() = default;
};
