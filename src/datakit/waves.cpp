/*
 * Reads survey waves and their dates from a definition, keeps them in a list that owns or merely
 * shares them, and turns them into names, period texts and list rows. ReadSection drives the
 * reading: for every "wave" block a wave is created, added to the list, filled from its body,
 * numbered by its position and compared with the earlier ones, and AfterRead closes the section.
 * The number matters beyond display, because a wave without an identifier or name derives both
 * from it. Period texts and grouped rows take list order as time order, which the reading checks
 * but does not enforce.
 */
#include "datakit/waves.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "framework/lang.h"

#include <algorithm>

namespace {

// The name of a wave that has none; "%d" is its number.
const char* const WaveNameText = "<PLK>Fala %d<ENU>Wave %d";

// One part of a date: an integer within [low, high]. A missing integer or one out of bounds
// is reported and the rest of the statement skipped.
bool ReadDatePart(TMUVScanner& scanner, int low, int high, int& value)
{
    if (!scanner.ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected, true))
        return false;
    // ExpectToken has moved past the integer, so its value comes from the previous token.
    const std::int32_t n = scanner.PrevToken()->As<TQORTokenInteger>()->Value();
    if (n < low || n > high) {
        scanner.AddMsgAt(TMUBMsgError_IntegerOutOfBounds, MUZStartOfLastToken(scanner));
        scanner.SkipStatement(false);
        return false;
    }
    value = n;
    return true;
}

// The value of a date statement, after its "=": year ["/" month ["/" day]] and ";". True
// with a valid date; otherwise the problem is reported and the date is left alone.
bool ParseDate(TMUVScanner& scanner, TDateTime& date)
{
    // Kept for the invalid-date message, which can only be given once the whole date has been read
    // and should still point at the year.
    const TQORTextPos start = scanner.Token()->StartPos();
    int year = 0, month = 1, day = 1;
    if (!ReadDatePart(scanner, 1900, 2100, year))
        return false;
    // Month and day stay 1 when left out, so "2010/3" gives 1 March 2010 and "2010" gives 1
    // January.
    if (scanner.SkipToken(TMUVTokenDateSep)) {
        if (!ReadDatePart(scanner, 1, 12, month))
            return false;
        if (scanner.SkipToken(TMUVTokenDateSep) && !ReadDatePart(scanner, 1, 31, day))
            return false;
    }
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    TDateTime parsed = 0.0;
    // The part ranges let through days that a month lacks, such as 2011/2/30; these fail here. The
    // separator has already been read by then, so nothing is left to skip.
    if (!TryEncodeDate(year, month, day, parsed)) {
        scanner.AddMsgAt(TMUZError_InvalidDate, start);
        return false;
    }
    date = parsed;
    return true;
}

std::string ShortDate(TDateTime date)
{
    return FormatDateTime(GetLangManager().FormatSettings().ShortDateFormat, date,
                          GetLangManager().FormatSettings());
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUZWave

TMUZWave::TMUZWave(TMUBSurveyBase* survey, TMUZDataObject* parent)
    : TMUZSimpleDataObject(survey, parent)
{
}

std::unique_ptr<TQORObject> TMUZWave::CreateCopy() const
{
    // The copy belongs to the same survey but has no parent; it keeps its number, so a generated
    // identifier or name stays the same.
    auto copy = std::make_unique<TMUZWave>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    copy->DateStart = DateStart;
    copy->DateEnd = DateEnd;
    copy->Number = Number;
    return copy;
}

std::string TMUZWave::GetID() const
{
    // A wave numbered 3 without an identifier answers "Wave3". Searches and the uniqueness check
    // use this result, so another wave explicitly called "wave3" clashes with it.
    return ID.empty() ? Format("Wave%d", {Number}) : ID;
}

std::string TMUZWave::GetName() const
{
    if (Name.empty())
        return Format(Tr(WaveNameText), {Number});
    return TranslateText(Name);
}

std::int32_t TMUZWave::RecCount(const TMUBRecset* recset) const
{
    (void)recset;
    // Each wave counts as one record whatever the record set, so sums built on this answer equal
    // the number of waves.
    return 1;
}

void TMUZWave::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    bool startGiven = false;
    MUZReadBlockStatements(
        scanner,
        [&] {
            MUZSkipForeignBlock(scanner, TMUBMsgError_UnexpectedDef);
        },
        [&] {
            if (MUZReadObjectIDAndTexts(scanner, *this))
                return true;
            if (MUZKeyStandsHere(scanner, "dateStart")) {
                // Set before the value is parsed, so that a faulty start date does not also cause
                // an order message at "dateEnd".
                startGiven = true;
                // A wave with only a start date lasts one day. This also overwrites any end date
                // read earlier, which is why "dateEnd" has to follow "dateStart".
                if (scanner.ReadKeyAssign("dateStart") && ParseDate(scanner, DateStart))
                    DateEnd = DateStart;
                return true;
            }
            if (MUZKeyStandsHere(scanner, "dateEnd")) {
                if (!startGiven)
                    scanner.AddMsgAt(TMUZError_StartDefAfterEndDef,
                                     scanner.Token()->StartPos());
                if (!scanner.ReadKeyAssign("dateEnd"))
                    return true;
                const TQORTextPos valuePos = scanner.Token()->StartPos();
                // ParseDate has already stored the end date when the comparison is made, so an end
                // before the start is reported but stays in the wave.
                if (ParseDate(scanner, DateEnd) && DateEnd < DateStart)
                    scanner.AddMsgAt(TMUBMsgError_StartLaterThanEnd, valuePos);
                return true;
            }
            return false;
        });
}

// ---------------------------------------------------------------------------------------
// TMUZWaveList

TMUZWaveList::TMUZWaveList(TMUBSurveyBase* survey, bool ownsWaves, TMUZDataObject* parent)
    : TMUZDataObject(survey, parent)
{
    EnsureChildren().SetOwnsObjects(ownsWaves);
}

// Makes a list for a selection of waves. It starts empty unless addAll is set and surveyWaves is
// given; then ownsWaves decides, through AddWave, whether it holds copies or the survey's own wave
// objects.
std::unique_ptr<TMUZWaveList> TMUZWaveList::CreateForSurvey(TMUBSurveyBase* survey,
                                                            const TMUZWaveList* surveyWaves,
                                                            bool addAll, bool ownsWaves)
{
    auto list = std::make_unique<TMUZWaveList>(survey, ownsWaves, nullptr);
    if (addAll && surveyWaves)
        for (int i = 0; i < surveyWaves->Count(); ++i)
            list->AddWave(surveyWaves->GetItem(i));
    return list;
}

std::unique_ptr<TQORObject> TMUZWaveList::CreateCopy() const
{
    auto copy = std::make_unique<TMUZWaveList>(Survey(), OwnsWaves(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUZWaveList::CopyContentFrom(const TMUZWaveList& source)
{
    TMUZDataObject::CopyContentFrom(source);
    EnsureChildren();
    // The minimum selection is a field of this class, so it is copied here in addition to the base
    // content.
    MinSelCount = source.MinSelCount;
}

int TMUZWaveList::Count() const { return Children() ? Children()->Count() : 0; }

TMUZWave* TMUZWaveList::GetItem(int index) const
{
    // The index must lie below Count(), which is 0 when there is no child list; an empty list must
    // not be asked for an item. The cast relies on the children being waves.
    return static_cast<TMUZWave*>(Children()->GetItem(index));
}

// The wave must not be null. In a sharing list it has to outlive its use there; in an owning list
// later changes to the caller's wave do not reach the copy.
void TMUZWaveList::AddWave(TMUZWave* wave)
{
    TMUZDataObjectList& children = EnsureChildren();
    if (children.OwnsObjects())
        children.AddNew(CopyObject(*wave)); // an owning list frees only its own waves
    else
        children.AddRef(wave);
}

// Takes over the wave without copying it, so a plain pointer obtained before the call still refers
// to the listed object. ReadSectionBody depends on this.
void TMUZWaveList::AddWave(std::unique_ptr<TMUZWave> wave)
{
    TMUZDataObjectList& children = EnsureChildren();
    if (children.OwnsObjects()) {
        children.AddNew(std::move(wave));
    } else {
        // A sharing list frees none of its items: it keeps the waves handed over to it.
        children.AddRef(wave.get());
        Kept_.push_back(std::move(wave));
    }
}

bool TMUZWaveList::OwnsWaves() const { return Children() && Children()->OwnsObjects(); }

// Ignores case and also matches generated identifiers such as "Wave2"; the first match wins, and
// null means none.
TMUZWave* TMUZWaveList::FindByID(const std::string& id) const
{
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(GetItem(i)->GetID(), id))
            return GetItem(i);
    return nullptr;
}

std::int32_t TMUZWaveList::GetRecCount(const TMUBRecset* recset) const
{
    std::int32_t n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->RecCount(recset);
    return n;
}

// Runs from the start of the first wave to the end of the last, without searching for the
// extremes, so it is the true period only for waves in date order. A single day is shown once, an
// empty list as an empty text.
std::string TMUZWaveList::GetPeriodText() const
{
    if (Count() == 0)
        return std::string();
    const TDateTime first = GetItem(0)->DateStart;
    const TDateTime last = GetItem(Count() - 1)->DateEnd;
    if (first == last)
        return ShortDate(first);
    return ShortDate(first) + " - " + ShortDate(last);
}

// Lists windows of groupSize consecutive waves, newest first, each starting one wave before the
// previous row's. With 5 waves and groups of 3 the rows cover waves 3-5, 2-4 and 1-3.
void TMUZWaveList::FillListView(TMUZReportListSink& view, int groupSize,
                                const TMUBRecset* recset) const
{
    view.Clear();
    // A window holds at least one wave.
    groupSize = std::max(groupSize, 1);
    const int count = Count();
    for (int i = count - 1; i >= 0; --i) {
        // Skips starts too close to the end for a full window. Index 0 is exempt, so a list
        // shorter than the group still gets one row: 2 waves in groups of 3 give a row covering
        // both.
        if (i > count - groupSize && i > 0)
            continue;
        const int last = std::min(count, i + groupSize) - 1;
        TMUZWave* wave = GetItem(i);
        std::string caption = wave->GetName();
        if (groupSize == 2)
            caption += ", " + GetItem(last)->GetName();
        else if (groupSize > 2)
            caption += " : " + GetItem(last)->GetName();
        TMUZListItem* item = view.AddItem(caption, wave);
        std::int32_t records = 0;
        for (int j = i; j <= last; ++j)
            records += GetItem(j)->RecCount(recset);
        view.AddSubItem(item, Format("%d", {records}));
        view.AddSubItem(item, Format("%s : %s", {FormatDateTime("yy/mm/dd", wave->DateStart),
                                                 FormatDateTime("yy/mm/dd",
                                                                GetItem(last)->DateEnd)}));
    }
}

void TMUZWaveList::ReadSection(TMUVScanner& scanner, const TQORTextPos& pos,
                               const TMUBRecsetList* recsets)
{
    (void)pos;
    const TQORLangManager* lang = Survey() ? Survey()->GetLangManager() : nullptr;
    // AfterRead runs when the section ends, also when a fatal message stops reading.
    try {
        ReadSectionBody(scanner, lang);
    } catch (...) {
        AfterRead(scanner, recsets);
        throw;
    }
    AfterRead(scanner, recsets);
}

void TMUZWaveList::ReadSectionBody(TMUVScanner& scanner, const TQORLangManager* lang)
{
    MUZReadBlockStatements(
        scanner,
        [&] {
            const TQORTextPos defPos = scanner.Token()->StartPos();
            if (scanner.SkipDefStart("wave")) {
                std::unique_ptr<TMUZWave> created = CreateWave();
                TMUZWave* wave = created.get();
                // Added before its body is read, so the list already holds the wave if reading is
                // broken off by an exception.
                AddWave(std::move(created));
                wave->ReadBody(scanner, defPos);
                // The count includes the new wave, so numbers start at 1. It must be set before
                // CheckNewWave, which may compare an identifier made from it.
                wave->Number = Count();
                CheckNewWave(scanner, *wave);
            } else {
                MUZSkipForeignBlock(scanner, TMUVMsgError_UnknownKey);
            }
        },
        [&] {
            if (MUZReadObjectIDAndTexts(scanner, *this, lang))
                return true;
            if (MUZKeyStandsHere(scanner, "minSelCount")) {
                if (!scanner.ReadKeyAssign("minSelCount"))
                    return true;
                // Taken before the optional minus, a token of its own, so that messages point at
                // the sign.
                const TQORTextPos valuePos = scanner.Token()->StartPos();
                const bool negative = scanner.SkipToken(TMUVTokenMinus);
                if (!scanner.ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected,
                                         true))
                    return true;
                const std::int32_t value = scanner.PrevToken()->As<TQORTokenInteger>()->Value();
                // The value is stored even when it is below 1 and reported as an error.
                MinSelCount = negative ? -value : value;
                scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
                if (MinSelCount < 1)
                    scanner.AddTextMsgAt(valuePos, TQORMsgKind_Error, TMUZText_MinSelCountTooSmall);
                else if (MinSelCount == 1)
                    scanner.AddTextMsgAt(valuePos, TQORMsgKind_Hint, TMUZText_MinSelCountDefault);
                return true;
            }
            return false;
        });
}

// Expects the new wave to be last in the list and compares it with those before it. It stops at
// the first finding, so a wave gets at most one message; equal start dates are accepted.
void TMUZWaveList::CheckNewWave(TMUVScanner& scanner, const TMUZWave& wave)
{
    const std::string id = wave.GetID();
    for (int i = 0; i + 1 < Count(); ++i) {
        const TMUZWave* earlier = GetItem(i);
        if (AnsiSameText(earlier->GetID(), id)) {
            scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
            return;
        }
        if (earlier->DateStart > wave.DateStart) {
            scanner.AddMsgAt(TMUZWarning_DateOrder, MUZStartOfLastToken(scanner));
            return;
        }
    }
}

// Does nothing here; ReadSection calls it once per section, whether reading ends normally or by an
// exception.
void TMUZWaveList::AfterRead(TMUVScanner& scanner, const TMUBRecsetList* recsets)
{
    (void)scanner;
    (void)recsets;
}

std::unique_ptr<TMUZWave> TMUZWaveList::CreateWave()
{
    // The list becomes the wave's parent, whether or not it owns its items.
    return std::make_unique<TMUZWave>(Survey(), this);
}
