/*
 * Opens a survey file and builds the survey from it. Open takes the stream through the file
 * header, then the definition text, then the parse, in the middle of which OpenDataFile reads the
 * record-set section. That reader has no parameters, so it depends on the state OpenFile has set
 * beforehand: Stream_, RecsetSectionOffset and Messages_. It follows two nested linked lists in
 * the file, record-set headers and the data blocks of each, checks them against the declared
 * counts, and then builds the data-based-on choices and the panel joins.
 */
#include "parameters/app_survey.h"

#include "datakit/storage/column_directory.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "parameters/pane_registry.h"
#include "parameters/par_list.h"
#include "parameters/user_def.h"
#include "parameters/wizards.h"

#include <algorithm>
#include <new>
#include <set>

// Each text holds a Polish and an English version filled from a single argument list, so the %s
// marks must keep the same order in both.
const char* const SMURSurvey_TooManyRecsets =
    "<PLK>Uszkodzony plik badania: sekcja zbiorów danych ma więcej zbiorów niż %s "
    "zadeklarowanych w definicji."
    "<ENU>Damaged survey file: the record-set section holds more record sets than the %s the "
    "definition declares.";
const char* const SMURSurvey_TooFewRecsets =
    "<PLK>Uszkodzony plik badania: sekcja zbiorów danych ma %s zbiorów, a definicja deklaruje "
    "%s."
    "<ENU>Damaged survey file: the record-set section holds %s record sets, but the definition "
    "declares %s.";
const char* const SMURSurvey_BlockCountMismatch =
    "<PLK>Uszkodzony plik badania: zbiór danych \"%s\" ma %s bloków danych, a jego nagłówek "
    "deklaruje %s."
    "<ENU>Damaged survey file: the record set \"%s\" has %s data blocks, but its header "
    "declares %s.";
const char* const SMURSurvey_RecordSumMismatch =
    "<PLK>Uszkodzony plik badania: bloki danych zbioru \"%s\" mają razem %s rekordów, a jego "
    "nagłówek deklaruje %s."
    "<ENU>Damaged survey file: the data blocks of the record set \"%s\" hold %s records "
    "together, but its header declares %s.";
const char* const SMURSurvey_ChainLoop =
    "<PLK>Uszkodzony plik badania: łańcuch nagłówków wraca do pozycji %s."
    "<ENU>Damaged survey file: the chain of headers returns to the position %s.";
const char* const SMURSurvey_NotAppRecset =
    "<PLK>Zbiór danych \"%s\" nie może czytać danych z pliku badania."
    "<ENU>The record set \"%s\" cannot read data from the survey file.";

namespace {

// Takes 64 bits so that 32-bit counts and file positions can both be passed as message arguments.
std::string Num(std::int64_t v)
{
    return IntToStr(v);
}

// Clears the survey's pointer to the caller's message list when the open ends, however.
class TMessagesScope {
public:
    // Binds to the survey's own member, so the survey must outlive the scope. The slot is reset to
    // null, not to its former value, so a nested scope would leave the outer one without a list.
    TMessagesScope(TQORMsgList*& slot, TQORMsgList* list) : Slot_(slot) { Slot_ = list; }
    ~TMessagesScope() { Slot_ = nullptr; }
    // A copy's destructor would clear the slot while the first scope still needs it.
    TMessagesScope(const TMessagesScope&) = delete;
    TMessagesScope& operator=(const TMessagesScope&) = delete;

private:
    TQORMsgList*& Slot_;
};

// Where a data block's column directory lies: the size the block's bytes have from its header
// up to the end of the later directory part (within the file), and the two parts read from
// the file, each from its signature on (empty when it lies outside that extent; the directory
// reader reports it). Nothing else of the block is read.
struct TDirectoryParts {
    std::int64_t Extent = 0;
    TDynByteArr Offsets;
    TDynByteArr Names;
};

// Leaves the stream wherever the last read ended, so a caller must seek before reading on.
TDirectoryParts ReadDirectoryParts(TQORStream& stream, const TMUZFileHeader& block)
{
    TDirectoryParts parts;
    // Widened before adding, because a damaged offset and size could overflow 32 bits. With offset
    // 100 and size 40 the part ends at 145.
    const std::int64_t offsetsEnd = std::int64_t(block.OffsetsOffset) + 5 + block.OffsetsSize;
    const std::int64_t namesEnd = std::int64_t(block.NamesOffset) + 5 + block.NamesSize;
    // The zeros keep the extent from going negative when the offsets are negative or the block
    // starts beyond the stream's end. If the parts end at 145 and 170 but only 160 bytes remain,
    // the extent is 160: the first part is read and the second stays empty.
    parts.Extent = std::min(std::max<std::int64_t>({offsetsEnd, namesEnd, 0}),
                            std::max<std::int64_t>(stream.GetSize() - block.StartPos, 0));
    const auto readPart = [&](std::int32_t offset, std::int32_t size, TDynByteArr& into) {
        const std::int64_t end = std::int64_t(offset) + 5 + size;
        // Must come before the resize: it limits the allocation to bytes the file really has,
        // whatever size a damaged header gives.
        if (offset < 0 || size < 0 || end > parts.Extent)
            return;
        into.resize(static_cast<std::size_t>(end - offset));
        stream.SetPosition(block.StartPos + offset);
        stream.ReadBuffer(into.data(), into.size());
    };
    readPart(block.OffsetsOffset, block.OffsetsSize, parts.Offsets);
    readPart(block.NamesOffset, block.NamesSize, parts.Names);
    return parts;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMURSurvey

TMURSurvey::TMURSurvey(std::string fileName, std::uint8_t context)
    : TMUBSurvey(std::move(fileName)),
      DataBasedOnList_(std::make_unique<TMURDataBasedOnList>()),
      Context_(context),
      ParList_(std::make_unique<TMURParList>(this, true)),
      PaneRegList_(std::make_unique<TMURParPaneRegList>()),
      UserDefFiles_(std::make_unique<TMURUserDefFileList>(this))
{
}

// Defined here because the header only forward-declares several of the owned classes, and their
// unique_ptr members need the complete types to delete them. The joins go first, while the
// record-set list they were built on still exists.
TMURSurvey::~TMURSurvey()
{
    PanelJoins().clear();
    CirculationData_.reset();
    GlobalPrices_.reset();
    // The record sets keep a pointer to the stream; they are freed by the kit's destructor
    // after this one, and read nothing there.
    for (int i = 0; i < RecsetList().Count(); ++i)
        if (TMURRecset* recset = GetRecset(i))
            recset->SetStream(nullptr);
    // Freed only after the loop has detached the record sets, so none is left with a dangling
    // pointer.
    Stream_.reset();
    DataBasedOnList_.reset();
    ParList_.reset();
    PaneRegList_.reset();
    UserDefFiles_.reset();
    WizList_.reset();
}

std::unique_ptr<TQORStream> TMURSurvey::OpenStream(const std::string& fileName)
{
    return std::make_unique<TQORFileStream>(fileName);
}

void TMURSurvey::Open(const std::string& fileName)
{
    // This list ends with the call, so a caller who needs the individual messages must use the
    // other overload.
    TQORMsgList messages(100, 100);
    Open(fileName, messages);
}

void TMURSurvey::Open(const std::string& fileName, TQORMsgList& messages)
{
    try {
        // Memory failures while a panel join is built arrive here already converted to a
        // record-set error that names the panel, and pass through unchanged.
        OpenFile(fileName, messages);
    } catch (const std::bad_alloc&) {
        throw EMURSurveyFileError(SMURSurvey_NotEnoughMemory);
    }
}

void TMURSurvey::OpenFile(const std::string& fileName, TQORMsgList& messages)
{
    TDateTime fileDate = 0.0;
    // The file's modification time is only the fallback; a date in the header replaces it below.
    if (GetFileDateTime(fileName, fileDate))
        DataProcessed = fileDate;
    Stream_ = OpenStream(fileName);

    // The lambda calls the virtual LoadPicture, so a derived survey receives the picture while the
    // header is being read.
    FileHeader_ = ReadSurveyFileHeader(*Stream_, [this](TQORStream& s, std::int32_t length) { LoadPicture(s, length); });
    ExtendedFeatures = FileHeader_.ExtendedFeatures();
    if (FileHeader_.HasDate)
        DataProcessed = FileHeader_.Date;
    // Copied only after both date sources have been tried; moved earlier, it would miss the
    // header's date.
    DataSignature = DataProcessed;
    // Must be set before the parse, since OpenDataFile starts its walk at this offset.
    RecsetSectionOffset = FileHeader_.RecsetOffset;

    std::string text = ReadSurveyDefinitionText(*Stream_, FileHeader_.DefinitionOffset);
    {
        // The scanner reports into the same list, so OpenDataFile sees the errors found so far.
        // The pointer is cleared even when the parse throws.
        TMessagesScope scope(Messages_, &messages);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::move(text), &messages);
        ReadDefinition(*scanner);
    }
    // Parse errors are collected rather than thrown, so the survey is refused only here, with the
    // full list already in the caller's hands.
    if (messages.CountOfKinds({&TQORMsgKind_Error}) > 0)
        throw EQORException(SMURSurvey_LoadError);
}

bool TMURSurvey::LoadPicture(TQORStream& stream, std::int32_t length)
{
    (void)stream;
    (void)length;
    return false;
}

std::unique_ptr<TMUZWaveList> TMURSurvey::CreateWaveList()
{
    return std::make_unique<TMURWaveList>(this);
}

std::unique_ptr<TMUZWeightList> TMURSurvey::CreateWeightList()
{
    return std::make_unique<TMUZWeightList>(this);
}

std::unique_ptr<TMUVParser> TMURSurvey::CreateParser(const std::string& fileName)
{
    auto parser = CreateSurveyParser<TMURSurveyParser>(fileName);
    parser->SetReportUnknownKeys(false);
    return parser;
}

TMURRecset* TMURSurvey::GetRecset(int index) const
{
    // An index out of range gives null like a record set of another class, so callers need only
    // one test.
    if (index < 0 || index >= RecsetList().Count())
        return nullptr;
    return dynamic_cast<TMURRecset*>(RecsetList().GetItem(index));
}

// Matches the headers in the file to the declared record sets by position. With three declared,
// the chain must give three headers and then a negative position; a fourth raises TooManyRecsets
// with 3, and an end after two raises TooFewRecsets with 2 and 3.
void TMURSurvey::OpenDataFile()
{
    if (!Stream_)
        return;
    // A header with errors refuses the survey anyway; its record sets may not match the
    // file, which must not be reported as damage.
    if (Messages_ && Messages_->CountOfKinds({&TQORMsgKind_Error}) > 0)
        return;
    const int declared = RecsetList().Count();
    std::set<std::int64_t> headersSeen;
    std::int64_t pos = RecsetSectionOffset;
    int index = 0;
    while (pos >= 0) {
        // Tested before the count, so a second header of two that points back to the first is
        // reported as a loop, not as too many record sets.
        if (!headersSeen.insert(pos).second)
            throw EMUBRecsetError(SMURSurvey_ChainLoop, {Num(pos)});
        if (index >= declared)
            throw EMUBRecsetError(SMURSurvey_TooManyRecsets, {Num(declared)});
        // pos is both input and output: the header position is passed by value, so writing the
        // next position does not disturb it.
        ReadRecsetChain(index, pos, pos);
        ++index;
    }
    if (index < declared)
        throw EMUBRecsetError(SMURSurvey_TooFewRecsets, {Num(index), Num(declared)});

    // Built last, because the joins read key columns and need the blocks of all record sets in
    // place.
    BuildDataBasedOnList();
    BuildPanelJoins();
}

void TMURSurvey::ReadRecsetChain(int index, std::int64_t headerPos, std::int64_t& nextPos)
{
    TQORStream& stream = *Stream_;
    stream.SetPosition(headerPos);
    const TMUBRecsetHeader header(stream);

    TMURRecset* recset = GetRecset(index);
    if (!recset)
        throw EMUBRecsetError(SMURSurvey_NotAppRecset, {RecsetList().GetItem(index)->ID});
    recset->SetStream(&stream);
    recset->SetRecCount(header.RecCount);
    recset->SetBlockCount(header.BlockCount);

    // A record set without blocks has no block chain to follow.
    std::set<std::int64_t> blocksSeen;
    // With no blocks the loop is skipped and the sum below is 0, so the header must then declare 0
    // records as well.
    std::int64_t blockPos = header.BlockCount > 0 ? header.FirstBlockPos() : -1;
    while (blockPos >= 0) {
        // The set is new for each record set, so only a return within the same block chain is
        // caught here.
        if (!blocksSeen.insert(blockPos).second)
            throw EMUBRecsetError(SMURSurvey_ChainLoop, {Num(blockPos)});
        stream.SetPosition(blockPos);
        const TMUZFileHeader block(stream, header.StartPos);

        const TDirectoryParts parts = ReadDirectoryParts(stream, block);
        TMUZColPosArr directory;
        ReadBlockColumnDirectory(parts.Extent, parts.Offsets, parts.Names,
                                 {block.ColCount, block.OffsetsOffset, block.OffsetsSize,
                                  block.NamesOffset, block.NamesSize},
                                 directory);
        recset->AddBlock(block.RecCount, directory, block.StartPos);
        // Taken from the block header already in memory, so the seeks made for the directory do
        // not matter.
        blockPos = block.NextBlockPos(header.StartPos);
    }

    // Compared after the chain has ended, which catches chains that are too short as well as too
    // long.
    if (recset->BlocksRead() != header.BlockCount)
        throw EMUBRecsetError(SMURSurvey_BlockCountMismatch,
                              {recset->ID, Num(recset->BlocksRead()), Num(header.BlockCount)});
    // Summed in 64 bits: two blocks of 1,500,000,000 records already exceed a 32-bit total.
    std::int64_t sum = 0;
    for (std::int32_t n : recset->BlockRecCounts())
        sum += n;
    if (sum != header.RecCount)
        throw EMUBRecsetError(SMURSurvey_RecordSumMismatch,
                              {recset->ID, Num(sum), Num(header.RecCount)});
    nextPos = header.NextHeader;
}

void TMURSurvey::BuildDataBasedOnList()
{
    // Cleared first so that a repeated build does not double the choices. Hidden record sets are
    // skipped, so positions here can differ from record-set indexes: if set 1 of 0 to 2 is hidden,
    // choice 1 stands for set 2.
    DataBasedOnList_->Clear();
    for (int i = 0; i < RecsetList().Count(); ++i) {
        TMUBRecset* recset = RecsetList().GetItem(i);
        if (!recset->Hidden)
            DataBasedOnList_->AddNew(std::make_unique<TMURDataBasedOn>(recset));
    }
}

void TMURSurvey::BuildPanelJoins()
{
    auto& joins = PanelJoins();
    joins.clear();
    // Slots follow record-set indexes, and slot 0, the respondents, stays null. Three record sets
    // give null, join 1, join 2.
    joins.resize(static_cast<std::size_t>(RecsetList().Count()));
    if (RecsetList().Count() < 2)
        return;
    // Each join holds a range per respondent beside the respondents' keys, and reads the
    // panel's keys with an index of them; the record counts were checked against the
    // columns, the memory is checked here.
    const TMUBRecset* respondents = RecsetList().GetItem(0);
    for (int i = 1; i < RecsetList().Count(); ++i) {
        const TMUBRecset* panel = RecsetList().GetItem(i);
        CheckMemoryForRecords(respondents->GetRecCount(), 2 * sizeof(TMUBCaseRange) + 2 * sizeof(double),
                              respondents->ID);
        // With 8-byte doubles this asks for 64 bytes per panel record, about 64 MB for a million.
        CheckMemoryForRecords(panel->GetRecCount(), 8 * sizeof(double), panel->ID);
        try {
            auto join = std::make_unique<TMURRespInPanels>(&RecsetList(), i);
            join->Build(Messages_);
            // Stored only once built, so a failed build leaves the slot null.
            joins[static_cast<std::size_t>(i)] = std::move(join);
        } catch (const std::bad_alloc&) {
            throw EMUBRecsetError(SMURRecset_NotEnoughMemory,
                                  {Num(std::int64_t(respondents->GetRecCount()) + panel->GetRecCount()),
                                   panel->ID});
        }
    }
    // The key columns the joins read are not what analyses ask for first; they are not kept.
    for (int i = 0; i < RecsetList().Count(); ++i)
        if (TMURRecset* recset = GetRecset(i))
            recset->ReleaseCachedColumn();
}

// ---------------------------------------------------------------------------------------
// Grammar and waves

std::unique_ptr<TMUVDefComplex> TMURSurveyParser::CreateRecsetDef()
{
    auto def = std::make_unique<TMURRecsetDef>(FileName);
    def->Init();
    return def;
}

std::unique_ptr<TQORObject> TMURWave::CreateCopy() const
{
    // The copy gets null where CreateWave passes its list. A field added to this class must also
    // be copied below.
    auto copy = std::make_unique<TMURWave>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    copy->DateStart = DateStart;
    copy->DateEnd = DateEnd;
    copy->Number = Number;
    return copy;
}

std::int32_t TMURWave::RecCount(const TMUBRecset* recset) const
{
    if (!recset)
        return 0;
    // Waves count from 1 and blocks from 0, so wave 3 takes its count from block 2.
    const TMUBCaseRange range = recset->GetBlockRange(Number - 1);
    return std::max(range.Count(), 0);
}

std::unique_ptr<TMUZWave> TMURWaveList::CreateWave()
{
    return std::make_unique<TMURWave>(Survey(), this);
}

void RegisterAppSurveyClasses()
{
    // Registration must precede opening a survey, since the parser creates record sets by class
    // name.
    RegisterSurveyClasses();
    GetClassRegistry().Register(&TMURRecset::MetaClass());
}
