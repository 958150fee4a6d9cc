/*
 * Holds press prices at two levels, the survey's price lists per title and the prices chosen
 * inside one analysis, and moves both to and from definition text. Reading runs from TMURPrices
 * through TMURPriceList to TMURPrice, each level reading its own block and handing nested blocks
 * down; writing takes the same path. An analysis element copies its amount from a default price
 * when it is created and keeps no link to the list, so later list changes leave it alone. Titles
 * are plain pointers into the survey and are compared by address. When the parameter list changes,
 * TMURParPrices::ParListChanged brings the elements in line with the chosen titles and days.
 */
#include "parameters/prices.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/press.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/random.h"
#include "parameters/app_survey.h"
#include "parameters/media_par_helpers.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"

#include <algorithm>
#include <cctype>

namespace {

// Handed to FindTitleDayElem and SyncTitleDayElems as their way to an element's title, so those
// shared helpers need not know this element class.
TMUZPressTitle* PriceTitle(const TMURSubElemPrice& elem) { return elem.Title; }

// The days chosen for a title within its weekdays; none of them chosen: all its weekdays.
TQORDaySet ChosenOrOwnDays(TQORDaySet own, TQORDaySet chosen)
{
    // With own days 0x15 (Monday, Wednesday, Friday), a choice of 0x05 gives 0x05, while a choice
    // of 0x02 shares no day with them and gives 0x15 again. A title without weekdays gives 0 for
    // every choice.
    const TQORDaySet days = TQORDaySet(chosen & own);
    return days != 0 ? days : own;
}

// Prices in definitions: two decimals and a point, whatever the language.
std::string PriceDefText(double price) { return Format("%1.2f", {price}, TFormatSettings{}); }

// "def" stands here followed by the word: both are consumed. Otherwise nothing is.
bool DefOfWordStandsHere(TMUVScanner& scanner, const char* word)
{
    if (!scanner.Token()->IsA(TMUVTokenDefStart))
        return false;
    return scanner.SkipDefStart(word);
}

// Runs the read of a block. An exception other than the message list's fatal stop ends the
// block: answers false, and the object read is to be discarded.
template <class FRead>
bool ReadKeepingOn(FRead&& read)
{
    try {
        read();
    } catch (const EMsgList_FatalError&) {
        // Handlers are tried in order, so this one has to stay ahead of EQORException for a fatal
        // stop to reach the caller even if it belongs to that family too.
        throw;
    } catch (const EQORException&) {
        // The scanner is not moved here; the enclosing statement loop goes on from where the
        // exception left it.
        return false;
    }
    return true;
}

// Reads a block's statements with MUZReadBlockStatements, as ReadKeepingOn.
template <class FDef, class FKey>
bool ReadBlockKeepingOn(TMUVScanner& scanner, FDef&& readDef, FKey&& readKey)
{
    return ReadKeepingOn([&] { MUZReadBlockStatements(scanner, readDef, readKey); });
}

// The name made unique: "x (n)" becomes "x (n+1)", anything else gets " (1)".
std::string NextUniqueName(const std::string& name)
{
    // Four characters is the shortest possible counter suffix, as in " (1)".
    if (name.size() >= 4 && name.back() == ')') {
        const std::size_t open = name.rfind(" (");
        if (open != std::string::npos) {
            // Cuts out what stands between the brackets: "Full (12)" has size 9 and open 4, so two
            // characters from position 6 are taken, "12".
            const std::string inner = name.substr(open + 2, name.size() - open - 3);
            bool integer = !inner.empty();
            // A leading sign is accepted, so "x (-1)" becomes "x (0)". For an empty inner,
            // inner[0] is the terminating null character, which a std::string allows to be read.
            // The next test then rejects both an empty text and a sign standing alone.
            std::size_t k = (inner[0] == '-' || inner[0] == '+') ? 1 : 0;
            if (k == inner.size())
                integer = false;
            for (; integer && k < inner.size(); ++k)
                integer = std::isdigit(static_cast<unsigned char>(inner[k])) != 0;
            // Ten characters at most keeps std::stoll within range. A longer number is treated as
            // ordinary text, so "x (12345678901)" becomes "x (12345678901) (1)". Leading zeros are
            // lost: "x (007)" becomes "x (8)".
            if (integer && inner.size() <= 10) {
                const long long n = std::stoll(inner);
                return name.substr(0, open) + " (" + std::to_string(n + 1) + ")";
            }
        }
    }
    return name + " (1)";
}

} // namespace

// ---------------------------------------------------------------------------------------
// Prices

TMURPrice::TMURPrice(const std::string& name, TQORDaySet days, double price, bool isDefault)
    : Days(days), Default(isDefault), Name(name)
{
    // Goes through the setter so that a negative argument becomes 0 here as well.
    SetPrice(price);
}

std::unique_ptr<TQORObject> TMURPrice::CreateCopy() const
{
    // The copy is built as a plain TMURPrice, so a derived class needs its own CreateCopy.
    CheckCopiedAsItsOwnClass(typeid(TMURPrice));
    return std::make_unique<TMURPrice>(Name, Days, Price_, Default);
}

void TMURPrice::SetPrice(double price) { Price_ = price < 0 ? 0 : price; }

std::string TMURPrice::FormatPrice(const TFormatSettings& settings) const
{
    return Format("%1.2n", {Price_}, settings);
}

std::string TMURPrice::GetDaysText() const
{
    // Only the low seven bits are weekdays; a set with nothing but bit 7 counts as having no days.
    return (Days & 0x7F) ? DaySetToShortText(Days, ":") : std::string();
}

void TMURPrice::FillListItem(TMURPriceListSink& view, const TFormatSettings& settings)
{
    // The view receives a plain pointer to this price, so the item must not be used after the
    // price has left its list.
    view.AddPriceItem(Name, {GetDaysText(), FormatPrice(settings)}, this, Default ? 3 : -1);
}

void TMURPrice::ReadDef(TMUVScanner& scanner)
{
    // Statements may come in any order and a repeated one overwrites the earlier value. A key that
    // does not occur leaves its field as it was, which for a new price means no days, not a
    // default and a price of 0.
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnknownDef(scanner); },
        [&] {
            // Read into a local because the value has to pass through SetPrice, which turns a
            // negative number from a file into 0.
            double value = 0;
            if (scanner.ReadNumber("price", value)) {
                SetPrice(value);
                return true;
            }
            std::string name;
            if (scanner.ReadString("name", name, false, true)) {
                Name = name;
                return true;
            }
            return scanner.ReadDaySet("days", Days) || scanner.ReadBoolean("default", Default);
        });
}

void TMURPrice::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "price");
    WriteDefLineString(out, indent, "name", "", Name);
    WriteDefValue(out, indent, "price", "", PriceDefText(Price_));
    // Left out when there are no days; reading into a new price then leaves Days at 0, which again
    // means every day. The default flag below relies on its initial false in the same way.
    if (Days & 0x7F)
        WriteDefValue(out, indent, "days", "", DaySetToKeywords(Days, ", ", ":"));
    if (Default)
        WriteDefBoolean(out, indent, "default", "", true);
    WriteDefEnd(out, indent);
}

// ---------------------------------------------------------------------------------------
// Price lists

TMURPriceList::TMURPriceList(TMUZPressTitle* title) : TQORTypedList<TMURPrice>(true), Title(title) {}

std::unique_ptr<TQORObject> TMURPriceList::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURPriceList));
    auto copy = std::make_unique<TMURPriceList>(Title);
    copy->CopyItemsFrom(*this);
    return copy;
}

void TMURPriceList::FillListView(TMURPriceListSink& view)
{
    for (int i = 0; i < Count(); ++i)
        GetPrice(i)->FillListItem(view, GetLangManager().FormatSettings());
}

TMURPrice* TMURPriceList::AddUniquePrice(const std::string& name, TQORDaySet days, int position,
                                         double price)
{
    // Brought to the form in which prices are stored before any comparison. Otherwise -5 would
    // never equal the stored 0, and each repeated call would add one more price.
    const double value = price < 0 ? 0 : price;
    std::string current = name;
    // If "Full" costs 10 and "Full (1)" costs 12 for the same days, asking for "Full" at 12 passes
    // the first and returns the second. Asking at 15 passes both and adds "Full (2)". The loop
    // ends because each round tries a new name and the list is finite.
    for (;;) {
        TMURPrice* found = nullptr;
        // The same name with other days is no clash, so "Full" may stand once for Monday and once
        // for Saturday.
        for (int i = 0; i < Count() && !found; ++i)
            if (GetPrice(i)->Name == current && GetPrice(i)->Days == days)
                found = GetPrice(i);
        if (!found) {
            auto added = std::make_unique<TMURPrice>(current, days, value);
            // Taken before ownership moves into the list, since added is empty afterwards.
            TMURPrice* raw = added.get();
            if (position < 0 || position > Count())
                AddNew(std::move(added));
            else
                Insert(position, std::unique_ptr<TQORObject>(added.release()));
            return raw;
        }
        // Compares the doubles exactly: amounts that look alike with two decimals can still be
        // different prices here.
        if (found->GetPrice() == value)
            return found;
        current = NextUniqueName(current);
    }
}

void TMURPriceList::ReadDef(TMUVScanner& scanner, TMUBSurvey* survey)
{
    // -1 means that no "default" number was read. The number is applied only after the whole
    // block, because the key may stand before the prices it counts. It counts from 0 among the
    // prices kept, so a block dropped by a failed read takes no position.
    std::int32_t defaultIndex = -1;
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (!scanner.SkipDefStart("price")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            // Joins the list only when its block was read to the end, so a broken price is lost
            // alone and the others stay.
            auto price = std::make_unique<TMURPrice>();
            if (ReadKeepingOn([&] { price->ReadDef(scanner); }))
                AddNew(std::move(price));
        },
        [&] {
            // Looks for the key separately so that the statement counts as handled even when
            // ReadIdentifier fails.
            if (MUZKeyStandsHere(scanner, "objectID")) {
                std::string id;
                if (scanner.ReadIdentifier("objectID", id)) {
                    // A failed lookup also clears a title set by an earlier objectID.
                    // TMURPrices::ReadBody later drops the list if it has no title.
                    Title = FindSurveyPressTitle(survey, id);
                    if (!Title)
                        scanner.AddMsgFmt(TMUBRepInfo_PressNotFound, {id});
                }
                return true;
            }
            return scanner.ReadInteger("default", defaultIndex);
        });
    // The old form names the default price by its position among the prices read.
    if (defaultIndex >= 0 && defaultIndex < Count())
        GetPrice(defaultIndex)->Default = true;
}

void TMURPriceList::WriteDef(std::string& out, int indent) const
{
    // As a result, a list made by AddPriceList and never filled does not come back after writing
    // and reading.
    if (Count() == 0)
        return;
    WriteDefStart(out, indent, "priceList");
    WriteDefIdentifier(out, indent, "objectID", "", Title ? Title->GetID() : std::string());
    for (int i = 0; i < Count(); ++i)
        GetPrice(i)->WriteDef(out, indent);
    WriteDefEnd(out, indent);
}

// ---------------------------------------------------------------------------------------
// The survey's price lists

QOR_RW_OBJECT_IMPL(TMURPrices, TMURRWObject)

TMURPrices::TMURPrices(TMUBSurvey* survey)
    : TMURRWObject(survey), Lists_(std::make_unique<TQORTypedList<TMURPriceList>>(true))
{
}

void TMURPrices::CopyFrom(const TMURRWObject& source)
{
    TMURRWObject::CopyFrom(source);
    // The cast is unchecked, so the source must be a TMURPrices. The old lists are destroyed by
    // the assignment, and pointers to them or to their prices end with them.
    Lists_ = CopyObject(*static_cast<const TMURPrices&>(source).Lists_);
}

std::string TMURPrices::GetKindName() const { return Tr("<PLK>Cenniki<ENU>Price list"); }

void TMURPrices::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode)
{
    const TFormatSettings& settings = GetLangManager().FormatSettings();
    for (int i = 0; i < Lists_->Count(); ++i) {
        // The nodes carry the list and price objects themselves as plain pointers, so the tree has
        // to be rebuilt before lists or prices are deleted.
        TMURPriceList* list = Lists_->Item(i);
        TMUZTreeNode* node =
            view.AddObjectNode(parentNode, list->Title ? list->Title->GetFullName() : std::string(), list);
        view.SetImageIndex(node, 8);
        for (int j = 0; j < list->Count(); ++j) {
            TMURPrice* price = list->GetPrice(j);
            const std::string days = price->GetDaysText();
            const std::string text =
                days.empty() ? Format("%s [%s]", {price->Name, price->FormatPrice(settings)})
                             : Format("%s - %s [%s]", {price->Name, days, price->FormatPrice(settings)});
            view.SetImageIndex(view.AddObjectNode(node, text, price), 9);
        }
    }
}

void TMURPrices::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (!scanner.SkipDefStart("priceList")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            auto list = std::make_unique<TMURPriceList>();
            // A list that failed to read or found no title is destroyed here together with the
            // prices it had read.
            if (ReadKeepingOn([&] { list->ReadDef(scanner, survey); }) && list->Title)
                Lists_->AddNew(std::move(list));
        },
        [&] { return ReadKey(scanner); });
}

void TMURPrices::WriteBody(std::string& out, int indent) const
{
    TMURRWObject::WriteBody(out, indent);
    for (int i = 0; i < Lists_->Count(); ++i)
        Lists_->Item(i)->WriteDef(out, indent);
}

// Makes no search for an existing list. FindPriceList returns the first match, so a second list
// for the same title would stay hidden behind it.
TMURPriceList* TMURPrices::AddPriceList(TMUZPressTitle* title)
{
    return Lists_->AddNew(std::make_unique<TMURPriceList>(title));
}

TMURPriceList* TMURPrices::FindPriceList(const TMUZPressTitle* title) const
{
    for (int i = 0; i < Lists_->Count(); ++i)
        if (Lists_->Item(i)->Title == title)
            return Lists_->Item(i);
    return nullptr;
}

// List order decides, not how closely the days fit. A default without days placed first wins for
// every day, even if a later default names Monday; the other way round, Monday gets its own price
// and the remaining days the general one.
TMURPrice* TMURPrices::FindDefaultPrice(const TMUZPressTitle* title, int day) const
{
    const TMURPriceList* list = FindPriceList(title);
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        TMURPrice* price = list->GetPrice(i);
        if (!price->Default)
            continue;
        const TQORDaySet days = TQORDaySet(price->Days & 0x7F);
        // The range test comes before the shift, which is undefined for a negative count. A day
        // outside 0 to 6 can therefore match only a price without days. For day 2 the bit is 4,
        // which 0x1F (Monday to Friday) contains.
        if (days == 0 || (day >= 0 && day < QORDayCount && (days & (1u << day))))
            return price;
    }
    return nullptr;
}

TMURPrices* GetSurveyPrices(TMUBSurvey* survey)
{
    // A null survey, a survey of another class and a survey without price lists all end in null,
    // which the element constructor accepts.
    auto* app = dynamic_cast<TMURSurvey*>(survey);
    return app ? dynamic_cast<TMURPrices*>(app->GlobalPrices()) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Price elements

TMURSubElemPrice::TMURSubElemPrice(const TMURPrices* lists, int day, TMUZPressTitle* title,
                                   const TMURPrice* price)
    : Day(static_cast<std::uint8_t>(std::clamp(day, 0, QORDayCount - 1))), Title(title)
{
    // A price passed in takes precedence over the lists. With neither a price nor a matching
    // default the amount is 0.
    if (!price && lists)
        price = lists->FindDefaultPrice(title, day);
    SetPrice(price ? price->GetPrice() : 0);
}

std::unique_ptr<TQORObject> TMURSubElemPrice::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURSubElemPrice));
    // Built without lists so that no default is looked up; the amount, which may have been
    // adjusted in the analysis, is then copied over directly.
    auto copy = std::make_unique<TMURSubElemPrice>(nullptr, Day, Title);
    copy->Price_ = Price_;
    return copy;
}

void TMURSubElemPrice::SetPrice(double price) { Price_ = price < 0 ? 0 : price; }

std::string TMURSubElemPrice::GetPriceText(const TFormatSettings& settings) const
{
    return Format("%1.2n", {Price_}, settings);
}

void TMURSubElemPrice::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "parPrice");
    WriteDefIdentifier(out, indent, "objectID", "", Title ? Title->GetID() : std::string());
    WriteDefValue(out, indent, "price", "", PriceDefText(Price_));
    // A title without weekdays has no day to write; ReadKey starts its element at day 0, so the
    // value is the same after reading.
    if (PressTitleWeekdays(Title) != 0)
        WriteDefIdentifier(out, indent, "day", "", std::string(QORDayKeywords[Day]));
    WriteDefEnd(out, indent);
}

// ---------------------------------------------------------------------------------------
// Price selections

std::unique_ptr<TMURSubPar> TMURSubParPrices::CreateEmpty() const
{
    return std::make_unique<TMURSubParPrices>(Survey(), Owner);
}

std::unique_ptr<TMURSubParPrices> TMURSubParPrices::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParPrices>(survey, owner);
    TQORRandGen& gen = GetDefaultRandGen();
    const TMURPressTitleList titles = CollectSurveyPressTitles(survey);
    std::bitset<256> letters;
    for (char c = 'a'; c <= 'z'; ++c)
        letters.set(static_cast<unsigned char>(c));
    for (TMUZPressTitle* title : titles) {
        if (gen.RandomReal() >= 0.5)
            continue;
        // A title without weekdays gets a single pass with day 0, the value its elements carry.
        const int lastDay = PressTitleWeekdays(title) != 0 ? QORDayCount - 1 : 0;
        for (int d = 0; d <= lastDay; ++d) {
            if (gen.RandomInt(2) != 1)
                continue;
            // A draw of 0.25 gives 26.
            const double value = gen.RandomReal() * 100 + 1;
            // Only the amount reaches the element; the name and days of this temporary price are
            // dropped with it. Making the name still draws from gen, so leaving it out would
            // change the random values that follow.
            const TMURPrice price(MakeRandomString(gen, 10, letters), 0, value);
            sub->Elems().AddNew(std::make_unique<TMURSubElemPrice>(nullptr, d, title, &price));
        }
    }
    return sub;
}

std::unique_ptr<TMURSubElem> TMURSubParPrices::CreateElem(const std::string& key)
{
    TMUZPressTitle* title = FindSurveyPressTitle(Survey(), key);
    if (!title)
        return nullptr;
    return std::make_unique<TMURSubElemPrice>(GetSurveyPrices(Survey()), 0, title);
}

bool TMURSubParPrices::ReadKey(TMUVScanner& scanner)
{
    // The inherited keys get the first try, and false is returned only while nothing has been
    // consumed, so the caller can still deal with the statement.
    if (TMURSubPar::ReadKey(scanner))
        return true;
    if (!DefOfWordStandsHere(scanner, "parPrice"))
        return false;
    // Starts without a title, at day 0 and price 0, and without lists: an element read without a
    // price stays at 0 and does not take the title's default.
    auto elem = std::make_unique<TMURSubElemPrice>(nullptr, 0, nullptr);
    const bool ok = ReadBlockKeepingOn(
        scanner,
        [&] {
            // The amount may also come as a nested "price" block, of which the name, days and
            // default flag are ignored. If the block and the plain key both occur, the later one
            // counts.
            if (!scanner.SkipDefStart("price")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            TMURPrice price;
            price.ReadDef(scanner);
            elem->SetPrice(price.GetPrice());
        },
        [&] {
            if (ReadTitleDayKey(scanner, Survey(), elem->Title, elem->Day))
                return true;
            double value = 0;
            if (scanner.ReadNumber("price", value)) {
                // A price is never negative, also when a file says so.
                elem->SetPrice(value);
                return true;
            }
            return false;
        });
    // An element whose title is missing or unknown is dropped, since it could neither be matched
    // nor shown.
    if (ok && elem->Title)
        Elems().AddNew(std::move(elem));
    // True even when the element was dropped, because the "def parPrice" has already been
    // consumed.
    return true;
}

std::unique_ptr<TMURResElemBasic> TMURSubParPrices::CreateGroupResElem()
{
    // The creator is a replaceable entry of the factory; while it is not set, there is no group
    // result element.
    if (!GetResElemFactory().PressPrices)
        return nullptr;
    return GetResElemFactory().PressPrices(Owner, this);
}

std::string TMURSubParPrices::GetDefaultName() const { return Tr("<PLK>Ceny<ENU>Prices"); }

TMURSubElemPrice* TMURSubParPrices::GetPriceElem(int index) const
{
    // An index outside the list gives null, as does an element of another class, so
    // GetItemCaptionEx can answer both with an empty caption.
    if (index < 0 || index >= Elems().Count())
        return nullptr;
    return dynamic_cast<TMURSubElemPrice*>(Elems().GetElem(index));
}

std::string TMURSubParPrices::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const TMURSubElemPrice* elem = GetPriceElem(index);
    if (!elem || !elem->Title)
        return {};
    const std::string price = elem->GetPriceText(GetLangManager().FormatSettings());
    if (PressTitleWeekdays(elem->Title) != 0)
        return Format("%s - %s [%s]", {elem->Title->GetFullName(), GetDayShortName(elem->Day), price});
    return Format("%s [%s]", {elem->Title->GetFullName(), price});
}

TMURSubElemPrice* TMURSubParPrices::FindPrice(const TMUZPressTitle* title, int day) const
{
    return FindTitleDayElem<TMURSubElemPrice>(Elems(), title, day, PriceTitle);
}

void TMURSubParPrices::SyncPrices(const std::vector<TMUZPressTitle*>& titles,
                                  const std::vector<TQORDaySet>& days)
{
    // Looked up once for the whole run and captured as a pointer. It may be null, and new elements
    // then start at price 0.
    const TMURPrices* lists = GetSurveyPrices(Survey());
    SyncTitleDayElems<TMURSubElemPrice>(Elems(), titles, days, ChosenOrOwnDays, PriceTitle,
                                        [lists](int day, TMUZPressTitle* title) {
                                            return std::make_unique<TMURSubElemPrice>(lists, day, title);
                                        });
}

// ---------------------------------------------------------------------------------------
// The prices parameter

QOR_PAR_OBJECT_IMPL(TMURParPrices, TMURParMulti)

bool TMURParPrices::IsAllowedIn(const TMURParList& list)
{
    return ListHoldsParOf(list, TMURParPressTitles::MetaClass());
}

std::string TMURParPrices::GetKindName() const { return Tr("<PLK>Ceny<ENU>Prices"); }

std::string TMURParPrices::GetItemDescription(int format, int index) const
{
    (void)format;
    (void)index;
    return {};
}

std::unique_ptr<TMURSubPar> TMURParPrices::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParPrices>(this, random);
}

void TMURParPrices::ParListChanged()
{
    // The base class handles the change first; afterwards SyncPrices is applied to the
    // sub-parameters with the titles of the list.
    TMURParMulti::ParListChanged();
    SyncSubParsWithListTitles(*this, &TMURSubParPrices::SyncPrices);
}
