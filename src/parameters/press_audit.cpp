/*
 * Keeps press audit records and answers lookups on them by title, wave, weekday and region.
 * ReadBody builds each record through ReadDef and keeps it only if its references resolved and it
 * has both title and wave; WriteBody also leaves out records without counts. The lookups scan the
 * list from the front, so list order decides between several matches. The list holds the records,
 * but their titles, waves, days and regions are plain pointers to survey objects, which must
 * outlive them.
 */
#include "parameters/press_audit.h"

#include "datakit/media/press.h"
#include "datakit/read_helpers.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/lang.h"
#include "framework/weekdays.h"
#include "parameters/app_survey.h"
#include "parameters/press_pars.h"

namespace {

// Gives null both when the survey has no press data and when the object found is no press title.
TMUZPressTitle* FindTitle(TMUBSurvey* survey, const std::string& id)
{
    TMUZPress* press = GetSurveyPress(survey);
    if (!press)
        return nullptr;
    return dynamic_cast<TMUZPressTitle*>(press->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Records

std::unique_ptr<TQORObject> TMURZKDPElem::CreateCopy() const
{
    // The field list below is written for exactly this class, so a derived class needs its own
    // CreateCopy. Title, wave, day and region are copied as pointers, so both records refer to the
    // same survey objects.
    CheckCopiedAsItsOwnClass(typeid(TMURZKDPElem));
    auto copy = std::make_unique<TMURZKDPElem>();
    copy->Title = Title;
    copy->Circulation = Circulation;
    copy->Issues = Issues;
    copy->Sales = Sales;
    copy->Wave = Wave;
    copy->Day = Day;
    copy->Region = Region;
    return copy;
}

bool TMURZKDPElem::Qualifies(int kind) const
{
    switch (kind) {
    case MURZKDPKind_Circulation:
        return Circulation > 0;
    case MURZKDPKind_Issues:
        return Issues > 0;
    case MURZKDPKind_Sales:
        return Sales > 0;
    // Any other number, not just MURZKDPKind_Any, accepts the record, even with all counts 0.
    default:
        return true;
    }
}

int TMURZKDPElem::Weekday() const { return Day ? Day->Weekday : -1; }

bool TMURZKDPElem::ReadDef(TMUVScanner& scanner, TMUBSurvey* survey)
{
    // Once false it stays false: a later valid "day" or "region" statement does not rescue the
    // record.
    bool resolved = true;
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnknownDef(scanner); },
        [&] {
            std::string id;
            if (MUZKeyStandsHere(scanner, "title")) {
                // An unknown title leaves null here without touching resolved; ReadBody then drops
                // the record through IsComplete.
                if (scanner.ReadIdentifier("title", id))
                    Title = FindTitle(survey, id);
                return true;
            }
            if (MUZKeyStandsHere(scanner, "wave")) {
                if (scanner.ReadIdentifier("wave", id))
                    Wave = survey && survey->WaveList() ? survey->WaveList()->FindByID(id) : nullptr;
                return true;
            }
            if (MUZKeyStandsHere(scanner, "day")) {
                if (scanner.ReadIdentifier("day", id)) {
                    int day = -1;
                    Day = nullptr;
                    // The day is searched among the title's own days, so "title" has to come
                    // before "day" in the block.
                    if (ParseDayKeyword(id, day) && Title)
                        Day = Title->GetDays().FindDay(day);
                    // A day before the title, of another kind or on which the title does
                    // not appear names no day: the record is not one of the whole wave.
                    if (!Day)
                        resolved = false;
                }
                return true;
            }
            if (MUZKeyStandsHere(scanner, "region")) {
                if (scanner.ReadIdentifier("region", id)) {
                    TMUZPress* press = GetSurveyPress(survey);
                    TMUZRegionList* regions = press ? press->PressRegions() : nullptr;
                    Region = regions ? regions->FindByID(id) : nullptr;
                    // Without this the record would pass for one covering all regions, and
                    // FindElem could return it.
                    if (!Region)
                        resolved = false;
                }
                return true;
            }
            return scanner.ReadInteger("circulation", Circulation) ||
                   scanner.ReadInteger("issues", Issues) || scanner.ReadInteger("sales", Sales);
        });
    return resolved;
}

void TMURZKDPElem::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "element");
    // The title goes out before the day because ReadDef needs it to resolve the day.
    WriteDefIdentifier(out, indent, "title", "", Title ? Title->GetID() : std::string());
    WriteDefIdentifier(out, indent, "wave", "", Wave ? Wave->GetID() : std::string());
    // The bound protects the index into the keyword table.
    if (Day && Day->Weekday < QORDayCount)
        WriteDefIdentifier(out, indent, "day", "", std::string(QORDayKeywords[Day->Weekday]));
    if (Region)
        WriteDefIdentifier(out, indent, "region", "", Region->GetID());
    // A count left out reads back as 0, the field's default, so circulation 1200 with no issues or
    // sales writes just one count line.
    if (Circulation > 0)
        WriteDefInteger(out, indent, "circulation", "", Circulation);
    if (Issues > 0)
        WriteDefInteger(out, indent, "issues", "", Issues);
    if (Sales > 0)
        WriteDefInteger(out, indent, "sales", "", Sales);
    WriteDefEnd(out, indent);
}

std::unique_ptr<TQORObject> TMURZKDPList::CreateCopy() const
{
    auto copy = std::make_unique<TMURZKDPList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------------------
// The audit data

QOR_RW_OBJECT_IMPL(TMURZKDP, TMURRWObject)

TMURZKDP::TMURZKDP(TMUBSurvey* survey) : TMURRWObject(survey), Elems_(std::make_unique<TMURZKDPList>()) {}

// The old list is replaced, not merged, so pointers to this object's earlier records end here. The
// source must itself be a TMURZKDP, as the cast is unchecked.
void TMURZKDP::CopyFrom(const TMURRWObject& source)
{
    TMURRWObject::CopyFrom(source);
    Elems_ = CopyObject(*static_cast<const TMURZKDP&>(source).Elems_);
}

std::string TMURZKDP::GetKindName() const { return Tr("<PLK>Dane ZKDP<ENU>ZKDP data"); }

void TMURZKDP::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (!scanner.SkipDefStart("element")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            // A record that is not handed to the list is freed at the end of this block. Records
            // with no counts are still accepted here, though WriteBody will not write them.
            auto elem = std::make_unique<TMURZKDPElem>();
            const bool resolved = elem->ReadDef(scanner, survey);
            if (resolved && elem->IsComplete())
                Elems_->AddNew(std::move(elem));
        },
        [&] { return ReadKey(scanner); });
}

void TMURZKDP::WriteBody(std::string& out, int indent) const
{
    TMURRWObject::WriteBody(out, indent);
    for (int i = 0; i < Elems_->Count(); ++i) {
        const TMURZKDPElem& elem = *Elems_->GetElem(i);
        // A record without title or wave would write empty identifiers.
        if (elem.HasCounts() && elem.IsComplete())
            elem.WriteDef(out, indent);
    }
}

// Records tied to a day or region are passed over, so figures for one weekday are never returned
// as those of the whole wave.
TMURZKDPElem* TMURZKDP::FindElem(const TMUZPressTitle* title, const TMUZWave* wave, int kind) const
{
    for (int i = 0; i < Elems_->Count(); ++i) {
        TMURZKDPElem* elem = Elems_->GetElem(i);
        if (elem->Title == title && elem->Wave == wave && !elem->Region && !elem->Day && elem->Qualifies(kind))
            return elem;
    }
    return nullptr;
}

TMURZKDPElem* TMURZKDP::FindElemForDay(const TMUZPressTitle* title, const TMUZWave* wave, int day,
                                       int kind) const
{
    // When none of these bits is set, or title is null, the day argument is ignored and the first
    // otherwise matching record is returned, with or without a day. When one is set, a record
    // without a day is no fallback: asking for day 2 finds just records whose day has weekday 2.
    const bool weekdays = title && (title->Days & 0x7F) != 0;
    for (int i = 0; i < Elems_->Count(); ++i) {
        TMURZKDPElem* elem = Elems_->GetElem(i);
        if (elem->Title != title || elem->Wave != wave || elem->Region || !elem->Qualifies(kind))
            continue;
        if (!weekdays || (elem->Day && elem->Day->Weekday == day))
            return elem;
    }
    return nullptr;
}

// With a null region the conditions are the same as in FindElem.
TMURZKDPElem* TMURZKDP::FindElemByRegion(const TMUZPressTitle* title, const TMUZWave* wave,
                                         const TMUZRegion* region, int kind) const
{
    for (int i = 0; i < Elems_->Count(); ++i) {
        TMURZKDPElem* elem = Elems_->GetElem(i);
        if (elem->Title == title && elem->Wave == wave && elem->Region == region && !elem->Day &&
            elem->Qualifies(kind))
            return elem;
    }
    return nullptr;
}

void TMURZKDP::DeleteTitle(const TMUZPressTitle* title)
{
    // Runs backwards because a deletion moves the later records down one place; going forwards
    // would skip the record after each deleted one. Pointers from earlier lookups to the deleted
    // records must not be used afterwards.
    for (int i = Elems_->Count() - 1; i >= 0; --i)
        if (Elems_->GetElem(i)->Title == title)
            Elems_->Delete(i);
}

// One record of any wave, day or region is enough, even if its counts are 0.
bool TMURZKDP::HasTitle(const TMUZPressTitle* title) const
{
    for (int i = 0; i < Elems_->Count(); ++i)
        if (Elems_->GetElem(i)->Title == title)
            return true;
    return false;
}

TMURZKDP* GetSurveyZKDP(TMUBSurvey* survey)
{
    // A null survey, or one of another class, gives null from the cast and so a null result.
    auto* app = dynamic_cast<TMURSurvey*>(survey);
    return app ? dynamic_cast<TMURZKDP*>(app->CirculationData()) : nullptr;
}
