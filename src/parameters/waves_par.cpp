/*
 * Holds wave selections and turns each into the waves an analysis counts. A selection stores a
 * mode, two counts and a list of elements, each the first wave of a window; the rest of a window
 * is worked out on demand from the survey's wave list. Reading takes in the mode and counts first
 * and derives the elements afterwards, since UpdateElems depends on all of them. Item count,
 * caption and result element each ask MustPoolWaves, so that they agree on whether the windows are
 * one item or several. Positions are computed as Number - 1, so wave numbers have to run from 1 in
 * list order.
 */
#include "parameters/waves_par.h"

#include "datakit/survey.h"
#include "datakit/waves.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/random.h"
#include "parameters/res_elem_basic.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------------
// Elements

std::unique_ptr<TQORObject> TMURSubElemWave::CreateCopy() const { return std::make_unique<TMURSubElemWave>(Wave); }

// CreateElem looks a wave up by this same identifier, so the key leads back to the wave. An
// element without a wave gives an empty key.
std::string TMURSubElemWave::GetKey() const { return Wave ? Wave->GetID() : std::string(); }

// Wave 4 is the successor of wave 5, not the other way round. An element of another class, or one
// without a wave, is no successor and has none.
bool TMURSubElemWave::IsSuccessorOf(const TMURSubElem& other) const
{
    const auto* theirs = dynamic_cast<const TMURSubElemWave*>(&other);
    return theirs && theirs->Wave && Wave && theirs->Wave->Number == Wave->Number + 1;
}

// ---------------------------------------------------------------------------------------
// Selections

TMURSubParWaves::TMURSubParWaves(TMUBSurvey* survey, TMURParMulti* owner) : TMURSubPar(survey, owner) {}

std::unique_ptr<TMURSubPar> TMURSubParWaves::CreateEmpty() const
{
    return std::make_unique<TMURSubParWaves>(Survey(), Owner);
}

// The source must be a TMURSubParWaves, as the cast is unchecked. The mode and counts are taken
// over as they are; the elements are not derived again here.
void TMURSubParWaves::CopyFrom(const TMURSubPar& source)
{
    TMURSubPar::CopyFrom(source);
    const auto& other = static_cast<const TMURSubParWaves&>(source);
    Mode = other.Mode;
    LastCount = other.LastCount;
    RolledCount = other.RolledCount;
}

const TMUZWaveList* TMURSubParWaves::SurveyWaves() const { return Survey() ? Survey()->WaveList() : nullptr; }

// The index is a position counted from 0, one less than the wave's number. Outside the list, or
// without a survey, the result is null.
TMUZWave* TMURSubParWaves::WaveAt(int index) const
{
    const TMUZWaveList* waves = SurveyWaves();
    return waves && index >= 0 && index < waves->Count() ? waves->GetItem(index) : nullptr;
}

std::unique_ptr<TMURSubParWaves> TMURSubParWaves::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto selection = std::make_unique<TMURSubParWaves>(survey, owner);
    const TMUZWaveList* waves = selection->SurveyWaves();
    const int c = waves ? waves->Count() : 0;
    // Without waves there is nothing to choose from: the selection is returned in its initial mode
    // "all", with no elements.
    if (c == 0)
        return selection;
    TQORRandGen& gen = GetDefaultRandGen();
    // Set before the mode is chosen, because UpdateElems uses the window width to place the first
    // waves. The result lies between 1 and the number of waves.
    selection->RolledCount = gen.RandomInt(c) + 1;
    const double x = gen.RandomReal();
    // About 15% of selections get mode "all", 15% mode "last" and the remaining 70% chosen waves.
    if (x < 0.15) {
        selection->Mode = ModeAll;
        selection->UpdateElems();
    } else if (x < 0.3) {
        selection->Mode = ModeLast;
        selection->LastCount = gen.RandomInt(c) + 1;
        selection->UpdateElems();
    } else {
        selection->Mode = ModeChosen;
        for (int i = 0; i < c; ++i)
            if (gen.RandomInt(2) == 0)
                selection->Elems().AddNew(std::make_unique<TMURSubElemWave>(waves->GetItem(i)));
        // The coin tosses may have left out every wave; one is then drawn, so that a chosen
        // selection is not empty.
        if (selection->Elems().Count() == 0)
            selection->Elems().AddNew(std::make_unique<TMURSubElemWave>(waves->GetItem(gen.RandomInt(c))));
    }
    return selection;
}

// A wave that the survey does not have gives null rather than an element without a wave.
std::unique_ptr<TMURSubElem> TMURSubParWaves::CreateElem(const std::string& key)
{
    const TMUZWaveList* waves = SurveyWaves();
    TMUZWave* wave = waves ? waves->FindByID(key) : nullptr;
    return wave ? std::make_unique<TMURSubElemWave>(wave) : nullptr;
}

bool TMURSubParWaves::ReadKey(TMUVScanner& scanner)
{
    bool all = false;
    if (scanner.ReadBoolean("all", all)) {
        // A value of false is accepted but changes nothing, so the mode set by ReadBody or by an
        // earlier key stands.
        if (all)
            Mode = ModeAll;
        return true;
    }
    std::int32_t n = 0;
    if (scanner.ReadInteger("last", n)) {
        LastCount = std::max(n, 1);
        Mode = ModeLast;
        return true;
    }
    // The window width goes with any mode, so this key leaves Mode alone.
    if (scanner.ReadInteger("rolled", n)) {
        RolledCount = std::max(n, 1);
        return true;
    }
    return false;
}

int TMURSubParWaves::GetTreeElemCount() const { return Elems().Count(); }

std::string TMURSubParWaves::GetTreeElemText(int index) const
{
    const auto* elem = index >= 0 && index < Elems().Count() ? dynamic_cast<const TMURSubElemWave*>(Elems().GetElem(index))
                                                              : nullptr;
    if (!elem || !elem->Wave)
        return {};
    std::string text = elem->Wave->GetFullName();
    const std::int64_t r = Rolled();
    const TMUZWaveList* waves = SurveyWaves();
    if (r > 1 && waves) {
        const std::int64_t p = elem->Wave->Number - 1;
        // Position of the window's last wave, cut off at the end of the survey. With 10 waves and
        // r = 3, wave 3 has p = 2 and q = 4, which is wave 5; wave 9 has p = 8 and q = 9, which is
        // wave 10.
        const std::int64_t q = std::min<std::int64_t>(p + r, waves->Count()) - 1;
        if (TMUZWave* last = WaveAt(static_cast<int>(q)))
            text += (r == 2 ? ", " : " : ") + last->GetFullName();
    }
    return text;
}

namespace {

// Appends the waves of the window that starts at the wave (the wave itself, then those at the
// next r - 1 positions that exist), each once.
void AddWindow(std::vector<TMUZWave*>& list, const TMUZWaveList& surveyWaves, const TMUZWave* first, std::int64_t r)
{
    if (!first)
        return;
    // Windows of neighbouring elements overlap, hence the search before each addition. With 6
    // waves and r = 2, element 5 adds waves 5 and 6, then element 4 adds only wave 4, as 5 is
    // already there. The 64-bit sum p + r cannot overflow even for the largest 32-bit width.
    const std::int64_t p = first->Number - 1;
    const std::int64_t end = std::min<std::int64_t>(p + r, surveyWaves.Count());
    for (std::int64_t i = std::max<std::int64_t>(p, 0); i < end; ++i) {
        TMUZWave* wave = surveyWaves.GetItem(static_cast<int>(i));
        if (std::find(list.begin(), list.end(), wave) == list.end())
            list.push_back(wave);
    }
}

// Null when no creating function is installed or there are no waves, so callers must expect a
// missing element.
std::unique_ptr<TMURResElemBasic> MakeWavesElem(TMUBSurvey* survey, const std::vector<TMUZWave*>& waves,
                                                TMURPar* par)
{
    const auto& create = GetResElemFactory().CreateWaves;
    if (!create || waves.empty())
        return nullptr;
    return create(survey, waves, -1, par);
}

} // namespace

std::unique_ptr<TMURResElemBasic> TMURSubParWaves::CreateGroupResElem()
{
    const TMUZWaveList* surveyWaves = SurveyWaves();
    if (Elems().Count() == 0 || !surveyWaves)
        return nullptr;
    std::vector<TMUZWave*> waves;
    for (int i = 0; i < Elems().Count(); ++i)
        if (const auto* elem = dynamic_cast<const TMURSubElemWave*>(Elems().GetElem(i)))
            AddWindow(waves, *surveyWaves, elem->Wave, Rolled());
    return MakeWavesElem(Survey(), waves, Owner);
}

std::string TMURSubParWaves::GetDefaultName() const
{
    std::string name;
    switch (Mode) {
    case ModeAll: name = Tr("<PLK>Wszystkie fale<ENU>All waves"); break;
    case ModeLast: name = Format(Tr("<PLK>Ostatnie fale (%d)<ENU>Last waves (%d)"), {LastCount}); break;
    // Chosen waves have no count that describes them, so the name lists the elements instead.
    default: name = Tr("<PLK>Wybrane fale<ENU>Other waves") + ": " + GetElemsText(true); break;
    }
    if (Rolled() > 1)
        name += " (" + Format(Tr("<PLK>średnia ruchoma po %d<ENU>moving average by %d"), {RolledCount}) + ")";
    return name;
}

std::unique_ptr<TMURResElemBasic> TMURSubParWaves::CreateElemResElem(int index, bool expansion)
{
    (void)expansion;
    const TMUZWaveList* surveyWaves = SurveyWaves();
    if (!surveyWaves)
        return nullptr;
    std::vector<TMUZWave*> waves;
    // Pooled, the selection has a single item, so the index is not used and the waves of all
    // windows go into one element.
    if (MustPoolWaves()) {
        std::unique_ptr<TMUZWaveList> rolled = GetRolledWaves();
        for (int i = 0; i < rolled->Count(); ++i)
            waves.push_back(rolled->GetItem(i));
    } else {
        const auto* elem = index >= 0 && index < Elems().Count()
                               ? dynamic_cast<const TMURSubElemWave*>(Elems().GetElem(index))
                               : nullptr;
        if (!elem || !elem->Wave)
            return nullptr;
        waves.push_back(elem->Wave);
        // The element's own wave is already in, so the loop starts one position later. With 5
        // waves and r = 3, wave 4 has p = 3 and end = 5, which adds just wave 5.
        const std::int64_t p = elem->Wave->Number - 1;
        const std::int64_t end = std::min<std::int64_t>(p + Rolled(), surveyWaves->Count());
        for (std::int64_t i = p + 1; i < end; ++i)
            waves.push_back(surveyWaves->GetItem(static_cast<int>(i)));
    }
    return MakeWavesElem(Survey(), waves, Owner);
}

void TMURSubParWaves::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    // The mode must be set before reading: WriteBody writes no key for chosen waves, so the
    // absence of "all" and "last" is what marks them, while a new selection starts in mode "all".
    // UpdateElems comes last because the keys may stand in any order; in the two derived modes it
    // replaces whatever elements were read.
    Mode = ModeChosen;
    TMURSubPar::ReadBody(scanner, survey);
    UpdateElems();
}

int TMURSubParWaves::GetItemCountEx(bool expansion) const
{
    // Must use the same test as GetItemCaptionEx and CreateElemResElem, or the items counted would
    // not be the items built.
    return MustPoolWaves() ? 1 : TMURSubPar::GetItemCountEx(expansion);
}

std::string TMURSubParWaves::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    return MustPoolWaves() ? GetName() : GetTreeElemText(index);
}

void TMURSubParWaves::WriteBody(std::string& out, int indent) const
{
    TMURSubPar::WriteBody(out, indent);
    if (Mode == ModeAll)
        WriteDefBoolean(out, indent, "all", "", true);
    else if (Mode == ModeLast)
        WriteDefInteger(out, indent, "last", "", LastCount);
    WriteDefInteger(out, indent, "rolled", "", RolledCount);
}

void TMURSubParWaves::UpdateElems()
{
    if (Mode != ModeAll && Mode != ModeLast)
        return;
    // Cleared before the survey is checked, so without a wave list a derived selection ends up
    // empty instead of keeping old elements.
    Elems().Clear();
    const TMUZWaveList* waves = SurveyWaves();
    if (!waves)
        return;
    // In 64 bits, so that no count read from a file can overflow; the loop runs at most once
    // per wave.
    const std::int64_t c = waves->Count();
    const std::int64_t r = Rolled();
    const std::int64_t n = LastCount < 1 ? 1 : LastCount;
    // Upper is the position of the newest full window. With 10 waves, r = 3 and n = 2, upper is 7
    // and lower is 6, giving first waves 8 and 7, for the windows 8 to 10 and 7 to 9. When r
    // exceeds the number of waves, both limits are 0 and one shortened window remains. With no
    // waves the loop starts at -1 and adds nothing.
    const std::int64_t upper = std::max<std::int64_t>(c - r, 0);
    const std::int64_t lower = Mode == ModeAll ? 0 : std::max<std::int64_t>(c - n - r + 1, 0);
    for (std::int64_t i = std::min(upper, c - 1); i >= lower; --i)
        Elems().AddNew(std::make_unique<TMURSubElemWave>(waves->GetItem(static_cast<int>(i))));
}

bool TMURSubParWaves::MustPoolWaves() const
{
    const TMUZWaveList* waves = SurveyWaves();
    if (!waves)
        return false;
    // With a minimum of 3, a split selection with width 2 is pooled, while one with width 3 keeps
    // its windows apart.
    return waves->MinSelCount >= 2 && !Grouped && Rolled() < waves->MinSelCount;
}

std::unique_ptr<TMUZWaveList> TMURSubParWaves::GetRolledWaves() const
{
    auto list = std::make_unique<TMUZWaveList>(Survey(), false, nullptr);
    const TMUZWaveList* surveyWaves = SurveyWaves();
    // An empty list, not null: CreateElemResElem and GetWaveList use the result without a check.
    if (!surveyWaves)
        return list;
    std::vector<TMUZWave*> waves;
    for (int i = 0; i < Elems().Count(); ++i)
        if (const auto* elem = dynamic_cast<const TMURSubElemWave*>(Elems().GetElem(i)))
            AddWindow(waves, *surveyWaves, elem->Wave, Rolled());
    for (TMUZWave* wave : waves)
        list->AddWave(wave);
    return list;
}

// ---------------------------------------------------------------------------------------
// The parameter

QOR_PAR_OBJECT_IMPL(TMURParWaves, TMURParMulti)

std::string TMURParWaves::GetKindName() const { return Tr("<PLK>Fale<ENU>Waves"); }

std::string TMURParWaves::GetSelectedCaption() const { return Tr("<PLK>Wybrane fale<ENU>Selected waves"); }

std::unique_ptr<TMURSubPar> TMURParWaves::CreateSubPar(bool random)
{
    if (random)
        return TMURSubParWaves::CreateRandom(Survey(), this);
    // The constructor derives no elements, so a plain new selection has none until UpdateElems is
    // called.
    return std::make_unique<TMURSubParWaves>(Survey(), this);
}

std::unique_ptr<TMUZWaveList> TMURParWaves::GetWaveList() const
{
    auto list = std::make_unique<TMUZWaveList>(Survey(), false, nullptr);
    std::vector<TMUZWave*> held;
    for (int i = 0; i < SubPars().Count(); ++i) {
        const auto* selection = dynamic_cast<const TMURSubParWaves*>(SubPars().GetSubPar(i));
        if (!selection)
            continue;
        std::unique_ptr<TMUZWaveList> rolled = selection->GetRolledWaves();
        for (int k = 0; k < rolled->Count(); ++k) {
            TMUZWave* wave = rolled->GetItem(k);
            // Each selection's list is free of repeats, but two selections may hold the same wave.
            // Waves 5, 4 from the first and 4, 3 from the second give 5, 4, 3.
            if (std::find(held.begin(), held.end(), wave) == held.end()) {
                held.push_back(wave);
                list->AddWave(wave);
            }
        }
    }
    return list;
}
