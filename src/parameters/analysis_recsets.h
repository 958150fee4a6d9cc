#pragma once
// The record sets as the application reads them from the open survey file, and the choices
// of the record set an analysis is based on.
//
// The survey-file reader fills a record set's record count, its data blocks (one per wave,
// following each other without gaps) and its column list, which gives for every column and
// block the absolute file offset of the column's data, or -1 where the block lacks the
// column. Columns are then read on demand from the survey's stream; the blocks of a column,
// and of several columns asked for together, are read and decoded on every core (each into
// its own records, so the values never depend on the number of threads). The last column
// read as doubles is cached.
#include "datakit/storage/column_directory.h"
#include "datakit/storage/recsets.h"
#include "deflang/streams.h"
#include "framework/objects.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// Record sets

// Messages of EMUBRecsetError raised while the blocks are appended.
extern const char* const SMURRecset_TooManyBlocks;       // record set, blocks declared
extern const char* const SMURRecset_BlocksExceedRecords; // record set, records declared
// A block's record count above what one of its columns can hold: record set, block number
// (from 1), records, column, the most values the column can hold.
extern const char* const SMURRecset_RecordsExceedColumn;
// A block with records but no column that could hold them: record set, block number, records.
extern const char* const SMURRecset_NoColumnForRecords;
// More records than the memory available can hold: records, record set.
extern const char* const SMURRecset_NotEnoughMemory;

// Raises EMUBRecsetError (SMURRecset_NotEnoughMemory) unless the memory available to the
// process (free and reclaimable memory, swap included, and the process's address-space limit)
// can hold records x bytesPerRecord bytes.
void CheckMemoryForRecords(std::int64_t records, std::int64_t bytesPerRecord,
                           const std::string& recsetID);

// How many columns the record sets have decoded from the survey file since the program
// started: one for each whole column read as doubles or bytes, one for each block read as runs.
// A column answered from a record set's cache is not decoded again and does not count.
std::int64_t MURColumnDecodes();

class TMURRecset : public TMUBRecset {
public:
    explicit TMURRecset(TMUBSurveyBase* survey);
    ~TMURRecset() override;

    // The class descriptor (a descendant of TMUBRecset's) through which the definition
    // parser creates the application's record sets.
    static const TQORClass& MetaClass();

    // The names of the columns matching the wildcard mask ("*" and "?"), sorted, each once;
    // an empty list when the record set has no columns.
    std::optional<TDynStringArr> GetColumnsMatching(const std::string& mask) const override;
    // The named column as doubles; an unknown name reads as a column every block lacks.
    void ReadColumn(const std::string& name, TDynDoubleArr& values) override;
    std::int32_t GetRecCount() const override { return RecCount_; }
    std::int32_t GetBlockCount() const override;
    // The records of the block; an empty range for an index outside the blocks.
    TMUBCaseRange GetBlockRange(std::int32_t block) const override;
    // Records reserved ahead of the data: none.
    std::int32_t GetReserved() const { return 0; }

    // The column as doubles, one per record (values is sized to the record count); a null
    // column reads as all missing. The last column read is cached and copied on the next
    // request for it. More records than the memory can hold raise EMUBRecsetError
    // (SMURRecset_NotEnoughMemory), as does the byte form.
    void ReadColumnValues(const TMURCol* col, TDynDoubleArr& values);
    // The column as doubles, one per record, shared with the cache: the last column read is
    // decoded straight into the cache's buffer (a new one while a caller still holds the old)
    // and handed out without a copy. A null column reads as all missing and is not cached.
    std::shared_ptr<const TDynDoubleArr> ColumnValues(const TMURCol* col);
    // The named column through ColumnValues.
    std::shared_ptr<const TDynDoubleArr> ReadColumnShared(const std::string& name) override;
    // The columns as by ColumnValues, decoded side by side; the cache answers the one it
    // holds, and takes the last column decoded when no caller holds the column it has. A
    // fault raises the error of the first column, and its first block, that fails; nothing
    // decoded is then kept.
    std::vector<std::shared_ptr<const TDynDoubleArr>> ColumnsValues(
        const std::vector<const TMURCol*>& cols);
    // The named columns through ColumnsValues.
    std::vector<std::shared_ptr<const TDynDoubleArr>> ReadColumnsShared(
        const std::vector<std::string>& names) override;
    // The named columns in table form, decoded side by side; a column of another record
    // set, or with a block that keeps plain values or lacks the column's offset, answers
    // Valid false. A fault raises the error of the first column, and its first block, that
    // fails.
    std::vector<TMUBColumnIndexes> ReadColumnsIndexes(const std::vector<std::string>& names) override;
    // Frees the cache (a caller holding the column keeps it).
    void ReleaseCachedColumn();
    // The column as bytes (missing values 255); not cached.
    void ReadByteColumn(const TMURCol* col, TDynByteArr& bytes);
    void ReadByteColumnByName(const std::string& name, TDynByteArr& bytes);
    // The column in one block as runs (DecodeColumnToRuns); one missing run over the block's
    // records when the block or the record set lacks the column. Nothing for a block outside.
    void ReadColumnBlockRuns(const std::string& name, std::int32_t block, TMUZColRunArr& runs);
    // The largest record count of one block; 0 without blocks.
    std::int32_t GetMaxBlockSize() const;

    // ---- filled by the survey-file reader ------------------------------------------------

    // Sizes the per-block arrays to count blocks (all empty) and starts a new, empty column
    // list; forgets the cached column.
    void SetBlockCount(std::int32_t count);
    void SetRecCount(std::int32_t count) { RecCount_ = count; }
    // Appends the next block with its record count (its records follow those of the block
    // before) and merges its sorted column directory, with offsets relative to the block
    // header at blockStart. Raises EMUBRecsetError when there are more blocks than the count
    // set, the blocks hold more records than the record set, or the block claims more
    // records than its columns can hold (read from the stream): every column of a block
    // decodes exactly the block's records, so a column whose head and bytes cannot give that
    // many values is damaged, and a block without columns holds no records.
    void AddBlock(std::int32_t recCount, const TMUZColPosArr& directory, std::int64_t blockStart);
    // The blocks appended so far.
    std::int32_t BlocksRead() const { return BlocksRead_; }
    // The stream the columns are read from (the survey's; not owned).
    void SetStream(TQORStream* stream) { Stream_ = stream; }
    TQORStream* Stream() const { return Stream_; }

    TMURColList& ColList() const { return *ColList_; }
    // The column of that name (any letter case); null when none.
    TMURCol* FindColumn(const std::string& name) const;
    const TDynLongintArr& BlockRecCounts() const { return BlockRecCounts_; }

private:
    // Decodes the blocks of the columns into out (one array of the record count per column;
    // missing where a block lacks its column) through decode(block bytes, records, count), or
    // decode(block bytes, records, count, column, block) where it takes them, on every core,
    // each worker reading its blocks from the stream at their offsets. Raises the error of the
    // first block, in column and then block order, that fails.
    template <class T, class Decode>
    void DecodeColumnsInto(const std::vector<const TMURCol*>& cols, const std::vector<T*>& out,
                           T missing, Decode&& decode);
    // The bytes of a column block as read from the stream.
    struct TBlockBytes;
    // Reads the column block at the file offset into bytes (the whole block as far as the
    // file holds it) without moving the stream's position.
    void ReadBlockData(std::int64_t offset, TBlockBytes& bytes) const;
    // The reads behind ReadColumnValues and ReadByteColumn, which check the memory first
    // and turn an allocation failure into EMUBRecsetError.
    void ReadColumnValuesInto(const TMURCol* col, TDynDoubleArr& values);
    void ReadByteColumnInto(const TMURCol* col, TDynByteArr& bytes);
    // Raises EMUBRecsetError when the next block's columns cannot hold recCount records.
    void CheckBlockRecords(std::int32_t recCount, const TMUZColPosArr& directory,
                           std::int64_t blockStart) const;

    std::unique_ptr<TMURColList> ColList_;
    const TMURCol* CachedCol_ = nullptr;
    std::shared_ptr<TDynDoubleArr> Cache_;
    TDynLongintArr BlockRecCounts_;
    TMUBCaseRangeArr BlockRanges_;
    std::int32_t RecCount_ = 0;
    std::int32_t BlocksRead_ = 0;
    TQORStream* Stream_ = nullptr;
};

// The size of the column block that starts at the first bytes given (its head, values and
// code stream), as far as the head tells; -1 when the head is incomplete or names an
// unknown mode or layout, so that the decoder reports the fault.
std::int64_t ColumnBlockSize(std::span<const std::uint8_t> head);
// The most records the column block that starts with the head given can decode to, when
// available bytes of the file follow its start: in mode 1 its stored values, as far as they
// lie in the file; in mode 2 what its code stream (as far as it lies in the file) gives at
// most, with every run at its longest and zlib at its largest ratio (1032 to 1). -1 when the
// head is incomplete or names an unknown version, mode, layout or compression: such a column
// bounds nothing here, and its read reports the fault.
std::int64_t ColumnBlockCapacity(std::span<const std::uint8_t> head, std::int64_t available);

// ---------------------------------------------------------------------------------------
// Data-based-on choices

// One record set an analysis can be based on. Its name and info keep both languages of the
// survey definition and are translated when shown, so that they follow a later switch of
// the survey's language.
class TMURDataBasedOn : public TQORObject {
public:
    explicit TMURDataBasedOn(TMUBRecset* recset);

    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The name and the info (without surrounding blanks) in the survey's current language;
    // untranslated without a record set.
    std::string GetName() const;
    std::string GetInfo() const;

    std::string ID;
    // Bilingual, as the survey definition gives them.
    std::string Info;
    std::string Name;
    TMUBRecset* Recset = nullptr;
};

class TMURDataBasedOnList : public TQORTypedList<TMURDataBasedOn> {
public:
    TMURDataBasedOnList() : TQORTypedList<TMURDataBasedOn>(true) {}
};

// The combo box and list view the choices are shown in.
class TMURDataBasedOnComboSink {
public:
    virtual ~TMURDataBasedOnComboSink() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text, TMURDataBasedOn* choice) = 0;
    virtual int Count() const = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual void SetDropDownCount(int count) = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int ScrollBarWidth() const = 0;
    virtual void SetWidth(int width) = 0;
};

class TMURDataBasedOnListSink {
public:
    virtual ~TMURDataBasedOnListSink() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& caption, TMURDataBasedOn* choice) = 0;
    virtual void SelectItem(int index) = 0;
    virtual void ScrollFocusedIntoView() = 0;
};

// The choice at the index; null outside the list.
TMURDataBasedOn* GetDataBasedOnItem(const TMURDataBasedOnList& list, int index);
// The choice with the identifier (compared ignoring case); null when none.
TMURDataBasedOn* FindDataBasedOn(const TMURDataBasedOnList& list, const std::string& id);
// Fills the combo box with the names, selects the index, shows all entries when dropped down
// and sizes it to the widest name plus the scroll bar and 15 pixels, within 100..150 pixels.
void FillDataBasedOnCombo(const TMURDataBasedOnList& list, TMURDataBasedOnComboSink& combo,
                          int index);
// Fills the list view with the names, selects the index and scrolls it into view.
void FillDataBasedOnListView(const TMURDataBasedOnList& list, TMURDataBasedOnListSink& view,
                             int index);
