/*
 * Converts between the "key = a, b;" lines of a definition and weekday, quarter-hour, station and
 * indicator values. A reader first checks that its key stands next and otherwise leaves the
 * caller's value alone; once the key is there the old value is given up, ReadResKeys fetches the
 * words and each usable word becomes a member. A reader therefore reports that the key was
 * present, not that its list was well formed. The text functions build the right-hand sides that
 * the element templates write back.
 */
#include "results/media_elems.h"

#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "parameters/params.h"
#include "parameters/tv_pars.h"

// ---------------------------------------------------------------------------------------
// Lists of the written forms

bool ReadResKeys(TMUVScanner& scanner, const char* key, std::unique_ptr<TMUVTextList>& list)
{
    list.reset();
    const TQORTextPos pos = scanner.Token()->StartPos();
    if (!scanner.ReadKeyAssign(key))
        return false;
    if (scanner.Token()->IsA(TMUVTokenInstrSep)) {
        scanner.NextToken();
        return true;
    }
    // ReadIdentifierList takes the key as well, so the scanner returns to the key that the test
    // for an empty value has already consumed.
    scanner.RestartAt(pos);
    scanner.NextToken();
    return scanner.ReadIdentifierList(key, list);
}

bool ReadResDays(TMUVScanner& scanner, const char* key, TQORDaySet& days)
{
    if (!MUZKeyStandsHere(scanner, key))
        return false;
    std::unique_ptr<TMUVTextList> keys;
    days = 0;
    // "Mon, Tue" sets bits 0 and 1, giving 1 | 2 = 3; a repeated day changes nothing.
    if (ReadResKeys(scanner, key, keys) && keys)
        for (int i = 0; i < keys->Count(); ++i)
            days |= TQORDaySet(1u << TVDayKeyToIndex(keys->GetItem(i)->Text(), 0));
    return true;
}

std::string ResDaysText(TQORDaySet days)
{
    std::string text;
    for (int d = 0; d < QORDayCount; ++d)
        if (days & (1u << d))
            text += (text.empty() ? "" : ", ") + std::string(MUZWeekdayKeys[static_cast<std::size_t>(d)]);
    return text;
}

bool ReadResQuarters(TMUVScanner& scanner, const char* key, TMUZQuarterSet& quarters)
{
    if (!MUZKeyStandsHere(scanner, key))
        return false;
    std::unique_ptr<TMUVTextList> items;
    quarters.reset();
    if (ReadResKeys(scanner, key, items) && items)
        for (int i = 0; i < items->Count(); ++i) {
            const std::string& item = items->GetItem(i)->Text();
            if (item.size() < 2 || (item[0] != 'Q' && item[0] != 'q'))
                continue;
            // The bit position is the quarter number itself, so bit 0 stays unused: "Q1, q96, Q97"
            // sets bits 1 and 96 and drops the last item.
            const std::int32_t q = StrToIntDef(item.substr(1), 0);
            if (q >= 1 && q <= MUZQuarterCount)
                quarters.set(static_cast<std::size_t>(q));
        }
    return true;
}

std::string ResQuartersText(const TMUZQuarterSet& quarters)
{
    std::string text;
    for (int q = 1; q <= MUZQuarterCount; ++q)
        if (quarters.test(static_cast<std::size_t>(q)))
            text += (text.empty() ? "Q" : ", Q") + std::to_string(q);
    return text;
}

bool ReadResStations(TMUVScanner& scanner, const char* key, const TMUZModule* root,
                     const TMUZDataClassRef& cls, std::vector<TMUZMediaObject*>& stations)
{
    if (!MUZKeyStandsHere(scanner, key))
        return false;
    std::unique_ptr<TMUVTextList> ids;
    stations.clear();
    // Without a root the line is still consumed and the list ends up empty. An ID written twice
    // gives two entries.
    if (ReadResKeys(scanner, key, ids) && ids && root)
        for (int i = 0; i < ids->Count(); ++i)
            if (auto* station = dynamic_cast<TMUZMediaObject*>(
                    const_cast<TMUZModule*>(root)->FindObject(cls, ids->GetItem(i)->Text())))
                stations.push_back(station);
    return true;
}

std::string ResStationsText(const std::vector<TMUZMediaObject*>& stations)
{
    std::string text;
    for (const TMUZMediaObject* station : stations)
        if (station)
            text += (text.empty() ? "" : ", ") + station->GetID();
    return text;
}

TMUZMediaInd* ReadResInd(TMUVScanner& scanner, const char* key, const TMUZMediaIndList* list, bool& found)
{
    found = false;
    if (!MUZKeyStandsHere(scanner, key))
        return nullptr;
    found = true;
    std::unique_ptr<TMUVTextList> ids;
    // The line is read before the catalogue is tested, so a null catalogue does not leave the
    // scanner standing at the key. Words after the first are ignored.
    if (!ReadResKeys(scanner, key, ids) || !ids || ids->Count() == 0 || !list)
        return nullptr;
    return list->FindByIDIgnoreCase(ids->GetItem(0)->Text());
}

// ---------------------------------------------------------------------------------------
// Makers

TMUBSurvey* ParSurvey(TMURPar* par) { return par ? par->Survey() : nullptr; }
