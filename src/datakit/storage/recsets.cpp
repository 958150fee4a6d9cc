/*
 * Parses and writes the headers of record sets and data blocks, and provides the base record set,
 * its columns and the lists of both. A header is read field by field into a local object, checked
 * against the stream's size, and only then takes the place of the old one. The base record set has
 * no records of its own: its count and block queries return 0 and ReadColumn leaves the values
 * alone. A column resolves its text to a record set and a lower-case name once, in the
 * constructor; Load then pulls the values through the record set's ReadColumn, and Release drops
 * them. Column lists compare columns by record set and name, and load or release them together.
 */
#include "datakit/storage/recsets.h"

#include "datakit/undefined_values.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <algorithm>
#include <utility>

// The Polish and the English text of a message take the same arguments in the same order, so a
// placeholder added or moved in one must be changed in the other and at every throw.
const char* const SMUBRecset_NegativeField =
    "<PLK>Uszkodzony plik badania: %s na pozycji %s, pole \"%s\": ujemna wartość %s."
    "<ENU>Damaged survey file: %s at position %s, field \"%s\": negative value %s.";
const char* const SMUBRecset_OutsideFile =
    "<PLK>Uszkodzony plik badania: %s na pozycji %s, pole \"%s\": pozycja %s leży poza "
    "plikiem o długości %s bajtów."
    "<ENU>Damaged survey file: %s at position %s, field \"%s\": position %s lies outside the "
    "file of %s bytes.";
const char* const SMUBRecset_PastEnd =
    "<PLK>Uszkodzony plik badania: %s na pozycji %s, pole \"%s\": %s bajtów od pozycji %s "
    "wychodzi poza koniec pliku o długości %s bajtów."
    "<ENU>Damaged survey file: %s at position %s, field \"%s\": the %s bytes from the position "
    "%s run past the end of the file of %s bytes.";
const char* const SMUBRecset_TooManyBlocks =
    "<PLK>Uszkodzony plik badania: %s na pozycji %s deklaruje %s bloków danych, więcej niż "
    "zmieści plik o długości %s bajtów."
    "<ENU>Damaged survey file: %s at position %s declares %s data blocks, more than a file of "
    "%s bytes can hold.";
// Raised by the panel join's block check, not by the header readers here.
const char* const SMUBRecset_BadBlockRange =
    "<PLK>Zbiór danych \"%s\": blok %s obejmuje rekordy od %s do %s, a zbiór ma %s rekordów."
    "<ENU>Record set \"%s\": block %s covers the records %s to %s, but the record set has %s "
    "records.";
// Shared by FillFromRecset below and by the key reading of the panel join; both pass ID, column,
// values found, records expected.
const char* const SMUBRecset_BadColumnSize =
    "<PLK>Zbiór danych \"%s\": kolumna \"%s\" ma %s wartości, a zbiór ma %s rekordów."
    "<ENU>Record set \"%s\": the column \"%s\" has %s values, but the record set has %s "
    "records.";

namespace {

const char* const SRecsetHeaderKind = "<PLK>nagłówek zbioru danych<ENU>record-set header";
const char* const SBlockHeaderKind = "<PLK>nagłówek bloku danych<ENU>data-block header";

std::string Num(std::int64_t v)
{
    return IntToStr(v);
}

// The kind texts are bilingual on their own; the message shows them in the current language.
std::string KindText(const char* kind)
{
    return Tr(kind);
}

// Zero passes: an empty record set or a block without columns is valid.
void CheckNotNegative(const char* kind, std::int64_t start, const char* field, std::int64_t value)
{
    if (value < 0)
        throw EMUBRecsetError(SMUBRecset_NegativeField,
                              {KindText(kind), Num(start), field, Num(value)});
}

// A position that must leave room for at least `need` bytes before the end of the stream.
// A position outside the stream is the fault of its own field; one inside whose bytes run
// past the end, of the field that gives their length (sizeField, when there is one).
void CheckInside(const char* kind, std::int64_t start, const char* field, std::int64_t target,
                 std::int64_t need, std::int64_t size, const char* sizeField = nullptr)
{
    // This test comes first because the next one relies on it: with target inside 0..size - 1,
    // size - target is at least 1 and cannot overflow, while target + need could.
    if (target < 0 || target >= size)
        throw EMUBRecsetError(SMUBRecset_OutsideFile,
                              {KindText(kind), Num(start), field, Num(target), Num(size)});
    // A range that ends exactly at the end of the stream is accepted: with size 120 and target
    // 100, a need of 20 passes and 21 raises.
    if (need > size - target)
        throw EMUBRecsetError(SMUBRecset_PastEnd,
                              {KindText(kind), Num(start), sizeField ? sizeField : field, Num(need),
                               Num(target), Num(size)});
}

void CheckSignature(TQORStream& stream, const TGUID& guid)
{
    // The same version is passed twice, and both WriteToStream methods write it, so one constant
    // governs record-set headers and block headers alike.
    ReadCheckGUIDSignature(stream, guid, MUBRecsetHeaderVersion, MUBRecsetHeaderVersion);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUBRecsetHeader

void TMUBRecsetHeader::CreateFromStream(TQORStream& stream)
{
    // Everything goes into a local header first, so an exception from a read or a check leaves
    // this object as it was. The reads must keep the field order of WriteToStream.
    TMUBRecsetHeader h;
    h.StartPos = stream.GetPosition();
    CheckSignature(stream, MUBRecsetHeaderGUID);
    h.Name = ReadMaskedString(stream);
    h.RecCount = stream.ReadInt32();
    h.NextHeader = stream.ReadInt32();
    h.FirstBlock = stream.ReadInt32();
    h.BlockCount = stream.ReadInt32();

    const std::int64_t size = stream.GetSize();
    const char* kind = SRecsetHeaderKind;
    CheckNotNegative(kind, h.StartPos, "record count", h.RecCount);
    CheckNotNegative(kind, h.StartPos, "block count", h.BlockCount);
    // -1 ends the chain of headers. Other values are taken as positions from the start of the
    // stream, with room for at least a minimal header; -2, for example, is refused as outside the
    // file.
    if (h.NextHeader != -1)
        CheckInside(kind, h.StartPos, "next header", h.NextHeader, MinSize, size);
    // Without blocks the first-block field is not looked at, so it may hold any value.
    if (h.BlockCount > 0) {
        CheckInside(kind, h.StartPos, "first block", h.FirstBlockPos(), TMUZFileHeader::MinSize,
                    size);
        // Each block needs at least a minimal header, so a larger count cannot be true. Refusing
        // it here keeps a damaged count from driving later loops or allocations.
        if (h.BlockCount > size / TMUZFileHeader::MinSize)
            throw EMUBRecsetError(SMUBRecset_TooManyBlocks, {KindText(kind), Num(h.StartPos),
                                                              Num(h.BlockCount), Num(size)});
    }
    *this = std::move(h);
}

// Writes the fields as they are, without the checks of CreateFromStream; StartPos is not stored,
// since reading takes it from the stream position.
void TMUBRecsetHeader::WriteToStream(TQORStream& stream) const
{
    WriteGUIDSignature(stream, {MUBRecsetHeaderGUID, MUBRecsetHeaderVersion});
    WriteMaskedString(stream, Name);
    stream.WriteInt32(RecCount);
    stream.WriteInt32(NextHeader);
    stream.WriteInt32(FirstBlock);
    stream.WriteInt32(BlockCount);
}

// ---------------------------------------------------------------------------------------
// TMUZFileHeader

void TMUZFileHeader::CreateFromStream(TQORStream& stream, std::int64_t recsetStart)
{
    // Same scheme as the record-set header: a failure leaves this object unchanged, and the order
    // of the reads must match WriteToStream.
    TMUZFileHeader h;
    h.StartPos = stream.GetPosition();
    CheckSignature(stream, MUZFileHeaderGUID);
    h.Name = ReadMaskedString(stream);
    h.RecCount = stream.ReadInt32();
    h.NextBlock = stream.ReadInt32();
    h.ColCount = stream.ReadInt32();
    h.OffsetsOffset = stream.ReadInt32();
    h.OffsetsSize = stream.ReadInt32();
    h.NamesOffset = stream.ReadInt32();
    h.NamesSize = stream.ReadInt32();

    const std::int64_t size = stream.GetSize();
    const char* kind = SBlockHeaderKind;
    CheckNotNegative(kind, h.StartPos, "record count", h.RecCount);
    CheckNotNegative(kind, h.StartPos, "column count", h.ColCount);
    CheckNotNegative(kind, h.StartPos, "offsets size", h.OffsetsSize);
    // The sizes must be known to be non-negative before the range checks below, where a negative
    // one would make the needed length too small and let it pass.
    CheckNotNegative(kind, h.StartPos, "names size", h.NamesSize);
    // Each directory block is a 5-byte signature followed by its zlib stream.
    CheckInside(kind, h.StartPos, "offsets offset", h.StartPos + h.OffsetsOffset,
                5 + std::int64_t(h.OffsetsSize), size, "offsets size");
    // The size is widened before the 5 is added: 2147483647 becomes 2147483652 instead of
    // overflowing 32 bits. Both directory offsets count from the start of this block header.
    CheckInside(kind, h.StartPos, "names offset", h.StartPos + h.NamesOffset,
                5 + std::int64_t(h.NamesSize), size, "names size");
    // -1 marks the last block. The position of the next one depends on where the record set
    // starts, so a caller that passes a negative recsetStart gets only the sign check.
    if (h.NextBlock != -1) {
        CheckNotNegative(kind, h.StartPos, "next block", h.NextBlock);
        if (recsetStart >= 0)
            CheckInside(kind, h.StartPos, "next block", h.NextBlockPos(recsetStart), MinSize, size);
    }
    *this = std::move(h);
}

void TMUZFileHeader::WriteToStream(TQORStream& stream) const
{
    WriteGUIDSignature(stream, {MUZFileHeaderGUID, MUBRecsetHeaderVersion});
    WriteMaskedString(stream, Name);
    stream.WriteInt32(RecCount);
    stream.WriteInt32(NextBlock);
    stream.WriteInt32(ColCount);
    stream.WriteInt32(OffsetsOffset);
    stream.WriteInt32(OffsetsSize);
    stream.WriteInt32(NamesOffset);
    stream.WriteInt32(NamesSize);
}

// ---------------------------------------------------------------------------------------
// TMUBRecset

TMUBRecset::TMUBRecset(TMUBSurveyBase* survey) : TMUZSimpleDataObject(survey, nullptr)
{
    SetOwner(survey);
}

TMUBRecset::~TMUBRecset() = default;

const TQORClass& TMUBRecset::MetaClass()
{
    // Built on the first call and kept. The factory accepts any owner; one that is not a survey
    // becomes a null survey through the dynamic_cast.
    static const TQORClass cls("TMUBRecset", nullptr, [](TQORPersistent* owner) {
        return std::unique_ptr<TQORPersistent>(
            std::make_unique<TMUBRecset>(dynamic_cast<TMUBSurveyBase*>(owner)));
    });
    return cls;
}

std::unique_ptr<TQORObject> TMUBRecset::CreateCopy() const
{
    auto copy = std::make_unique<TMUBRecset>(Survey());
    // The constructor made the survey the owner; the copy is detached because the caller holds it
    // through the returned pointer.
    copy->SetOwner(nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUBRecset::CopyContentFrom(const TMUBRecset& source)
{
    TMUZSimpleDataObject::CopyContentFrom(source);
    Hidden = source.Hidden;
    Join = source.Join;
    // The statistics are taken over as the same objects, not copied one by one. The source must be
    // a different record set, as the list is emptied before the source's list is walked.
    Stats_.Clear();
    for (TQORObject* stat : static_cast<const TQORObjectList&>(source.Stats_))
        Stats_.AddRef(stat);
}

std::optional<TDynStringArr> TMUBRecset::GetColumnsMatching(const std::string& mask) const
{
    (void)mask;
    // No value, as opposed to an empty list, which would say that no column matches.
    return std::nullopt;
}

void TMUBRecset::ReadColumn(const std::string& name, TDynDoubleArr& values)
{
    (void)name;
    (void)values;
}

std::shared_ptr<const TDynDoubleArr> TMUBRecset::ReadColumnShared(const std::string& name)
{
    // Filled with the missing value beforehand, so whatever ReadColumn does not write stays
    // missing; a negative record count is treated as 0. The size after the read is not checked
    // here, so callers that index by record check it themselves, as the panel join does.
    auto values = std::make_shared<TDynDoubleArr>(
        static_cast<std::size_t>(std::max(GetRecCount(), 0)), MUZMissingValue);
    ReadColumn(name, *values);
    return values;
}

std::vector<std::shared_ptr<const TDynDoubleArr>> TMUBRecset::ReadColumnsShared(
    const std::vector<std::string>& names)
{
    std::vector<std::shared_ptr<const TDynDoubleArr>> columns;
    columns.reserve(names.size());
    // Result i belongs to names[i]; a name given twice is read twice.
    for (const std::string& name : names)
        columns.push_back(ReadColumnShared(name));
    return columns;
}

std::vector<TMUBColumnIndexes> TMUBRecset::ReadColumnsIndexes(const std::vector<std::string>& names)
{
    // One default entry per name, so callers can still index the result by the position of the
    // name.
    return std::vector<TMUBColumnIndexes>(names.size());
}

std::int32_t TMUBRecset::GetRecCount() const
{
    return 0;
}

std::int32_t TMUBRecset::GetBlockCount() const
{
    // With 0 blocks, the panel join's walk over the blocks common to both sides ends before it
    // asks for a block range.
    return 0;
}

TMUBCaseRange TMUBRecset::GetBlockRange(std::int32_t block) const
{
    (void)block;
    return {};
}

const TQORPropTable& TMUBRecset::PublishedProps() const
{
    // One table serves all instances; the quoted names are the published ones, and Stats_ is not
    // among them.
    static const TQORPropTable table("TMUBRecset", nullptr,
                                     {
                                         TextProp("ID", &TMUBRecset::ID),
                                         TextProp("Info", &TMUBRecset::Info),
                                         TextProp("Nick", &TMUBRecset::Nick),
                                         TextProp("Name", &TMUBRecset::Name),
                                         OrdinalProp("Hidden", &TMUBRecset::Hidden),
                                         TextProp("Join", &TMUBRecset::Join),
                                     });
    return table;
}

// ---------------------------------------------------------------------------------------
// TMUBRecsetList

std::unique_ptr<TQORObject> TMUBRecsetList::CreateCopy() const
{
    auto copy = std::make_unique<TMUBRecsetList>(Survey_);
    copy->CopyItemsFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------------------
// TMUBRecsetCol

TMUBRecsetCol::TMUBRecsetCol(const TMUBRecsetList* recsets, const std::string& columnText,
                             TMUBRecset* defaultRecset)
{
    std::string name = columnText;
    TMUBRecset* recset = defaultRecset;
    // Without a list or a dot, the whole text is the column name and the default record set
    // stands. The same holds when no ID below matches.
    if (recsets && columnText.find('.') != std::string::npos) {
        const std::string lowerText = AnsiLowerCase(columnText);
        // The text is matched from its end, ignoring case: "Q1.Main" with a record set "MAIN" ends
        // in ".main", so 7 - 5 = 2 characters remain and the name is "q1". The first match in list
        // order wins: for "q1.a.b", an ID "b" listed before "a.b" gives the name "q1.a".
        for (int i = 0; i < recsets->Count(); ++i) {
            TMUBRecset* candidate = recsets->GetItem(i);
            const std::string suffix = "." + AnsiLowerCase(candidate->ID);
            // The length is compared first because the unsigned subtraction would wrap for a text
            // shorter than the suffix.
            if (lowerText.size() >= suffix.size() &&
                lowerText.compare(lowerText.size() - suffix.size(), suffix.size(), suffix) == 0) {
                name = lowerText.substr(0, lowerText.size() - suffix.size());
                recset = candidate;
                break;
            }
        }
    }
    // SameColumn compares names byte by byte and relies on this lower-casing.
    Name_ = AnsiLowerCase(name);
    Recset_ = recset;
    Survey_ = recsets ? recsets->Survey() : (recset ? recset->Survey() : nullptr);
}

TMUBRecsetCol::~TMUBRecsetCol() = default;

std::unique_ptr<TQORObject> TMUBRecsetCol::CreateCopy() const
{
    std::unique_ptr<TMUBRecsetCol> copy(new TMUBRecsetCol());
    // The copy refers to the same record set but gets no values; it has to be loaded on its own.
    copy->Name_ = Name_;
    copy->Recset_ = Recset_;
    copy->Survey_ = Survey_;
    return copy;
}

namespace {

// Lets the record set fill the vector with one value per record; a record set that changes
// the vector's size is refused rather than leaving a column of the wrong length.
void FillFromRecset(TMUBRecset& recset, const std::string& name, TDynDoubleArr& values)
{
    const std::int32_t count = recset.GetRecCount();
    values.resize(static_cast<std::size_t>(count));
    recset.ReadColumn(name, values);
    if (values.size() != static_cast<std::size_t>(count)) {
        // The wrong size is kept for the message, then the vector is put back to the expected
        // length before the throw. If a record set of 100 records leaves 90 values, the message
        // says 90 and 100, and the caller's vector holds 100 again.
        const std::size_t got = values.size();
        values.resize(static_cast<std::size_t>(count));
        throw EMUBRecsetError(SMUBRecset_BadColumnSize,
                              {recset.ID, name, Num(static_cast<std::int64_t>(got)), Num(count)});
    }
}

} // namespace

void TMUBRecsetCol::Load()
{
    // A column without a record set has nothing to read, so loading it ends with no values.
    if (!Recset_) {
        Release();
        return;
    }
    // Returns before a buffer is allocated, and keeps a negative count from reaching the size cast
    // in FillFromRecset.
    if (Recset_->GetRecCount() <= 0)
        return;
    // A repeated Load reads the column again into the buffer it already has.
    if (!Values_)
        Values_ = std::make_unique<TDynDoubleArr>();
    FillFromRecset(*Recset_, Name_, *Values_);
}

void TMUBRecsetCol::ReadInto(TDynDoubleArr& buffer) const
{
    // Fills only the caller's buffer and leaves the column's own values alone; without a record
    // set the buffer stays unchanged.
    if (Recset_)
        FillFromRecset(*Recset_, Name_, buffer);
}

void TMUBRecsetCol::Release()
{
    Values_.reset();
}

bool TMUBRecsetCol::SameColumn(const TMUBRecsetCol& other) const
{
    // The record set is compared by pointer, not by ID, so equal names in two record sets are
    // different columns.
    return Recset_ == other.Recset_ && Name_ == other.Name_;
}

// ---------------------------------------------------------------------------------------
// TMUBRecsetColList

std::unique_ptr<TQORObject> TMUBRecsetColList::CreateCopy() const
{
    auto copy = std::make_unique<TMUBRecsetColList>(Survey_);
    copy->CopyItemsFrom(*this);
    return copy;
}

void TMUBRecsetColList::AddUnique(const TMUBRecsetCol& col)
{
    // The list gets its own copy, so the caller keeps col, and values loaded in col do not come
    // along. The search is linear in the list's length.
    if (IndexOf(col) < 0)
        AddNew(CopyObject(col));
}

int TMUBRecsetColList::IndexOf(const TMUBRecsetCol& col) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->SameColumn(col))
            return i;
    return -1;
}

bool TMUBRecsetColList::SameColumns(const TMUBRecsetColList* other) const
{
    // A null list never equals this one, not even when this one is empty. The equal counts also
    // keep the index below valid for both lists.
    if (!other || other->Count() != Count())
        return false;
    // Order matters: q1, q2 and q2, q1 are different lists.
    for (int i = 0; i < Count(); ++i)
        if (!GetItem(i)->SameColumn(*other->GetItem(i)))
            return false;
    return true;
}

void TMUBRecsetColList::LoadAll()
{
    // An exception from one column stops the loop: the columns before it stay loaded and those
    // after it are not touched.
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->Load();
}

void TMUBRecsetColList::ReleaseAll()
{
    // Only the values go; the columns stay listed, so LoadAll can fill them again.
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->Release();
}
