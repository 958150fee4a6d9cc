#pragma once
// Column blocks of the survey file: one column of one data block, stored either as plain
// values (mode 1) or as a small value table with a code stream that picks table entries
// record by record (mode 2). The decoders turn a block into doubles, bytes or runs.
//
// Every decoder works on the bytes from the start of the column block up to the end of what
// the caller read (the data block or the rest of the file) and checks every count, index and
// length it meets against those bytes and against the record count: a corrupt block raises
// EMUZColDataError (or EVERErr for an unknown version) and is never read or written past its
// end. A zlib code stream that is corrupt or does not inflate to exactly the record count
// raises EInflateError.
#include "datakit/undefined_values.h"
#include "framework/kernel.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The value that marks a missing value in decoded double columns: the not-computable marker.
inline constexpr double MUZColMissingValue = MUZMissingValue;
// The value that marks a missing value in decoded byte columns.
inline constexpr std::uint8_t MUZColMissingByte = 255;

// The only column-block version there is.
inline constexpr std::uint8_t MUZColBlockVersion = 1;

// Mode byte of a column block.
enum TMUZColDataMode : std::uint8_t {
    cdmPlain = 1, // the record count's values in order
    cdmTable = 2, // a value table and a code stream
};

// How the stored values are laid out (packed values fill each byte from its lowest bits).
enum TMUZColDataLayoutFormat : std::uint8_t {
    cdlfBit2 = 0,
    cdlfBit4 = 1,
    cdlfUInt1 = 2,
    cdlfUInt2 = 3,
    cdlfUInt4 = 4,
    cdlfSInt1 = 5,
    cdlfSInt2 = 6,
    cdlfSInt4 = 7,
    cdlfFlt8 = 8,
};
inline constexpr int MUZColLayoutCount = 9;

// How the code stream of a mode-2 block picks table values.
enum TMUZColDataCompressionFormat : std::uint8_t {
    cdcfNoCompression = 0,
    cdcfRLE_1_2 = 1,
    cdcfRLE_1_4 = 2,
    cdcfRLE_1_8 = 3,
    cdcfRLE_1_16 = 4,
    cdcfRLE_3_4 = 5,
    cdcfRLE_3_8 = 6,
    cdcfIDX_1 = 7,
    cdcfIDX_2 = 8,
    cdcfIDX_4 = 9,
    cdcfIDX_8 = 10,
    cdcfZLib = 11,
};
inline constexpr int MUZColCompressionCount = 12;

// The layout's name as the enumeration writes it ("cdlfBit2"...); empty for an unknown code.
const char* ColDataLayoutName(int layout);
const char* ColDataCompressionName(int compression);

// Bytes taken by n values of the layout; -1 for an unknown layout.
std::int64_t ColDataLayoutSize(int layout, std::int64_t n);

// A run of equal values in the run form of a column: the value byte (as in the byte form)
// and the number of records. Kept naturally aligned (not packed to 5 bytes), so that its
// count can be bound to references without a misaligned access.
struct TMUZColRun {
    std::uint8_t Value;
    std::int32_t Count;
};
using TMUZColRunArr = std::vector<TMUZColRun>;

// A column block or column directory that cannot be read: truncated, inconsistent with its
// record count, or naming table entries, offsets or lengths that do not exist.
class EMUZColDataError : public EQORException {
public:
    using EQORException::EQORException;
};

// Messages of EMUZColDataError (each "%s" is filled in order).
extern const char* const SMUZColData_Truncated;      // bytes needed, bytes available
extern const char* const SMUZColData_BadNumber;      // the number
extern const char* const SMUZColData_CountMismatch;  // values stored, records of the block
extern const char* const SMUZColData_BadRecordCount; // the record count
extern const char* const SMUZColData_OutputTooSmall; // room, records
extern const char* const SMUZColData_BadIndex;       // index, table size
extern const char* const SMUZColData_CodesEnd;       // record, records
extern const char* const SMUZColData_UnknownFormat;  // mode, layout, compression

// Reads a variable-length number at pos and moves pos behind it: one byte b; b = 255 is
// followed by an unsigned 16-bit v; v = 65535 is followed by the signed 32-bit number itself.
// Raises EMUZColDataError when the bytes end inside the number.
std::int32_t ReadColVarNumber(std::span<const std::uint8_t> data, std::size_t& pos);

// The head of a column block, as read from its first bytes.
struct TMUZColBlockHead {
    int Mode = 0;
    int Layout = 0;
    int Compression = cdcfNoCompression; // mode 2 only
    std::int32_t Count = 0;              // N: values stored (mode 1) or table size (mode 2)
    std::int32_t CodeLength = 0;         // L: bytes of the code stream (mode 2 only)
    std::size_t ValuesPos = 0;           // where the stored values start
    std::size_t CodesPos = 0;            // where the code stream starts (mode 2 only)
};

// Reads and checks the head of the column block at the start of data: the version (EVERErr
// unless 1), a known mode, layout and compression, and stored values and code stream that lie
// inside data.
TMUZColBlockHead ReadColBlockHead(std::span<const std::uint8_t> data);

// Decodes the column block at the start of data into recordCount doubles at the start of
// output; missing values become MUZColMissingValue.
void DecodeColumnToDoubles(std::span<const std::uint8_t> data, std::span<double> output,
                           std::int32_t recordCount);
// The same into bytes: missing values and sentinels become 255, other values keep their
// lowest byte (Flt8 values rounded to the nearest integer, halves to even, first).
void DecodeColumnToBytes(std::span<const std::uint8_t> data, std::span<std::uint8_t> output,
                         std::int32_t recordCount);
// The block's records as positions in its value table (a mode-2 block): each record's
// position into output and the table's values, as DecodeColumnToDoubles gives them, into
// table. False, with nothing decoded, for a block that keeps plain values or has no code
// stream.
bool DecodeColumnToIndexes(std::span<const std::uint8_t> data, std::span<std::uint8_t> output,
                           std::vector<double>& table, std::int32_t recordCount);
// The same into runs (replacing the content of runs); answers the number of runs, or -1 for a
// block whose mode is neither 1 nor 2. The counts of the runs add up to recordCount.
int DecodeColumnToRuns(std::span<const std::uint8_t> data, TMUZColRunArr& runs,
                       std::int32_t recordCount);
