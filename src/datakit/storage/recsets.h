#pragma once
// Record sets as the data kit sees them, the two binary headers that chain record sets and
// their data blocks in the survey file, and references to one column of one record set.
//
// The first record set of a survey holds the respondents; every further one is a panel
// (for example one record per respondent and day) joined to the respondents by a key column
// (see datakit/storage/panel_join.h).
#include "datakit/data_objects.h"
#include "deflang/streams.h"
#include "framework/kernel.h"
#include "framework/objects.h"
#include "framework/properties.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TMUZStat;
class TMUBRecsetList;

// ---------------------------------------------------------------------------------------
// Record ranges

// A contiguous range of records, both ends inclusive; an empty range has Last = First - 1.
struct TMUBCaseRange {
    std::int32_t First = 0;
    std::int32_t Last = -1;

    std::int32_t Count() const { return Last - First + 1; }
    bool Empty() const { return Last < First; }
    friend bool operator==(const TMUBCaseRange&, const TMUBCaseRange&) = default;
};
using TMUBCaseRangeArr = std::vector<TMUBCaseRange>;

// A column in table form: each record's position in the value table of its data block.
struct TMUBColumnIndexes {
    bool Valid = false;                      // every block of the column has a value table
    TDynByteArr Index;                       // per record
    std::vector<std::vector<double>> Tables; // per data block, its values as ReadColumn gives them
};

// ---------------------------------------------------------------------------------------
// Errors

// A record-set or block header whose counts or offsets cannot be right, or a record set
// whose data layout contradicts its record count.
class EMUBRecsetError : public EQORException {
public:
    using EQORException::EQORException;
};

// Messages of EMUBRecsetError (each "%s" is filled in order).
extern const char* const SMUBRecset_NegativeField; // header kind, position, field, value
extern const char* const SMUBRecset_OutsideFile;   // header kind, position, field, target, file size
extern const char* const
    SMUBRecset_PastEnd; // header kind, position, field, bytes, target, file size
extern const char* const SMUBRecset_TooManyBlocks; // header kind, position, block count, file size
extern const char* const SMUBRecset_BadBlockRange; // record set, block, first, last, records
extern const char* const SMUBRecset_BadColumnSize; // record set, column, values, records

// ---------------------------------------------------------------------------------------
// Headers of the survey file's record-set section

// The signature of a record-set header (also the signature that opens the survey file).
inline constexpr TGUID MUBRecsetHeaderGUID{
    0x3991C166, 0xF2A3, 0x4C70, {0xB1, 0x15, 0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03}};
// The signature of a block header.
inline constexpr TGUID MUZFileHeaderGUID{
    0xBA9E0367, 0x2309, 0x41FD, {0xAA, 0xBA, 0x4D, 0xEB, 0x2C, 0x5A, 0x68, 0xA7}};
// The only header version there is.
inline constexpr std::uint8_t MUBRecsetHeaderVersion = 0;

// The head of one record set in the survey file: signature, masked name, record count, the
// absolute offset of the next record-set header (-1 for the last), the offset of the first
// block header relative to this header's start, and the number of data blocks.
class TMUBRecsetHeader {
public:
    // The smallest number of bytes a record-set header takes (empty name).
    static constexpr std::int64_t MinSize = 17 + 1 + 4 * 4;

    TMUBRecsetHeader() = default;
    // Reads a header at the stream's position (see CreateFromStream).
    explicit TMUBRecsetHeader(TQORStream& stream) { CreateFromStream(stream); }

    // Reads the header at the stream's position into this object, remembering that position
    // as StartPos. A wrong signature raises ESIGErr, another version EVERErr, a stream that
    // ends inside the header EStreamReadError, and negative counts, offsets that point
    // outside the stream or more blocks than the stream can hold EMUBRecsetError. On any
    // error the object keeps its former content.
    void CreateFromStream(TQORStream& stream);
    // Writes signature, name and the four fields; StartPos is not written.
    void WriteToStream(TQORStream& stream) const;

    // Where the first block header starts in the stream.
    std::int64_t FirstBlockPos() const { return StartPos + FirstBlock; }

    std::int64_t StartPos = 0;
    std::string Name;
    std::int32_t RecCount = 0;
    std::int32_t NextHeader = -1;
    std::int32_t FirstBlock = 0;
    std::int32_t BlockCount = 0;
};

// The head of one data block: signature, masked name, record count, the offset of the next
// block header relative to the record-set header (-1 for the last), the number of columns,
// and where the compressed offsets and names of the block's column directory lie (offsets
// relative to this header's start, sizes of the zlib streams after their 5 signature bytes).
class TMUZFileHeader {
public:
    // The smallest number of bytes a block header takes (empty name).
    static constexpr std::int64_t MinSize = 17 + 1 + 4 * 7;

    TMUZFileHeader() = default;
    explicit TMUZFileHeader(TQORStream& stream, std::int64_t recsetStart = -1)
    {
        CreateFromStream(stream, recsetStart);
    }

    // Reads the header at the stream's position into this object, remembering that position
    // as StartPos; errors as for TMUBRecsetHeader. Both directory blocks must lie inside the
    // stream. With the start of the owning record-set header given, the next block must lie
    // inside the stream too; without it, NextBlock is only checked to be -1 or not negative.
    void CreateFromStream(TQORStream& stream, std::int64_t recsetStart = -1);
    void WriteToStream(TQORStream& stream) const;

    // Where the next block header starts, for the record-set header starting at recsetStart;
    // -1 for the last block.
    std::int64_t NextBlockPos(std::int64_t recsetStart) const
    {
        return NextBlock < 0 ? -1 : recsetStart + NextBlock;
    }

    std::int64_t StartPos = 0;
    std::string Name;
    std::int32_t RecCount = 0;
    std::int32_t NextBlock = -1;
    std::int32_t ColCount = 0;
    std::int32_t OffsetsOffset = 0;
    std::int32_t OffsetsSize = 0;
    std::int32_t NamesOffset = 0;
    std::int32_t NamesSize = 0;
};

// ---------------------------------------------------------------------------------------
// Record sets

// A record set of a survey, created by a "recordset" block of the survey definition and
// owned by the survey. The kit's record set has no data: it answers no records, no blocks
// and no columns; the application's record set reads them from the survey file.
class TMUBRecset : public TMUZSimpleDataObject, public IQORPublished {
public:
    // The survey is both the owner and the survey the record set belongs to.
    explicit TMUBRecset(TMUBSurveyBase* survey);
    ~TMUBRecset() override;

    // The class descriptor through which the definition parser creates record sets.
    static const TQORClass& MetaClass();

    // A detached record set of this class: texts, survey, Hidden, Join and the statistic
    // kinds (shared, not copied); no owner.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // A new sorted list of the names of the record set's columns that match the wildcard
    // mask; none (not even an empty list) in the kit.
    virtual std::optional<TDynStringArr> GetColumnsMatching(const std::string& mask) const;
    // Fills values with one double per record of the named column; values holds
    // GetRecCount() entries on entry and must keep that size. Nothing in the kit.
    virtual void ReadColumn(const std::string& name, TDynDoubleArr& values);
    // The named column as a vector of GetRecCount() doubles that the caller shares and does
    // not change: here a new vector, missing values where ReadColumn writes nothing. A record
    // set that keeps a column may hand out the one it keeps, without a copy.
    virtual std::shared_ptr<const TDynDoubleArr> ReadColumnShared(const std::string& name);
    // The named columns as by ReadColumnShared, in the order of the names: here one after
    // another. A record set may decode them side by side.
    virtual std::vector<std::shared_ptr<const TDynDoubleArr>> ReadColumnsShared(
        const std::vector<std::string>& names);
    // The named columns in table form, in the order of the names, side by side where the
    // record set can; a column whose blocks do not all keep a value table answers Valid
    // false, and its values are to be read instead. None valid in the kit.
    virtual std::vector<TMUBColumnIndexes> ReadColumnsIndexes(const std::vector<std::string>& names);
    // The number of records; 0 in the kit.
    virtual std::int32_t GetRecCount() const;
    // The data blocks (one per wave): their number and the records each one holds, in
    // order and without gaps. None in the kit.
    virtual std::int32_t GetBlockCount() const;
    virtual TMUBCaseRange GetBlockRange(std::int32_t block) const;

    const TQORPropTable& PublishedProps() const override;

    // The statistic kinds the "stats" key named; the list does not own them.
    TQORTypedList<TMUZStat>& Stats() { return Stats_; }
    const TQORTypedList<TMUZStat>& Stats() const { return Stats_; }

    // Not offered as a base of analyses.
    bool Hidden = false;
    // The name of the key column that joins this panel to the respondents.
    std::string Join;

protected:
    // The part of a copy that every record set shares.
    void CopyContentFrom(const TMUBRecset& source);

private:
    TQORTypedList<TMUZStat> Stats_{false};
};

// The survey's record sets in definition order; index 0 holds the respondents. Owns them.
class TMUBRecsetList : public TQORTypedList<TMUBRecset> {
public:
    explicit TMUBRecsetList(TMUBSurveyBase* survey = nullptr)
        : TQORTypedList<TMUBRecset>(true), Survey_(survey) {}

    // Copies of the record sets; the copy keeps the source's survey.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUBRecset* GetItem(int index) const { return Item(index); }
    TMUBSurveyBase* Survey() const { return Survey_; }

private:
    TMUBSurveyBase* Survey_;
};

// ---------------------------------------------------------------------------------------
// Column references

// A reference to one column of one record set, with the column's values cached on demand.
class TMUBRecsetCol : public TQORObject {
public:
    // The column text is a column name, optionally followed by "." and the identifier of a
    // record set of the list: the first record set (in list order) whose "." + identifier
    // ends the text, ignoring case, is the column's record set and the text before it the
    // name. Otherwise the whole text is the name, in the default record set. The name is
    // lower-cased. The survey is the list's (or, without a list, the default record set's).
    TMUBRecsetCol(const TMUBRecsetList* recsets, const std::string& columnText,
                  TMUBRecset* defaultRecset);
    ~TMUBRecsetCol() override;

    // Name, record set and survey; the copy has no cached values.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // With a record set that has records: fills the cache (one value per record) from the
    // record set. With a record set without records: nothing. Without a record set: releases
    // the cache.
    void Load();
    // Lets the record set fill the caller's vector (sized to its record count first);
    // nothing without a record set.
    void ReadInto(TDynDoubleArr& buffer) const;
    // Frees the cached values.
    void Release();
    // The same record set and names equal with exact case.
    bool SameColumn(const TMUBRecsetCol& other) const;

    const std::string& Name() const { return Name_; }
    TMUBRecset* Recset() const { return Recset_; }
    TMUBSurveyBase* Survey() const { return Survey_; }
    // The cached values; null until loaded.
    const TDynDoubleArr* Values() const { return Values_.get(); }

private:
    TMUBRecsetCol() = default;

    std::string Name_;
    std::unique_ptr<TDynDoubleArr> Values_;
    TMUBRecset* Recset_ = nullptr;
    TMUBSurveyBase* Survey_ = nullptr;
};

// Column references; owns them.
class TMUBRecsetColList : public TQORTypedList<TMUBRecsetCol> {
public:
    explicit TMUBRecsetColList(TMUBSurveyBase* survey = nullptr)
        : TQORTypedList<TMUBRecsetCol>(true), Survey_(survey) {}

    // Copies of the items; the copy keeps the source's survey.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUBRecsetCol* GetItem(int index) const { return Item(index); }
    TMUBSurveyBase* Survey() const { return Survey_; }

    // Appends a copy of the column unless the list holds one on the same record set with
    // the same name.
    void AddUnique(const TMUBRecsetCol& col);
    // The index of the first item on the same record set with the same name (exact case);
    // -1 when none.
    int IndexOf(const TMUBRecsetCol& col) const;
    using TQORObjectList::IndexOf;
    // False for a null list or another count; else whether the items are pairwise the same
    // columns in order.
    bool SameColumns(const TMUBRecsetColList* other) const;
    void LoadAll();
    void ReleaseAll();

private:
    TMUBSurveyBase* Survey_;
};
