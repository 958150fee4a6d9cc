/*
 * Builds whole-column arrays out of data scattered over a survey file's blocks. AddBlock checks a
 * block's claimed records against its column heads and fixes the range they cover; later reads use
 * the ranges to place what they decode. Doubles may be answered from one cached array shared by
 * reference count, while bytes, indexes and runs bypass it. Whole-column reads meet in
 * DecodeColumnsInto, whose workers fetch bytes through ReadBlockData and pass them to a decoder.
 * The stream, record count and block count must be set before a block with records is added. The
 * choices at the end wrap record sets for display.
 */
#include "parameters/analysis_recsets.h"

#include "datakit/storage/column_decoder.h"
#include "framework/delphi.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/parallel_blocks.h"
#include "framework/strutils.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <sys/resource.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

// Each message holds its Polish and English text behind language tags. Both texts take their %s
// arguments in the same order, so the one argument list given to EMUBRecsetError fits either; a
// changed order has to be made in both languages and at the throw.
const char* const SMURRecset_TooManyBlocks =
    "<PLK>Uszkodzony plik badania: zbiór danych \"%s\" ma więcej bloków danych niż %s "
    "zadeklarowanych."
    "<ENU>Damaged survey file: the record set \"%s\" has more data blocks than the %s "
    "declared.";
const char* const SMURRecset_BlocksExceedRecords =
    "<PLK>Uszkodzony plik badania: bloki danych zbioru \"%s\" mają więcej rekordów niż %s "
    "zadeklarowanych."
    "<ENU>Damaged survey file: the data blocks of the record set \"%s\" hold more records than "
    "the %s declared.";

const char* const SMURRecset_RecordsExceedColumn =
    "<PLK>Uszkodzony plik badania: blok %s zbioru \"%s\" deklaruje %s rekordów, a jego kolumna "
    "\"%s\" może mieć najwyżej %s wartości."
    "<ENU>Damaged survey file: block %s of the record set \"%s\" declares %s records, but its "
    "column \"%s\" can hold at most %s values.";
const char* const SMURRecset_NoColumnForRecords =
    "<PLK>Uszkodzony plik badania: blok %s zbioru \"%s\" deklaruje %s rekordów, ale nie ma "
    "kolumny, która mogłaby je zawierać."
    "<ENU>Damaged survey file: block %s of the record set \"%s\" declares %s records, but has "
    "no column that could hold them.";
const char* const SMURRecset_NotEnoughMemory =
    "<PLK>Za mało pamięci, aby wczytać %s rekordów zbioru danych \"%s\"."
    "<ENU>Not enough memory to read %s records of the record set \"%s\".";

namespace {

// The column decodes of every record set; columns may be read on the passes' threads.
std::atomic<std::int64_t> ColumnDecodes{0};

std::string Num(std::int64_t v)
{
    return IntToStr(v);
}

// Bytes of memory the process can still have: MemAvailable and SwapFree of /proc/meminfo,
// and no more than the address-space limit allows beside what the process maps already.
// -1 when nothing is known.
std::int64_t AvailableMemory()
{
    std::int64_t available = -1;
    // Read whole and searched, not scanned line by line: every column read asks, and the
    // scanning cost more than the read.
    if (std::string text; ReadWholeFile("/proc/meminfo", text) == 0) {
        // The kB figure of the line that starts with the key, -1 when there is none.
        const auto field = [&](const char* key) -> std::int64_t {
            const std::size_t length = std::strlen(key);
            for (std::size_t at = text.find(key); at != std::string::npos;
                 at = text.find(key, at + length)) {
                // The key may also occur inside a longer name, so a match counts only at the start
                // of the text or right after a line break; otherwise the search goes on behind it.
                if (at != 0 && text[at - 1] != '\n')
                    continue;
                const char* first = text.c_str() + at + length;
                char* end = nullptr;
                // strtoll skips the blanks before the figure and stops at the unit: "MemAvailable:
                // 2048 kB" gives 2048, returned as 2097152 bytes. When no digits follow the key,
                // end stays at first and the answer is -1.
                const long long kb = std::strtoll(first, &end, 10);
                return end != first && kb >= 0 ? kb * 1024 : -1;
            }
            return -1;
        };
        const std::int64_t memAvailable = field("MemAvailable:");
        // A missing swap figure counts as no swap, while a missing MemAvailable leaves the whole
        // amount unknown, since swap alone says nothing about the free memory.
        const std::int64_t swapFree = std::max<std::int64_t>(field("SwapFree:"), 0);
        if (memAvailable >= 0)
            available = memAvailable + swapFree;
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::int64_t mapped = 0;
        // The first number of statm is the mapped size in pages: 10000 pages of 4096 bytes are
        // 40960000 bytes. If it cannot be read, mapped stays 0 and the full limit counts as room.
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            long long pages = 0;
            if (std::fscanf(f, "%lld", &pages) == 1)
                mapped = pages * ::sysconf(_SC_PAGESIZE);
            std::fclose(f);
        }
        const std::int64_t room =
            std::max<std::int64_t>(static_cast<std::int64_t>(limit.rlim_cur) - mapped, 0);
        // The tighter of the two bounds wins. When the memory figures are unknown, the
        // address-space room stands alone, because the minimum with -1 would hide it.
        available = available < 0 ? room : std::min(available, room);
    }
    return available;
}

// Records that the code stream of a mode-2 block can give at most per byte: every unit a run
// at its longest (the unit's record and the most records it adds), zlib at its largest ratio.
std::int64_t MostRecordsPerCodeByte(int compression)
{
    switch (compression) {
    case cdcfRLE_1_2: return 4 * 2;     // four 2-bit units, each up to 1 + 1 records
    case cdcfRLE_1_4: return 2 * 8;     // two 4-bit units, each up to 1 + 7
    case cdcfRLE_1_8: return 128;       // one unit, up to 1 + 127
    // The longest run is 32768 records from two bytes, hence 16384 for each byte.
    case cdcfRLE_1_16: return 16384;    // two bytes, up to 1 + 127 * 256 + 255
    case cdcfRLE_3_4: return 2 * 4;     // two 4-bit units, each up to 1 + 3
    case cdcfRLE_3_8: return 64;        // one unit, up to 1 + 63
    // The index forms have no runs to stretch: a byte gives a fixed 8, 4, 2 or 1 records.
    case cdcfIDX_1: return 8;
    case cdcfIDX_2: return 4;
    case cdcfIDX_4: return 2;
    case cdcfIDX_8: return 1;
    case cdcfZLib: return 1032;         // deflate's largest ratio
    // An unknown compression has no bound; ColumnBlockCapacity passes the -1 on, so that the
    // column does not limit the block's record count.
    default: return -1;
    }
}

// The longest head a column block can have: version, mode, layout, two variable-length
// numbers of up to 7 bytes and the compression byte.
constexpr std::size_t MaxColumnHeadSize = 3 + 7 + 1 + 7;

} // namespace

// ---------------------------------------------------------------------------------------
// TMURRecset

TMURRecset::TMURRecset(TMUBSurveyBase* survey)
    : TMUBRecset(survey), ColList_(std::make_unique<TMURColList>())
{
}

TMURRecset::~TMURRecset() = default;

const TQORClass& TMURRecset::MetaClass()
{
    // Built on the first call and shared from then on. The factory casts the owner dynamically, so
    // an owner that is not a survey gives a record set with a null survey instead of a wrongly
    // typed pointer.
    static const TQORClass cls("TMURRecset", &TMUBRecset::MetaClass(), [](TQORPersistent* owner) {
        return std::unique_ptr<TQORPersistent>(
            std::make_unique<TMURRecset>(dynamic_cast<TMUBSurveyBase*>(owner)));
    });
    return cls;
}

std::optional<TDynStringArr> TMURRecset::GetColumnsMatching(const std::string& mask) const
{
    TDynStringArr names;
    for (int i = 0; i < ColList_->Count(); ++i) {
        const std::string& name = ColList_->GetItem(i)->Name();
        if (MatchWildcard(name, mask, true, false))
            names.push_back(name);
    }
    // The column list is sorted and holds every name once; sorting again keeps the promise
    // whatever order the list was filled in.
    std::sort(names.begin(), names.end());
    // unique drops only equal neighbours, so it depends on the sort before it. When no name
    // matches, the result is an empty list, not an empty optional.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The column belongs to the current column list. SetBlockCount starts a new list, so a pointer
// obtained before that call must be looked up again.
TMURCol* TMURRecset::FindColumn(const std::string& name) const
{
    return static_cast<TMURCol*>(ColList_->FindCol(name));
}

void TMURRecset::ReadColumn(const std::string& name, TDynDoubleArr& values)
{
    ReadColumnValues(FindColumn(name), values);
}

std::int32_t TMURRecset::GetBlockCount() const
{
    return static_cast<std::int32_t>(BlockRanges_.size());
}

TMUBCaseRange TMURRecset::GetBlockRange(std::int32_t block) const
{
    // The default range is the empty one, the same that SetBlockCount gives to blocks not yet
    // appended. ReadColumnBlockRuns relies on this to treat an outside index like an empty block.
    if (block < 0 || block >= GetBlockCount())
        return {};
    return BlockRanges_[static_cast<std::size_t>(block)];
}

std::int32_t TMURRecset::GetMaxBlockSize() const
{
    std::int32_t largest = 0;
    for (std::int32_t n : BlockRecCounts_)
        largest = std::max(largest, n);
    return largest;
}

void TMURRecset::SetBlockCount(std::int32_t count)
{
    // A negative count is taken as 0, before the conversion to an unsigned size could turn it into
    // a huge number.
    count = std::max(count, 0);
    BlockRecCounts_.assign(static_cast<std::size_t>(count), 0);
    BlockRanges_.assign(static_cast<std::size_t>(count), TMUBCaseRange{});
    ColList_ = std::make_unique<TMURColList>();
    BlocksRead_ = 0;
    // The old columns go with their list, and a new column may be given the address of an old one;
    // a kept pointer could then let the cache answer for the wrong column. The buffer in Cache_
    // stays for reuse.
    CachedCol_ = nullptr;
}

// All checks come before the first change to the ranges and counts, so a refused block leaves the
// blocks appended so far as they were.
void TMURRecset::AddBlock(std::int32_t recCount, const TMUZColPosArr& directory,
                          std::int64_t blockStart)
{
    if (BlocksRead_ >= GetBlockCount())
        throw EMUBRecsetError(SMURRecset_TooManyBlocks, {ID, Num(GetBlockCount())});
    // The start follows from the end of the block before: with 4 and 3 records the ranges are 0..3
    // and 4..6, and the next block starts at 7. An empty block there gets 7..6, whose end plus one
    // is again 7, so the chain has no gap.
    const std::int32_t first = BlocksRead_ == 0 ? 0 : BlockRanges_[BlocksRead_ - 1].Last + 1;
    // The sum is made in 64 bits, since two large 32-bit counts could overflow and slip below the
    // record count. With 10 records declared and a start of 7, a block of 4 gives 11 and is
    // refused.
    if (recCount < 0 || static_cast<std::int64_t>(first) + recCount > RecCount_)
        throw EMUBRecsetError(SMURRecset_BlocksExceedRecords, {ID, Num(RecCount_)});
    CheckBlockRecords(recCount, directory, blockStart);
    const std::size_t k = static_cast<std::size_t>(BlocksRead_);
    BlockRecCounts_[k] = recCount;
    BlockRanges_[k] = {first, first + recCount - 1};
    // The column list takes the zero-based number of this block, so the count goes up only after
    // the merge.
    ColList_->MergeBlockColumns(BlocksRead_, GetBlockCount(), directory, blockStart);
    ++BlocksRead_;
}

// Compares the block's claim with the head of each of its columns, before the count is used for a
// range. It sets the stream's position to reach the heads and does not put it back, so a caller
// that reads on from the stream has to position it again.
void TMURRecset::CheckBlockRecords(std::int32_t recCount, const TMUZColPosArr& directory,
                                   std::int64_t blockStart) const
{
    if (recCount <= 0)
        return;
    const std::string block = Num(BlocksRead_ + 1);
    bool bounded = false;
    // Without a stream no head can be read and nothing bounds the records: a block with records is
    // then refused as having no column for them. The stream must therefore be set before such a
    // block is added.
    if (Stream_) {
        for (const TMUZColPos& entry : directory) {
            const std::int64_t start = blockStart + entry.Offset;
            const std::int64_t available = Stream_->GetSize() - start;
            if (entry.Offset < 0 || available <= 0)
                continue; // the column's read reports it
            Stream_->SetPosition(start);
            const TDynByteArr head = Stream_->ReadBytes(
                static_cast<std::size_t>(std::min<std::int64_t>(available, MaxColumnHeadSize)));
            // The head read here is at most 18 bytes, enough for the capacity, so checking a block
            // costs a short read per column, however large the column is.
            const std::int64_t capacity = ColumnBlockCapacity(head, available);
            if (capacity < 0)
                continue;
            // One column with a known capacity is enough to accept the block, provided that no
            // other known capacity is smaller than the claim. A capacity of 0 is a bound too, and
            // refuses any positive count; -1 is none.
            bounded = true;
            if (recCount > capacity)
                throw EMUBRecsetError(SMURRecset_RecordsExceedColumn,
                                      {block, ID, Num(recCount), entry.Name, Num(capacity)});
        }
    }
    if (!bounded)
        throw EMUBRecsetError(SMURRecset_NoColumnForRecords, {block, ID, Num(recCount)});
}

std::int64_t ColumnBlockCapacity(std::span<const std::uint8_t> head, std::int64_t available)
{
    try {
        if (head.size() < 3 || head[0] != MUZColBlockVersion)
            return -1;
        const int mode = head[1];
        const int layout = head[2];
        if (layout >= MUZColLayoutCount)
            return -1;
        std::size_t pos = 3;
        const std::int64_t count = ReadColVarNumber(head, pos);
        if (count < 0)
            return -1;
        if (mode == cdmPlain) {
            // The stored values whose bytes lie in the file.
            const std::int64_t bytes = std::max<std::int64_t>(available - std::int64_t(pos), 0);
            // Two- and four-bit values need their own cases because the layout size is in whole
            // bytes. For 100 two-bit values with 20 bytes left after the head, 20 * 8 / 2 = 80
            // values lie in the file, and 80 is returned instead of 100.
            const std::int64_t bits = layout == cdlfBit2   ? 2
                                      : layout == cdlfBit4 ? 4
                                                           : 8 * ColDataLayoutSize(layout, 1);
            return std::min(count, bytes * 8 / bits);
        }
        // Beyond the plain mode only the table mode is known, and its head must still hold the
        // compression byte, which is read next.
        if (mode != cdmTable || pos >= head.size())
            return -1;
        const std::int64_t perByte = MostRecordsPerCodeByte(head[pos++]);
        const std::int64_t length = ReadColVarNumber(head, pos);
        if (perByte < 0 || length < 0)
            return -1;
        // The table of values stands between the head and the codes. With a 6-byte head, a 32-byte
        // table, 100 bytes available and 80 code bytes declared, the codes start at 38 and 62 of
        // them lie in the file; at 4 records a byte the capacity is 248. A table reaching past the
        // file leaves 0 code bytes.
        const std::int64_t codesStart = std::int64_t(pos) + ColDataLayoutSize(layout, count);
        const std::int64_t codes = std::clamp<std::int64_t>(available - codesStart, 0, length);
        return codes * perByte;
    } catch (const EMUZColDataError&) {
        // A head the column helpers cannot parse gives no bound, just like one with an unknown
        // mode, so the caller needs no exception handling of its own.
        return -1;
    }
}

std::int64_t ColumnBlockSize(std::span<const std::uint8_t> head)
{
    try {
        if (head.size() < 3)
            return -1;
        const int mode = head[1];
        const int layout = head[2];
        std::size_t pos = 3;
        const std::int64_t count = ReadColVarNumber(head, pos);
        std::int64_t codes = 0;
        if (mode == cdmTable) {
            if (pos >= head.size())
                return -1;
            // Stepped over without a look: the code stream's stored length follows it, and the
            // size depends on that length alone, not on the compression.
            ++pos; // compression
            codes = ReadColVarNumber(head, pos);
        } else if (mode != cdmPlain) {
            return -1;
        }
        // In table mode count is the number of table entries, in plain mode the number of stored
        // values; either way they lie right after the head. A 6-byte head, 32 bytes of values and
        // 80 of codes make a block of 118 bytes.
        const std::int64_t values = ColDataLayoutSize(layout, count);
        if (count < 0 || codes < 0 || values < 0)
            return -1;
        return static_cast<std::int64_t>(pos) + values + codes;
    } catch (const EMUZColDataError&) {
        return -1;
    }
}

// Kept from block to block by the one who reads them, so that the memory is taken once, and
// never filled before the read fills it: a block of plain values may take megabytes.
struct TMURRecset::TBlockBytes {
    std::unique_ptr<std::uint8_t[]> Bytes;
    std::size_t Length = 0;
    std::size_t Capacity = 0;

    std::uint8_t* data() { return Bytes.get(); }
    std::size_t size() const { return Length; }
    // Keeps the first bytes.
    void resize(std::size_t length)
    {
        // Shrinking changes only Length, so a short block after a long one keeps the buffer for
        // the next long one. Growth past the capacity copies the Length bytes in use, not the
        // whole old buffer; the bytes beyond them stay uninitialised until a read fills them.
        if (length > Capacity) {
            auto more = std::make_unique_for_overwrite<std::uint8_t[]>(length);
            if (Length > 0)
                std::memcpy(more.get(), Bytes.get(), Length);
            Bytes = std::move(more);
            Capacity = length;
        }
        Length = length;
    }
    // Lets the buffer be passed directly to ColumnBlockSize and the decoders. The span is a view:
    // a later resize may move the bytes and leave it dangling.
    operator std::span<const std::uint8_t>() const { return {Bytes.get(), Length}; }
};

// Reads in two steps, because the block's size is known only from its head. Several workers run
// this at once on the same stream, each with its own buffer.
void TMURRecset::ReadBlockData(std::int64_t offset, TBlockBytes& bytes) const
{
    if (!Stream_ || offset < 0)
        throw EStreamReadError();
    const std::int64_t left = std::max<std::int64_t>(Stream_->GetSize() - offset, 0);
    const auto read = [&](std::size_t from, std::size_t to) {
        // The offset goes with the call rather than through the stream's position, which the
        // workers would otherwise change under each other. A short read raises, so uninitialised
        // bytes never reach a decoder.
        if (Stream_->ReadAt(offset + static_cast<std::int64_t>(from), bytes.data() + from,
                            to - from) != to - from)
            throw EStreamReadError();
    };
    // Cuts Length to the head even when the buffer still holds a longer earlier block; growing it
    // afterwards then keeps just these bytes, at most 18.
    bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(left, MaxColumnHeadSize)));
    read(0, bytes.size());
    // For a block of 118 bytes the first read takes 18 and the second the other 100; with 60 bytes
    // left in the file the second stops at 60. An answer of -1 reads no more, and the decoder gets
    // the head alone. A block shorter than 18 bytes comes with the bytes that follow it.
    const std::int64_t size = ColumnBlockSize(bytes);
    // A block longer than the file is left to the decoder, which reports it truncated.
    if (size > static_cast<std::int64_t>(bytes.size())) {
        const std::size_t head = bytes.size();
        bytes.resize(static_cast<std::size_t>(std::min(size, left)));
        read(head, bytes.size());
    }
}

// Splits the work into one part per column and non-empty block. Two parts never share records of
// an output array, so the workers write without locks; each array in out must reach to the end of
// the last block's range.
template <class T, class Decode>
void TMURRecset::DecodeColumnsInto(const std::vector<const TMURCol*>& cols,
                                   const std::vector<T*>& out, T missing, Decode&& decode)
{
    // The parts of the work: every column's blocks, in column and then block order.
    struct TPart {
        std::size_t Column;
        std::size_t Block;
    };
    // For two columns and three blocks, the middle one empty, the parts are (0,0), (0,2), (1,0)
    // and (1,2). The position in this list is what orders the errors.
    std::vector<TPart> parts;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        // Counted before any block is read, so a column whose decode fails counts as well.
        ColumnDecodes.fetch_add(1, std::memory_order_relaxed);
        const std::size_t blocks = std::min(cols[c]->Offsets.size(), BlockRanges_.size());
        for (std::size_t k = 0; k < blocks; ++k)
            if (!BlockRanges_[k].Empty())
                parts.push_back({c, k});
    }
    const auto run = [&](std::size_t p, TBlockBytes& bytes) {
        const TMURCol& col = *cols[parts[p].Column];
        const TMUBCaseRange range = BlockRanges_[parts[p].Block];
        T* first = out[parts[p].Column] + range.First;
        const std::int64_t offset = col.Offsets[parts[p].Block];
        // A block without the column needs no read; its records are filled with the missing value
        // in place.
        if (offset < 0) {
            std::fill(first, first + range.Count(), missing);
            return;
        }
        ReadBlockData(offset, bytes);
        // Chosen at compile time: a decoder that takes five arguments also learns its column and
        // block, as ReadColumnsIndexes needs to find the table to fill. The double and byte
        // decoders take three.
        if constexpr (std::is_invocable_v<Decode&, std::span<const std::uint8_t>, T*, std::int32_t,
                                          std::size_t, std::size_t>)
            decode(std::span<const std::uint8_t>(bytes), first, range.Count(), parts[p].Column,
                   parts[p].Block);
        else
            decode(std::span<const std::uint8_t>(bytes), first, range.Count());
    };
    // Each worker takes the next part until none is left. A fault is kept with its part and
    // the parts after the first known fault are skipped: those before it all run, so the
    // error raised is that of the first failing part, whatever the number of threads.
    std::vector<std::exception_ptr> errors(parts.size());
    std::atomic<std::size_t> next{0};
    // The number of parts stands for no fault, being larger than any part's position.
    std::atomic<std::size_t> firstFault{parts.size()};
    // No parts give no workers; otherwise there is at least one, even if the thread count is
    // reported as 0 or less.
    const std::size_t workers =
        std::min(parts.size(), static_cast<std::size_t>(std::max(MURThreadCount(), 1)));
    MURForBlocks(workers, [&](std::size_t) {
        // One buffer per worker, used for all the parts it takes, so it grows to the largest block
        // met and is then reused.
        TBlockBytes bytes;
        for (std::size_t p = next++; p < parts.size(); p = next++) {
            if (p > firstFault.load())
                continue;
            // No exception leaves the worker; it is stored and raised again on the calling thread.
            // If part 5 fails first and part 2 later, firstFault goes from 5 to 2 and the error of
            // part 2 is the one raised.
            try {
                run(p, bytes);
            } catch (...) {
                errors[p] = std::current_exception();
                std::size_t known = firstFault.load();
                // The value is only ever lowered. A failed exchange reloads known, and the loop
                // ends once p is stored or another worker has stored an earlier part.
                while (p < known && !firstFault.compare_exchange_weak(known, p)) {
                }
            }
        }
    });
    if (firstFault.load() < parts.size())
        std::rethrow_exception(errors[firstFault.load()]);
}

std::int64_t MURColumnDecodes()
{
    return ColumnDecodes.load(std::memory_order_relaxed);
}

void CheckMemoryForRecords(std::int64_t records, std::int64_t bytesPerRecord,
                           const std::string& recsetID)
{
    if (records <= 0)
        return;
    const std::int64_t available = AvailableMemory();
    // Divides instead of multiplying, so a huge record count cannot overflow. With 1000 bytes
    // available and 8 per record, 125 records pass and 126 raise. A record size of 0 counts as 1,
    // and unknown memory lets the request through.
    if (available >= 0 && records > available / std::max<std::int64_t>(bytesPerRecord, 1))
        throw EMUBRecsetError(SMURRecset_NotEnoughMemory, {Num(records), recsetID});
}

void TMURRecset::ReadColumnValues(const TMURCol* col, TDynDoubleArr& values)
{
    // The values and, when the cache is not free to take the column, a new cache beside them.
    const std::int64_t perRecord =
        Cache_ && Cache_.use_count() == 1 ? sizeof(double) : 2 * sizeof(double);
    // An array already of the right size skips the check, which keeps repeated reads into one
    // array cheap. For 1000000 records the check asks for 8000000 bytes when the cache's buffer
    // can be reused and for twice that otherwise.
    if (values.size() != static_cast<std::size_t>(std::max(RecCount_, 0)))
        CheckMemoryForRecords(RecCount_, perRecord, ID);
    // The check is an estimate and other allocations may come in between, so a failed allocation
    // is still translated here. One that fails in a worker arrives too, since DecodeColumnsInto
    // raises it again on this thread.
    try {
        ReadColumnValuesInto(col, values);
    } catch (const std::bad_alloc&) {
        throw EMUBRecsetError(SMURRecset_NotEnoughMemory, {Num(RecCount_), ID});
    }
}

void TMURRecset::ReadColumnValuesInto(const TMURCol* col, TDynDoubleArr& values)
{
    values.resize(static_cast<std::size_t>(std::max(RecCount_, 0)));
    if (!col) {
        std::fill(values.begin(), values.end(), MUZColMissingValue);
        return;
    }
    // The caller's values are overwritten only after the decode has succeeded. The shared pointer
    // ends with this method, which leaves the cache free to be reused by the next read.
    const std::shared_ptr<const TDynDoubleArr> column = ColumnValues(col);
    std::copy(column->begin(), column->end(), values.begin());
}

namespace {

// Gives the decoder the three-argument form that DecodeColumnsInto calls.
void DecodeDoubles(std::span<const std::uint8_t> data, double* out, std::int32_t records)
{
    DecodeColumnToDoubles(data, std::span<double>(out, static_cast<std::size_t>(records)),
                          records);
}

} // namespace

std::shared_ptr<const TDynDoubleArr> TMURRecset::ColumnValues(const TMURCol* col)
{
    const auto count = static_cast<std::size_t>(std::max(RecCount_, 0));
    if (!col)
        return std::make_shared<const TDynDoubleArr>(count, MUZColMissingValue);
    // The size is compared as well because SetRecCount changes the record count without touching
    // the cache.
    if (Cache_ && col == CachedCol_ && Cache_->size() == count)
        return Cache_;
    // Forgotten before the buffer is overwritten and set again only after the decode. If the
    // decode raises, the half-filled buffer is not taken for the old column on the next request.
    CachedCol_ = nullptr;
    // A count above 1 means that a caller still holds the array; decoding into it would change
    // values already handed out, so a new one is made.
    if (!Cache_ || Cache_.use_count() > 1)
        Cache_ = std::make_shared<TDynDoubleArr>(count);
    else
        Cache_->resize(count);
    DecodeColumnsInto<double>({col}, {Cache_->data()}, MUZColMissingValue, DecodeDoubles);
    CachedCol_ = col;
    return Cache_;
}

// For the columns A, B, A with none of them cached, decoded is A, B and at is 0, 1; the third
// place is filled at the end from the first, and B becomes the cached column.
std::vector<std::shared_ptr<const TDynDoubleArr>> TMURRecset::ColumnsValues(
    const std::vector<const TMURCol*>& cols)
{
    const auto count = static_cast<std::size_t>(std::max(RecCount_, 0));
    std::vector<std::shared_ptr<const TDynDoubleArr>> columns(cols.size());
    std::vector<const TMURCol*> decoded;
    std::vector<std::size_t> at;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        const TMURCol* col = cols[c];
        if (!col || (Cache_ && col == CachedCol_ && Cache_->size() == count)) {
            // Handing out the cached array raises its use count, so the cache is not free further
            // down and keeps this column.
            columns[c] = ColumnValues(col);
            continue;
        }
        // A column named twice is decoded once.
        if (std::find(decoded.begin(), decoded.end(), col) != decoded.end())
            continue;
        decoded.push_back(col);
        at.push_back(c);
    }
    // The new arrays are made (and their memory first touched) side by side as well.
    std::vector<std::shared_ptr<TDynDoubleArr>> fresh(decoded.size());
    // Each call writes its own slot of a vector sized beforehand, so no lock is needed.
    MURForBlocks(fresh.size(), [&](std::size_t k) {
        fresh[k] = std::make_shared<TDynDoubleArr>(count);
    });
    std::vector<double*> out;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        out.push_back(fresh[k]->data());
        columns[at[k]] = fresh[k];
    }
    // Decodes into the new arrays, not into the cache's buffer, so a fault leaves the cached
    // column valid.
    DecodeColumnsInto<double>(decoded, out, MUZColMissingValue, DecodeDoubles);
    // The last column decoded becomes the cached one where the cache is free to take it.
    if (!fresh.empty() && (!Cache_ || Cache_.use_count() == 1)) {
        Cache_ = fresh.back();
        CachedCol_ = decoded.back();
    }
    // A column named twice takes the array of its first mention.
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (!columns[c])
            columns[c] = columns[at[static_cast<std::size_t>(
                std::find(decoded.begin(), decoded.end(), cols[c]) - decoded.begin())]];
    return columns;
}

std::vector<std::shared_ptr<const TDynDoubleArr>> TMURRecset::ReadColumnsShared(
    const std::vector<std::string>& names)
{
    std::vector<const TMURCol*> cols;
    std::size_t fresh = 0;
    for (const std::string& name : names) {
        const TMURCol* col = FindColumn(name);
        // The list is searched before the column is appended, so only the first mention counts.
        // For A, B, A without a cached column fresh is 2, which makes 16 bytes per record.
        fresh += col && std::find(cols.begin(), cols.end(), col) == cols.end() &&
                 !(Cache_ && col == CachedCol_);
        cols.push_back(col);
    }
    CheckMemoryForRecords(RecCount_, static_cast<std::int64_t>(fresh * sizeof(double)), ID);
    try {
        return ColumnsValues(cols);
    } catch (const std::bad_alloc&) {
        throw EMUBRecsetError(SMURRecset_NotEnoughMemory, {Num(RecCount_), ID});
    }
}

std::shared_ptr<const TDynDoubleArr> TMURRecset::ReadColumnShared(const std::string& name)
{
    // A new decoded copy unless the column is the one cached or the cache is free to take it.
    const TMURCol* col = FindColumn(name);
    const bool cached = col && Cache_ && col == CachedCol_ &&
                        Cache_->size() == static_cast<std::size_t>(std::max(RecCount_, 0));
    // With a free cache the decode goes into the existing buffer, so no second array has to be
    // allowed for.
    if (!cached && (!Cache_ || Cache_.use_count() > 1))
        CheckMemoryForRecords(RecCount_, sizeof(double), ID);
    try {
        return ColumnValues(col);
    } catch (const std::bad_alloc&) {
        throw EMUBRecsetError(SMURRecset_NotEnoughMemory, {Num(RecCount_), ID});
    }
}

std::vector<TMUBColumnIndexes> TMURRecset::ReadColumnsIndexes(const std::vector<std::string>& names)
{
    const auto count = static_cast<std::size_t>(std::max(RecCount_, 0));
    std::vector<TMUBColumnIndexes> columns(names.size());
    std::vector<const TMURCol*> cols;
    std::vector<std::size_t> at;
    for (std::size_t c = 0; c < names.size(); ++c) {
        const TMURCol* col = FindColumn(names[c]);
        // Every block needs its offset (a missing one stands for a block without the column).
        if (!col || col->Offsets.size() < BlockRanges_.size() ||
            std::find(cols.begin(), cols.end(), col) != cols.end())
            continue;
        cols.push_back(col);
        at.push_back(c);
    }
    // An index takes one byte per record, hence as many bytes per record as there are columns to
    // decode.
    CheckMemoryForRecords(RecCount_, static_cast<std::int64_t>(cols.size()), ID);
    // Per column, whether a block kept plain values; written by the block's own part only.
    std::vector<std::vector<char>> plain(cols.size(), std::vector<char>(BlockRanges_.size(), 0));
    std::vector<std::uint8_t*> out;
    try {
        // The index arrays are made (and their memory first touched) side by side.
        MURForBlocks(cols.size(), [&](std::size_t k) { columns[at[k]].Index.resize(count); });
        // The tables get their places before the workers start, so no worker resizes the vector
        // that the others write into.
        for (std::size_t k = 0; k < cols.size(); ++k) {
            TMUBColumnIndexes& column = columns[at[k]];
            column.Tables.assign(BlockRanges_.size(), {});
            out.push_back(column.Index.data());
        }
        DecodeColumnsInto<std::uint8_t>(
            cols, out, 0,
            [&](std::span<const std::uint8_t> data, std::uint8_t* first, std::int32_t records,
                std::size_t column, std::size_t block) {
                // column counts within cols, not within names; at leads back to the position in
                // the answer.
                std::vector<double>& table = columns[at[column]].Tables[block];
                // Different workers may set neighbouring flags at the same time. That holds with
                // char elements; a vector of bool packs flags into shared bytes and would lose
                // this.
                plain[column][block] = !DecodeColumnToIndexes(
                    data, std::span<std::uint8_t>(first, static_cast<std::size_t>(records)), table,
                    records);
            });
    } catch (const std::bad_alloc&) {
        throw EMUBRecsetError(SMURRecset_NotEnoughMemory, {Num(RecCount_), ID});
    }
    for (std::size_t k = 0; k < cols.size(); ++k) {
        TMUBColumnIndexes& column = columns[at[k]];
        // A single plain block makes the whole column unusable as indexes, even if all its other
        // blocks had tables. Its arrays are then emptied, and the caller has to read the column in
        // another form.
        column.Valid = std::find(plain[k].begin(), plain[k].end(), 1) == plain[k].end();
        // A block without the column: its records are missing, position 0 of its table.
        for (std::size_t b = 0; b < BlockRanges_.size(); ++b)
            if (cols[k]->Offsets[b] < 0)
                column.Tables[b] = {MUZColMissingValue};
        if (!column.Valid) {
            column.Index.clear();
            column.Tables.clear();
        }
    }
    return columns;
}

void TMURRecset::ReleaseCachedColumn()
{
    Cache_.reset();
    CachedCol_ = nullptr;
}

void TMURRecset::ReadByteColumn(const TMURCol* col, TDynByteArr& bytes)
{
    if (bytes.size() != static_cast<std::size_t>(std::max(RecCount_, 0)))
        CheckMemoryForRecords(RecCount_, 1, ID);
    try {
        ReadByteColumnInto(col, bytes);
    } catch (const std::bad_alloc&) {
        throw EMUBRecsetError(SMURRecset_NotEnoughMemory, {Num(RecCount_), ID});
    }
}

// Decodes directly into the caller's array, so a fault may leave it partly filled. The cached
// column of doubles is neither used nor changed.
void TMURRecset::ReadByteColumnInto(const TMURCol* col, TDynByteArr& bytes)
{
    bytes.resize(static_cast<std::size_t>(std::max(RecCount_, 0)));
    if (!col) {
        std::fill(bytes.begin(), bytes.end(), MUZColMissingByte);
        return;
    }
    DecodeColumnsInto<std::uint8_t>(
        {col}, {bytes.data()}, MUZColMissingByte,
        [](std::span<const std::uint8_t> data, std::uint8_t* out, std::int32_t records) {
            DecodeColumnToBytes(data, std::span<std::uint8_t>(out, static_cast<std::size_t>(records)),
                                records);
        });
}

void TMURRecset::ReadColumnBlockRuns(const std::string& name, std::int32_t block, TMUZColRunArr& runs)
{
    // Cleared first, so an empty or outside block answers no runs instead of those of an earlier
    // call.
    runs.clear();
    const TMUBCaseRange range = GetBlockRange(block);
    if (range.Empty())
        return;
    const TMURCol* col = FindColumn(name);
    const auto k = static_cast<std::size_t>(block);
    // A column with no offset for this block is treated like one that the block lacks. For a block
    // over records 4..6 the answer is one run of 3 missing values.
    if (!col || k >= col->Offsets.size() || col->Offsets[k] < 0) {
        runs.push_back({MUZColMissingByte, range.Count()});
        return;
    }
    ColumnDecodes.fetch_add(1, std::memory_order_relaxed);
    TBlockBytes bytes;
    ReadBlockData(col->Offsets[k], bytes);
    // A negative answer means no usable runs; whatever was written is dropped for one missing run,
    // so the runs still cover the block's records.
    if (DecodeColumnToRuns(bytes, runs, range.Count()) < 0) {
        runs.clear();
        runs.push_back({MUZColMissingByte, range.Count()});
    }
}

void TMURRecset::ReadByteColumnByName(const std::string& name, TDynByteArr& bytes)
{
    ReadByteColumn(FindColumn(name), bytes);
}

// ---------------------------------------------------------------------------------------
// Data-based-on choices

TMURDataBasedOn::TMURDataBasedOn(TMUBRecset* recset) : Recset(recset)
{
    // Without a record set the texts stay empty. The record set itself is only pointed to, so it
    // must outlive the choice.
    if (recset) {
        ID = recset->ID;
        Info = recset->Info;
        Name = recset->Name;
    }
}

namespace {

std::string TranslateForRecset(const TMUBRecset* recset, const std::string& text)
{
    // Each link may be absent: without a survey or its language manager the text comes back as
    // stored, with both languages in it.
    const TMUBSurveyBase* survey = recset ? recset->Survey() : nullptr;
    const TQORLangManager* lang = survey ? survey->GetLangManager() : nullptr;
    return lang ? lang->TranslateCurrent(text) : text;
}

} // namespace

std::string TMURDataBasedOn::GetName() const { return TranslateForRecset(Recset, Name); }

// Trimmed after the translation: in the bilingual text, blanks around one language's part can lie
// next to the other's tag, where an earlier trim would not reach them.
std::string TMURDataBasedOn::GetInfo() const { return Trim(TranslateForRecset(Recset, Info)); }

std::unique_ptr<TQORObject> TMURDataBasedOn::CreateCopy() const
{
    // Starts from a null record set and then copies the members, so texts changed since
    // construction are kept rather than taken from the record set again. Both copies point to the
    // same record set.
    auto copy = std::make_unique<TMURDataBasedOn>(nullptr);
    copy->ID = ID;
    copy->Info = Info;
    copy->Name = Name;
    copy->Recset = Recset;
    return copy;
}

TMURDataBasedOn* GetDataBasedOnItem(const TMURDataBasedOnList& list, int index)
{
    if (index < 0 || index >= list.Count())
        return nullptr;
    return list.Item(index);
}

TMURDataBasedOn* FindDataBasedOn(const TMURDataBasedOnList& list, const std::string& id)
{
    // The search goes in list order, so of two identifiers that differ only in case the first is
    // found.
    for (int i = 0; i < list.Count(); ++i)
        if (AnsiSameText(list.Item(i)->ID, id))
            return list.Item(i);
    return nullptr;
}

void FillDataBasedOnCombo(const TMURDataBasedOnList& list, TMURDataBasedOnComboSink& combo,
                          int index)
{
    combo.Clear();
    int widest = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string name = list.Item(i)->GetName();
        // The combo gets pointers to the list's own items, not copies, so the list must outlive
        // whatever it keeps.
        combo.AddItem(name, list.Item(i));
        widest = std::max(widest, combo.TextWidth(name));
    }
    combo.SetItemIndex(index);
    // An empty list still gets a drop-down count of 1.
    combo.SetDropDownCount(std::max(combo.Count(), 1));
    // A widest name of 80 and a scroll bar of 17 give 112. With a name of 130 the sum is 162 and
    // is cut to 150, while an empty list gives 32 and is raised to 100.
    combo.SetWidth(std::clamp(widest + combo.ScrollBarWidth() + 15, 100, 150));
}

void FillDataBasedOnListView(const TMURDataBasedOnList& list, TMURDataBasedOnListSink& view,
                             int index)
{
    view.Clear();
    for (int i = 0; i < list.Count(); ++i)
        view.AddItem(list.Item(i)->GetName(), list.Item(i));
    // The selection follows the filling, since the index refers to the new entries, and the
    // scrolling follows the selection, which it is meant to bring into view.
    view.SelectItem(index);
    view.ScrollFocusedIntoView();
}
