#include "datakit/storage/column_decoder.h"

#include "deflang/streams.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little,
              "the column decoder loads little-endian values directly");

const char* const SMUZColData_Truncated =
    "<PLK>Blok danych kolumny jest niepełny: potrzeba %s bajtów, a dostępnych jest %s."
    "<ENU>The column data block is incomplete: %s bytes are needed but only %s are there.";
const char* const SMUZColData_BadNumber =
    "<PLK>Nieprawidłowa liczba %s w bloku danych kolumny."
    "<ENU>Invalid number %s in the column data block.";
const char* const SMUZColData_CountMismatch =
    "<PLK>Blok kolumny zawiera %s wartości, a blok danych ma %s rekordów."
    "<ENU>The column block holds %s values but the data block has %s records.";
const char* const SMUZColData_BadRecordCount =
    "<PLK>Nieprawidłowa liczba rekordów bloku: %s."
    "<ENU>Invalid record count of the block: %s.";
const char* const SMUZColData_OutputTooSmall =
    "<PLK>Bufor wyjściowy ma miejsce na %s wartości, a potrzeba %s."
    "<ENU>The output buffer has room for %s values but %s are needed.";
const char* const SMUZColData_BadIndex =
    "<PLK>Indeks %s wykracza poza tablicę %s wartości bloku kolumny."
    "<ENU>Index %s lies beyond the table of %s values of the column block.";
const char* const SMUZColData_CodesEnd =
    "<PLK>Strumień kodów bloku kolumny kończy się przed rekordem %s z %s."
    "<ENU>The code stream of the column block ends before record %s of %s.";
const char* const SMUZColData_UnknownFormat =
    "<PLK>Nieznany format bloku kolumny (tryb %s, układ %s, kompresja %s)."
    "<ENU>Unknown column block format (mode %s, layout %s, compression %s).";

namespace {

[[noreturn]] void Raise(const char* message, TDynStringArr args)
{
    throw EMUZColDataError(message, std::move(args));
}

std::string Num(std::int64_t v) { return std::to_string(v); }

template <class U>
inline U LoadLE(const std::uint8_t* p)
{
    U v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// ---- stored values --------------------------------------------------------------------------

// Conversion of one stored value into the output type. The double form keeps the value
// exactly; the byte form keeps the lowest byte. Sentinels become the missing marker.
template <class T>
struct TValueConv;

template <>
struct TValueConv<double> {
    static constexpr double Missing = MUZColMissingValue;
    template <class I>
    static double FromInt(I v) { return static_cast<double>(v); }
    static double FromFloat(double v) { return v; }
};

template <>
struct TValueConv<std::uint8_t> {
    static constexpr std::uint8_t Missing = MUZColMissingByte;
    template <class I>
    static std::uint8_t FromInt(I v) { return static_cast<std::uint8_t>(v); }
    static std::uint8_t FromFloat(double v)
    {
        // Rounded to the nearest integer, halves to even. The missing marker, values beyond
        // the range of a 64-bit integer and NaN have no byte of their own: they read as missing.
        if (!(v > -9.0e18 && v < 9.0e18))
            return MUZColMissingByte;
        return static_cast<std::uint8_t>(static_cast<std::uint64_t>(std::llrint(v)));
    }
};

// A stored integer as a double, exactly. An unsigned 32-bit value goes through the signed
// conversion (which the processor does for several values at once) shifted by 2^31.
template <class I>
inline double ExactDouble(I v)
{
    if constexpr (std::is_same_v<I, std::uint32_t>)
        return static_cast<double>(static_cast<std::int32_t>(v ^ 0x80000000u)) + 2147483648.0;
    else
        return static_cast<double>(static_cast<std::int32_t>(v));
}

template <class T, class I, I Sentinel>
void DecodeFixed(const std::uint8_t* src, std::size_t n, T* dst)
{
    using C = TValueConv<T>;
    if constexpr (std::is_same_v<T, double>) {
        // Branch-free: missing values come in no predictable pattern, and a blend of the
        // bits lets the loop run without a jump per value.
        const std::uint64_t missing = std::bit_cast<std::uint64_t>(MUZColMissingValue);
        for (std::size_t i = 0; i < n; ++i) {
            const I v = LoadLE<I>(src + i * sizeof(I));
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(ExactDouble(v));
            const std::uint64_t mask = std::uint64_t(0) - static_cast<std::uint64_t>(v == Sentinel);
            dst[i] = std::bit_cast<double>((bits & ~mask) | (missing & mask));
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const I v = LoadLE<I>(src + i * sizeof(I));
            dst[i] = v == Sentinel ? C::Missing : C::template FromInt<I>(v);
        }
    }
}

// Packed layouts: 2 or 4 bits per value from the lowest bits of each byte up.
template <class T, unsigned Bits>
void DecodePacked(const std::uint8_t* src, std::size_t n, T* dst)
{
    using C = TValueConv<T>;
    constexpr unsigned perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    T table[1u << Bits];
    for (unsigned v = 0; v < mask; ++v)
        table[v] = C::template FromInt<unsigned>(v);
    table[mask] = C::Missing;
    const std::size_t full = n / perByte;
    for (std::size_t i = 0; i < full; ++i) {
        const unsigned b = src[i];
        for (unsigned k = 0; k < perByte; ++k)
            dst[i * perByte + k] = table[(b >> (k * Bits)) & mask];
    }
    for (std::size_t j = full * perByte; j < n; ++j)
        dst[j] = table[(src[j / perByte] >> ((j % perByte) * Bits)) & mask];
}

template <class T>
void DecodeOneByte(const std::uint8_t* src, std::size_t n, T* dst, bool isSigned)
{
    using C = TValueConv<T>;
    T table[256];
    for (unsigned v = 0; v < 256; ++v) {
        if (isSigned)
            table[v] = v == 127 ? C::Missing
                                : C::template FromInt<int>(static_cast<std::int8_t>(v));
        else
            table[v] = v == 255 ? C::Missing : C::template FromInt<unsigned>(v);
    }
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = table[src[i]];
}

template <class T>
void DecodeFloat(const std::uint8_t* src, std::size_t n, T* dst)
{
    if constexpr (std::is_same_v<T, double>) {
        if (n > 0)
            std::memcpy(dst, src, n * sizeof(double));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = TValueConv<T>::FromFloat(LoadLE<double>(src + i * 8));
    }
}

// Converts n stored values of the layout at src into dst (the layout is known to be valid and
// the n values to lie inside the block).
template <class T>
void DecodeValues(int layout, const std::uint8_t* src, std::size_t n, T* dst)
{
    switch (layout) {
    case cdlfBit2: DecodePacked<T, 2>(src, n, dst); break;
    case cdlfBit4: DecodePacked<T, 4>(src, n, dst); break;
    case cdlfUInt1: DecodeOneByte<T>(src, n, dst, false); break;
    case cdlfUInt2: DecodeFixed<T, std::uint16_t, 0xFFFF>(src, n, dst); break;
    case cdlfUInt4: DecodeFixed<T, std::uint32_t, 0xFFFFFFFFu>(src, n, dst); break;
    case cdlfSInt1: DecodeOneByte<T>(src, n, dst, true); break;
    case cdlfSInt2: DecodeFixed<T, std::int16_t, 32767>(src, n, dst); break;
    case cdlfSInt4: DecodeFixed<T, std::int32_t, 2147483647>(src, n, dst); break;
    case cdlfFlt8: DecodeFloat<T>(src, n, dst); break;
    default: break;
    }
}

// ---- code streams -------------------------------------------------------------------------

// Sinks: where the decoded records go.
template <class T>
struct TArraySink {
    T* Out;
    std::size_t Limit; // records of the block: nothing is written at or beyond it

    // Single codes and short runs are the common case: while there is room, K copies are
    // written without looking at the count (the records after the run are written again by
    // the codes that follow), and only a run longer than K needs a loop.
    template <std::size_t K>
    void PutShort(std::size_t r, T v, std::size_t n)
    {
        if (r + K <= Limit) {
            T* o = Out + r;
            for (std::size_t k = 0; k < K; ++k)
                o[k] = v;
            if (n > K)
                std::fill(o + K, o + n, v);
        } else {
            std::fill_n(Out + r, n, v);
        }
    }
    void PutOne(std::size_t r, T v) { Out[r] = v; }
    void PutIndexed(const std::uint8_t* codes, std::size_t n, const T* padded)
    {
        for (std::size_t j = 0; j < n; ++j)
            Out[j] = padded[codes[j]];
    }
};

struct TRunSink {
    TMUZColRunArr* Runs;
    template <std::size_t K>
    void PutShort(std::size_t, std::uint8_t v, std::size_t n)
    {
        Runs->push_back(TMUZColRun{v, static_cast<std::int32_t>(n)});
    }
    void PutOne(std::size_t, std::uint8_t v) { Runs->push_back(TMUZColRun{v, 1}); }
    void PutIndexed(const std::uint8_t* codes, std::size_t n, const std::uint8_t* padded)
    {
        for (std::size_t j = 0; j < n; ++j)
            Runs->push_back(TMUZColRun{padded[codes[j]], 1});
    }
};

// What one code unit of a run-length kind means: the table entry it picks and the number of
// records that get it (1 for a single code, the run length + 1 for a run code).
template <class T>
struct TUnitMeaning {
    T Value{};
    std::uint32_t Count = 1;
    std::uint32_t Index = 0;
    bool Valid = false;
};

template <class T>
void SetMeaning(TUnitMeaning<T>& m, std::uint32_t index, std::uint32_t count, const T* table,
                std::size_t tableSize)
{
    m.Index = index;
    m.Count = count;
    m.Valid = index < tableSize;
    m.Value = m.Valid ? table[index] : T{};
}

// Fills the meaning of every unit value of an RLE kind with 2- or 4-bit units.
template <class T>
void BuildRleMeanings(int compression, const T* table, std::size_t n, TUnitMeaning<T>* lut)
{
    switch (compression) {
    case cdcfRLE_1_2:
        for (std::uint32_t u = 0; u < 4; ++u) {
            if (u & 2)
                SetMeaning(lut[u], 1 + (u & 1), 1, table, n);
            else
                SetMeaning(lut[u], 0, (u & 1) + 1, table, n);
        }
        break;
    case cdcfRLE_1_4:
        for (std::uint32_t u = 0; u < 16; ++u) {
            if (u & 8)
                SetMeaning(lut[u], 1 + (u & 7), 1, table, n);
            else
                SetMeaning(lut[u], 0, (u & 7) + 1, table, n);
        }
        break;
    case cdcfRLE_3_4:
        for (std::uint32_t u = 0; u < 16; ++u) {
            if ((u & 12) == 12)
                SetMeaning(lut[u], 3 + (u & 3), 1, table, n);
            else
                SetMeaning(lut[u], u >> 2, (u & 3) + 1, table, n);
        }
        break;
    default: break;
    }
}

[[noreturn]] void RaiseBadIndex(std::uint32_t index, std::size_t tableSize)
{
    Raise(SMUZColData_BadIndex, {Num(index), Num(static_cast<std::int64_t>(tableSize))});
}

[[noreturn]] void RaiseCodesEnd(std::size_t record, std::size_t records)
{
    Raise(SMUZColData_CodesEnd,
          {Num(static_cast<std::int64_t>(record) + 1), Num(static_cast<std::int64_t>(records))});
}

// Walks the code stream of an RLE kind with 2-, 4- or 8-bit units, handing every code to the
// sink as (first record, meaning, records); a run is clipped at the record count.
template <unsigned Bits, std::size_t K, class T, class Sink>
void WalkRleUnits(const std::uint8_t* codes, std::size_t length, std::size_t records,
                  const TUnitMeaning<T>* lut, std::size_t tableSize, Sink& sink,
                  std::size_t i = 0, std::size_t r = 0)
{
    constexpr unsigned perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    if (r >= records)
        return;
    for (; i < length; ++i) {
        const unsigned b = codes[i];
        for (unsigned k = 0; k < perByte; ++k) {
            const TUnitMeaning<T>& m = lut[(b >> (k * Bits)) & mask];
            if (!m.Valid)
                RaiseBadIndex(m.Index, tableSize);
            std::size_t n = m.Count;
            if (n > records - r)
                n = records - r;
            sink.template PutShort<K>(r, m.Value, n);
            r += n;
            if (r == records)
                return;
        }
    }
    RaiseCodesEnd(r, records);
}

// The run-length kinds with 2- or 4-bit units, for long blocks written into an array: every
// code byte stands for a fixed sequence of at most W records, so a table of the 256 sequences
// lets the loop copy W values per byte and advance by the byte's record count. The last
// records, and a byte holding an invalid code, go through the unit walk.
template <unsigned Bits, std::size_t W, class T>
void WalkRleBytes(const std::uint8_t* codes, std::size_t length, std::size_t records,
                  const TUnitMeaning<T>* lut, std::size_t tableSize, TArraySink<T>& sink)
{
    constexpr unsigned perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    struct TPattern {
        T Values[W];
        std::uint32_t Count;
        bool Valid;
    };
    std::vector<TPattern> patterns(256);
    for (unsigned b = 0; b < 256; ++b) {
        TPattern& p = patterns[b];
        p.Count = 0;
        p.Valid = true;
        for (unsigned k = 0; k < perByte; ++k) {
            const TUnitMeaning<T>& m = lut[(b >> (k * Bits)) & mask];
            p.Valid = p.Valid && m.Valid;
            for (std::uint32_t c = 0; c < m.Count; ++c)
                p.Values[p.Count++] = m.Value;
        }
        for (std::uint32_t c = p.Count; c < W; ++c)
            p.Values[c] = T{};
    }
    std::size_t i = 0;
    std::size_t r = 0;
    T* out = sink.Out;
    while (i < length && r + W <= records) {
        const TPattern& p = patterns[codes[i]];
        if (!p.Valid)
            break;
        if constexpr (W > 8) {
            // Two halves: a byte of single codes needs only the first.
            std::memcpy(out + r, p.Values, 8 * sizeof(T));
            if (p.Count > 8)
                std::memcpy(out + r + 8, p.Values + 8, (W - 8) * sizeof(T));
        } else {
            std::memcpy(out + r, p.Values, sizeof p.Values);
        }
        r += p.Count;
        ++i;
    }
    WalkRleUnits<Bits, 2>(codes, length, records, lut, tableSize, sink, i, r);
}

// RLE_1_8 and RLE_3_8, one byte per code: a byte at or above SingleFrom picks
// V[First + (b - SingleFrom)]; a lower one is a run of V[b >> RunShift] over
// (b and RunMask) + 1 records.
template <unsigned SingleFrom, unsigned First, unsigned RunShift, unsigned RunMask, class T,
          class Sink>
void WalkRle8(const std::uint8_t* codes, std::size_t length, std::size_t records,
              const T* table, std::size_t tableSize, Sink& sink, std::size_t i = 0,
              std::size_t r = 0)
{
    while (r < records) {
        if (i >= length)
            RaiseCodesEnd(r, records);
        const unsigned b = codes[i++];
        if (b >= SingleFrom) {
            const std::size_t index = First + (b - SingleFrom);
            if (index >= tableSize)
                RaiseBadIndex(static_cast<std::uint32_t>(index), tableSize);
            sink.PutOne(r, table[index]);
            ++r;
        } else {
            const std::size_t index = b >> RunShift;
            if (index >= tableSize)
                RaiseBadIndex(static_cast<std::uint32_t>(index), tableSize);
            std::size_t n = (b & RunMask) + 1;
            if (n > records - r)
                n = records - r;
            sink.template PutShort<4>(r, table[index], n);
            r += n;
        }
    }
}

// RLE_1_16: a byte with bit 7 set picks V[1 + (b and 0x7F)]; otherwise a second byte c follows
// and V[0] covers this record and the next b * 256 + c.
template <class T, class Sink>
void WalkRle16(const std::uint8_t* codes, std::size_t length, std::size_t records,
               const T* table, std::size_t tableSize, Sink& sink, std::size_t i = 0,
               std::size_t r = 0)
{
    while (r < records) {
        if (i >= length)
            RaiseCodesEnd(r, records);
        const unsigned b = codes[i++];
        if (b & 0x80) {
            const std::uint32_t index = 1 + (b & 0x7F);
            if (index >= tableSize)
                RaiseBadIndex(index, tableSize);
            sink.PutOne(r, table[index]);
            ++r;
        } else {
            if (i >= length)
                RaiseCodesEnd(r, records);
            if (tableSize == 0)
                RaiseBadIndex(0, tableSize);
            std::size_t n = static_cast<std::size_t>(b) * 256 + codes[i++] + 1;
            if (n > records - r)
                n = records - r;
            sink.template PutShort<4>(r, table[0], n);
            r += n;
        }
    }
}

// ---- run-length kinds into an array --------------------------------------------------------
//
// Where a value other than the run value fills many records, the stream holds one single code
// per record. The array forms therefore look at eight code bytes at once: the single codes
// among them that lead (found with one test on a 64-bit word) are copied without a branch per
// code. Other codes go through a table of the 256 byte values that gives the value and the
// record count of each code, and a fixed number K of copies of the value is written before the
// count is looked at: short runs then need no branch that depends on the data either. Values
// written past a code's own records lie inside the block and are written over by the codes
// that follow, so the fast loops stop some records before the end; the last records go
// through the exact walks above, which also name the culprit of a corrupt code.

// What one code byte means in an array decode. Count 0 marks a code that names a table entry
// the block does not have.
template <class T>
struct TCodeEntry {
    T Value{};
    std::uint32_t Count = 0;
};

// Blocks shorter than this go through the exact walks: building the code table would cost
// more than it saves.
inline constexpr std::size_t MinArrayWalkRecords = 256;

// Values written per code before its count is looked at: four doubles (two 16-byte stores) or
// sixteen bytes; RLE_3_8, whose codes are mostly runs of up to a few records, writes twice as
// many.
template <class T>
inline constexpr std::size_t RleChunk = sizeof(T) == 1 ? 16 : 4;

template <std::size_t K, class T>
inline void PutK(T* o, T v)
{
    for (std::size_t k = 0; k < K; ++k)
        o[k] = v;
}

// The rest of a run of n values at o whose first K are written, with room records left: in
// whole chunks of K while they fit, the last values one by one.
template <std::size_t K, class T>
inline void PutRest(T* o, std::size_t n, std::size_t room, T v)
{
    std::size_t j = K;
    for (; j < n && j + K <= room; j += K)
        PutK<K>(o + j, v);
    for (; j < n; ++j)
        o[j] = v;
}

inline std::uint64_t Load64(const std::uint8_t* p) { return LoadLE<std::uint64_t>(p); }

inline constexpr std::uint64_t EveryByte(std::uint64_t b) { return b * 0x0101010101010101ull; }

// The byte codes (RLE_1_8, RLE_3_8, RLE_1_16) into an array. A byte at or above SingleFrom is
// a single code for V[First + (b - SingleFrom)]; the others are runs (of V[b >> RunShift] over
// (b and RunMask) + 1 records for the one-byte kinds, of V[0] for RLE_1_16, whose run codes
// take a second byte). Grouped looks for stretches of single codes eight bytes at a time
// (the kinds with one run value, whose other values are all single codes); without it every
// code goes through the table one at a time (RLE_3_8, whose three run values make most codes
// runs). K values are written per code before its count is looked at.
template <unsigned SingleFrom, unsigned First, unsigned RunShift, unsigned RunMask, bool TwoByteRuns,
          bool Grouped, std::size_t K, class T>
void WalkRleByteCodesArray(const std::uint8_t* codes, std::size_t length, std::size_t records,
                           const T* table, std::size_t tableSize, TArraySink<T>& sink)
{
    TCodeEntry<T> lut[256];
    for (unsigned b = 0; b < 256; ++b) {
        const bool single = b >= SingleFrom;
        const std::size_t index = single ? First + (b - SingleFrom) : TwoByteRuns ? 0 : b >> RunShift;
        if (index < tableSize) {
            lut[b].Value = table[index];
            lut[b].Count = single ? 1 : TwoByteRuns ? b * 256 + 1 : (b & RunMask) + 1;
        }
    }
    // The single codes: bit 7 (and bit 6 for SingleFrom 192) set; their low bits must stay
    // below the number of table entries left for them. The low bits plus 0x80 - singles reach
    // bit 7 exactly for the bytes that are too large, and no byte carries into the next.
    constexpr std::uint64_t lowBits = 0xFFu - SingleFrom;
    const std::size_t singles =
        tableSize > First ? std::min<std::size_t>(tableSize - First, lowBits + 1) : 0;
    const std::uint64_t lowMask = EveryByte(lowBits);
    const std::uint64_t tooLarge = EveryByte(0x80 - singles);

    T* const out = sink.Out;
    std::size_t i = 0;
    std::size_t r = 0;
    // Each pass takes the single codes that lead the next eight bytes, then one other code.
    // The eight values are written whatever the bytes are; those past the leading singles
    // are written over later.
    while (Grouped && r + 8 + K <= records && i + 9 <= length) {
        const std::uint64_t w = Load64(codes + i);
        const std::uint64_t notSingle =
            SingleFrom == 0x80 ? ~w & EveryByte(0x80) : ~(w & (w << 1)) & EveryByte(0x80);
        const std::uint64_t stop = notSingle | (((w & lowMask) + tooLarge) & EveryByte(0x80));
        const std::uint8_t* c = codes + i;
        T* o = out + r;
        for (std::size_t k = 0; k < 8; ++k)
            o[k] = lut[c[k]].Value;
        if (stop == 0) {
            r += 8;
            i += 8;
            continue;
        }
        const std::size_t leading = static_cast<std::size_t>(std::countr_zero(stop)) / 8;
        r += leading;
        i += leading;
        // codes[i] is a run code or a single code naming a missing entry (count 0).
        const unsigned b = codes[i];
        const TCodeEntry<T>& e = lut[b];
        if (e.Count == 0)
            break;
        PutK<K>(out + r, e.Value);
        std::size_t n = e.Count;
        if constexpr (TwoByteRuns) {
            n += codes[i + 1];
            ++i;
        }
        if (n > K) {
            n = std::min(n, records - r);
            PutRest<K>(out + r, n, records - r, e.Value);
        }
        r += n;
        ++i;
    }
    while (!Grouped && r + K <= records && i < length) {
        const TCodeEntry<T>& e = lut[codes[i]];
        if (e.Count == 0)
            break;
        PutK<K>(out + r, e.Value);
        std::size_t n = e.Count;
        if (n > K) {
            n = std::min(n, records - r);
            PutRest<K>(out + r, n, records - r, e.Value);
        }
        r += n;
        ++i;
    }
    if constexpr (TwoByteRuns)
        WalkRle16(codes, length, records, table, tableSize, sink, i, r);
    else
        WalkRle8<SingleFrom, First, RunShift, RunMask>(codes, length, records, table, tableSize,
                                                        sink, i, r);
}

// RLE_1_4 into an array: four code bytes hold eight units; when all are single codes (bit 3
// set) naming existing entries, their values are copied at once. Otherwise one byte (two
// units, each at most 8 records) is written with 8 copies per unit and no test of the count.
template <class T>
void WalkRle14Array(const std::uint8_t* codes, std::size_t length, std::size_t records,
                    const TUnitMeaning<T>* lut, std::size_t tableSize, TArraySink<T>& sink)
{
    constexpr std::uint32_t singleBits = 0x88888888u;
    const std::uint32_t singles =
        static_cast<std::uint32_t>(tableSize > 1 ? std::min<std::size_t>(tableSize - 1, 8) : 0);
    const std::uint32_t tooLarge = (8 - singles) * 0x11111111u;
    T* const out = sink.Out;
    std::size_t i = 0;
    std::size_t r = 0;
    while (r + 16 <= records) {
        if (i + 4 <= length) {
            const std::uint32_t w = LoadLE<std::uint32_t>(codes + i);
            if ((w & singleBits) == singleBits && (((w & 0x77777777u) + tooLarge) & singleBits) == 0) {
                T* o = out + r;
                for (unsigned k = 0; k < 8; ++k)
                    o[k] = lut[(w >> (4 * k)) & 15].Value;
                r += 8;
                i += 4;
                continue;
            }
        }
        if (i >= length)
            break;
        const unsigned b = codes[i];
        const TUnitMeaning<T>& lo = lut[b & 15];
        const TUnitMeaning<T>& hi = lut[b >> 4];
        if (!lo.Valid || !hi.Valid)
            break;
        PutK<8>(out + r, lo.Value);
        r += lo.Count;
        PutK<8>(out + r, hi.Value);
        r += hi.Count;
        ++i;
    }
    WalkRleUnits<4, 4>(codes, length, records, lut, tableSize, sink, i, r);
}

// The index kinds after their check: one unit of Bits bits per record picks a table entry.
// The table is padded to all unit values so that the loop needs no test.
template <unsigned Bits, class T, class Sink>
void WalkIndexUnits(const std::uint8_t* codes, std::size_t records, const T* padded, Sink& sink)
{
    if constexpr (Bits == 8) {
        sink.PutIndexed(codes, records, padded);
    } else if constexpr (!std::is_same_v<Sink, TRunSink>) {
        // Written through a local pointer: the compiler then keeps it in a register.
        constexpr unsigned perByte = 8 / Bits;
        constexpr unsigned mask = (1u << Bits) - 1;
        const std::size_t full = records / perByte;
        T* out = sink.Out;
        if (records >= 4096) {
            // Long blocks: each code byte expands to a fixed sequence of values, looked up in
            // a table of the 256 sequences and copied whole.
            std::vector<std::array<T, perByte>> expansion(256);
            for (unsigned b = 0; b < 256; ++b)
                for (unsigned k = 0; k < perByte; ++k)
                    expansion[b][k] = padded[(b >> (k * Bits)) & mask];
            for (std::size_t i = 0; i < full; ++i, out += perByte)
                std::memcpy(out, expansion[codes[i]].data(), perByte * sizeof(T));
        } else {
            for (std::size_t i = 0; i < full; ++i, out += perByte) {
                const unsigned b = codes[i];
                for (unsigned k = 0; k < perByte; ++k)
                    out[k] = padded[(b >> (k * Bits)) & mask];
            }
        }
        for (std::size_t j = full * perByte; j < records; ++j)
            sink.PutOne(j, padded[(codes[j / perByte] >> ((j % perByte) * Bits)) & mask]);
    } else {
        constexpr unsigned perByte = 8 / Bits;
        constexpr unsigned mask = (1u << Bits) - 1;
        const std::size_t full = records / perByte;
        for (std::size_t i = 0; i < full; ++i) {
            const unsigned b = codes[i];
            for (unsigned k = 0; k < perByte; ++k)
                sink.PutOne(i * perByte + k, padded[(b >> (k * Bits)) & mask]);
        }
        for (std::size_t j = full * perByte; j < records; ++j)
            sink.PutOne(j, padded[(codes[j / perByte] >> ((j % perByte) * Bits)) & mask]);
    }
}

// Raises for the first unit among the first `records` units that is not below tableSize.
template <unsigned Bits>
void CheckIndexUnits(const std::uint8_t* codes, std::size_t records, std::size_t tableSize)
{
    constexpr unsigned perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    if (tableSize > mask)
        return;
    // A quick pass over whole bytes first; the slow search below only runs to name the
    // culprit.
    bool bad = false;
    if constexpr (Bits == 8) {
        unsigned top = 0;
        for (std::size_t j = 0; j < records; ++j)
            top = std::max<unsigned>(top, codes[j]);
        bad = top >= tableSize;
    } else {
        bool badByte[256];
        for (unsigned b = 0; b < 256; ++b) {
            badByte[b] = false;
            for (unsigned k = 0; k < perByte; ++k)
                badByte[b] = badByte[b] || ((b >> (k * Bits)) & mask) >= tableSize;
        }
        const std::size_t full = records / perByte;
        unsigned any = 0;
        for (std::size_t i = 0; i < full; ++i)
            any |= badByte[codes[i]];
        bad = any != 0;
        for (std::size_t j = full * perByte; j < records && !bad; ++j)
            bad = ((codes[j / perByte] >> ((j % perByte) * Bits)) & mask) >= tableSize;
    }
    if (!bad)
        return;
    for (std::size_t j = 0; j < records; ++j) {
        const unsigned u = (codes[j / perByte] >> ((j % perByte) * Bits)) & mask;
        if (u >= tableSize)
            RaiseBadIndex(u, tableSize);
    }
}

// Units of Bits bits that the index kinds need for the records.
inline std::size_t IndexStreamBytes(int compression, std::size_t records)
{
    switch (compression) {
    case cdcfIDX_1: return (records + 7) / 8;
    case cdcfIDX_2: return (records + 3) / 4;
    case cdcfIDX_4: return (records + 1) / 2;
    default: return records;
    }
}

// The zlib kind into an array: the index bytes are inflated straight into the destination,
// into the last of the bytes its values take, and expanded front to back in place: value j
// covers only bytes that index bytes j and before have left. The indexes are checked in the
// same walk; for a bad one the stream is inflated again on the side, so that the message names
// the first culprit as the check before the walk would. What the destination holds when the
// decode raises is undefined.
// Blocks of doubles from this many records on are written with streaming stores.
inline constexpr std::size_t MinStreamingRecords = std::size_t(1) << 16;

template <class T, class Sink>
[[gnu::noinline]] void DecodeZLibInPlace(const T* table, std::size_t tableSize,
                                         std::span<const std::uint8_t> codes, std::size_t records,
                                         Sink& sink)
{
    T* out = sink.Out;
    std::uint8_t* units = reinterpret_cast<std::uint8_t*>(out) + records * (sizeof(T) - 1);
    InflateExactInto(codes.data(), codes.size(), units, records);
    T padded[256];
    const std::size_t kept = std::min<std::size_t>(tableSize, 256);
    std::copy(table, table + kept, padded);
    std::fill(padded + kept, padded + 256, T{});
    // Eight indexes are loaded before their eight values are stored: the values then cover
    // only index bytes already read, and the loop needs no reload after each store.
    unsigned largest = 0;
    std::size_t j = 0;
    if constexpr (sizeof(T) == 1) {
        // Bytes over a table of their own positions (the table form) are already in place:
        // only the largest index is wanted.
        bool identity = true;
        for (std::size_t k = 0; k < kept; ++k)
            identity = identity && table[k] == static_cast<T>(k);
        if (identity) {
            std::uint8_t top = 0;
            for (; j < records; ++j)
                top = std::max(top, units[j]);
            largest = top;
        }
    }
#if defined(__SSE2__)
    if constexpr (sizeof(T) == 8) {
        // A long block of doubles is far larger than the caches: its values go straight to
        // memory (streaming stores), without reading every line in before it is written.
        if (records >= MinStreamingRecords) {
            for (; j < records && reinterpret_cast<std::uintptr_t>(out + j) % 16 != 0; ++j) {
                const unsigned u = units[j];
                largest = std::max(largest, u);
                out[j] = padded[u];
            }
            for (; j + 8 <= records; j += 8) {
                std::uint64_t eight;
                std::memcpy(&eight, units + j, 8);
                for (unsigned k = 0; k < 8; k += 2) {
                    const unsigned a = static_cast<unsigned>(eight >> (8 * k)) & 0xFF;
                    const unsigned b = static_cast<unsigned>(eight >> (8 * k + 8)) & 0xFF;
                    largest = std::max(largest, std::max(a, b));
                    _mm_stream_pd(reinterpret_cast<double*>(out + j + k),
                                  _mm_set_pd(padded[b], padded[a]));
                }
            }
            _mm_sfence();
        }
    }
#endif
    for (; j + 8 <= records; j += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, units + j, 8);
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned u = static_cast<unsigned>(eight >> (8 * k)) & 0xFF;
            largest = std::max(largest, u);
            out[j + k] = padded[u];
        }
    }
    for (; j < records; ++j) {
        const unsigned u = units[j];
        largest = std::max(largest, u);
        out[j] = padded[u];
    }
    if (largest >= tableSize) {
        const TDynByteArr again = InflateBufferExact(codes.data(), codes.size(), records);
        CheckIndexUnits<8>(again.data(), records, tableSize);
    }
}

// The index kinds and the zlib kind: one table index per record. Kept out of line so that
// its loops are compiled on their own, apart from the run-length walks.
template <class T, class Sink>
[[gnu::noinline]] void DecodeIndexCodes(int compression, const T* table, std::size_t tableSize,
                                        std::span<const std::uint8_t> codes, std::size_t records,
                                        Sink& sink)
{
    const std::uint8_t* units = codes.data();
    TDynByteArr inflated;
    if (compression == cdcfZLib) {
        if constexpr (!std::is_same_v<Sink, TRunSink>)
            return DecodeZLibInPlace(table, tableSize, codes, records, sink);
        inflated = InflateBufferExact(codes.data(), codes.size(), records);
        units = inflated.data();
    } else {
        const std::size_t need = IndexStreamBytes(compression, records);
        if (codes.size() < need) {
            const unsigned bits = compression == cdcfIDX_1   ? 1
                                  : compression == cdcfIDX_2 ? 2
                                  : compression == cdcfIDX_4 ? 4
                                                             : 8;
            RaiseCodesEnd(codes.size() * 8 / bits, records);
        }
    }
    T padded[256];
    const std::size_t kept = std::min<std::size_t>(tableSize, 256);
    std::copy(table, table + kept, padded);
    std::fill(padded + kept, padded + 256, T{});
    switch (compression) {
    case cdcfIDX_1:
        CheckIndexUnits<1>(units, records, tableSize);
        WalkIndexUnits<1>(units, records, padded, sink);
        break;
    case cdcfIDX_2:
        CheckIndexUnits<2>(units, records, tableSize);
        WalkIndexUnits<2>(units, records, padded, sink);
        break;
    case cdcfIDX_4:
        CheckIndexUnits<4>(units, records, tableSize);
        WalkIndexUnits<4>(units, records, padded, sink);
        break;
    default:
        CheckIndexUnits<8>(units, records, tableSize);
        WalkIndexUnits<8>(units, records, padded, sink);
        break;
    }
}

// Produces the records of a mode-2 block from its value table and code stream.
template <class T, class Sink>
void DecodeCodes(int compression, const T* table, std::size_t tableSize,
                 std::span<const std::uint8_t> codes, std::size_t records, Sink& sink)
{
    switch (compression) {
    case cdcfRLE_1_2:
    case cdcfRLE_1_4:
    case cdcfRLE_3_4: {
        TUnitMeaning<T> lut[16];
        BuildRleMeanings(compression, table, tableSize, lut);
        // Long blocks written into an array go byte by byte; the table costs about as much as
        // a few thousand records.
        constexpr bool array = !std::is_same_v<Sink, TRunSink>;
        const bool byBytes = array && records >= 4096;
        if (compression == cdcfRLE_1_2) {
            if constexpr (array)
                if (byBytes)
                    return WalkRleBytes<2, 8>(codes.data(), codes.size(), records, lut,
                                              tableSize, sink);
            WalkRleUnits<2, 2>(codes.data(), codes.size(), records, lut, tableSize, sink);
        } else if (compression == cdcfRLE_1_4) {
            if constexpr (array)
                return WalkRle14Array(codes.data(), codes.size(), records, lut, tableSize,
                                      sink);
            WalkRleUnits<4, 4>(codes.data(), codes.size(), records, lut, tableSize, sink);
        } else {
            if constexpr (array)
                if (byBytes)
                    return WalkRleBytes<4, 8>(codes.data(), codes.size(), records, lut,
                                              tableSize, sink);
            WalkRleUnits<4, 4>(codes.data(), codes.size(), records, lut, tableSize, sink);
        }
        break;
    }
    case cdcfRLE_1_8:
        if constexpr (!std::is_same_v<Sink, TRunSink>)
            if (records >= MinArrayWalkRecords)
                return WalkRleByteCodesArray<0x80, 1, 8, 0x7F, false, true, RleChunk<T>>(
                codes.data(), codes.size(), records, table, tableSize, sink);
        WalkRle8<0x80, 1, 8, 0x7F>(codes.data(), codes.size(), records, table, tableSize, sink);
        break;
    case cdcfRLE_3_8:
        if constexpr (!std::is_same_v<Sink, TRunSink>)
            if (records >= MinArrayWalkRecords)
                return WalkRleByteCodesArray<192, 3, 6, 0x3F, false, false, 2 * RleChunk<T>>(
                codes.data(), codes.size(), records, table, tableSize, sink);
        WalkRle8<192, 3, 6, 0x3F>(codes.data(), codes.size(), records, table, tableSize, sink);
        break;
    case cdcfRLE_1_16:
        if constexpr (!std::is_same_v<Sink, TRunSink>)
            if (records >= MinArrayWalkRecords)
                return WalkRleByteCodesArray<0x80, 1, 0, 0, true, true, RleChunk<T>>(codes.data(), codes.size(), records,
                                                              table, tableSize, sink);
        WalkRle16(codes.data(), codes.size(), records, table, tableSize, sink);
        break;
    case cdcfIDX_1:
    case cdcfIDX_2:
    case cdcfIDX_4:
    case cdcfIDX_8:
    case cdcfZLib:
        DecodeIndexCodes<T>(compression, table, tableSize, codes, records, sink);
        break;
    default: break;
    }
}

// The table entries that codes of the compression can reach: a longer table is read no
// further, so a corrupt table size cannot make the decoder convert or allocate more.
std::size_t UsableTableEntries(int compression, std::size_t n)
{
    std::size_t reach = 256;
    switch (compression) {
    case cdcfRLE_1_2: reach = 3; break;
    case cdcfRLE_1_4: reach = 9; break;
    case cdcfRLE_1_8:
    case cdcfRLE_1_16: reach = 129; break;
    case cdcfRLE_3_4: reach = 7; break;
    case cdcfRLE_3_8: reach = 67; break;
    case cdcfIDX_1: reach = 2; break;
    case cdcfIDX_2: reach = 4; break;
    case cdcfIDX_4: reach = 16; break;
    default: break;
    }
    return std::min(n, reach);
}

std::size_t CheckedRecords(std::int32_t recordCount)
{
    if (recordCount < 0)
        Raise(SMUZColData_BadRecordCount, {Num(recordCount)});
    return static_cast<std::size_t>(recordCount);
}

// The shared path of the double and byte forms.
template <class T>
void DecodeColumnTo(std::span<const std::uint8_t> data, std::span<T> output,
                    std::int32_t recordCount)
{
    const std::size_t records = CheckedRecords(recordCount);
    if (output.size() < records)
        Raise(SMUZColData_OutputTooSmall,
              {Num(static_cast<std::int64_t>(output.size())), Num(recordCount)});
    const TMUZColBlockHead head = ReadColBlockHead(data);
    const std::size_t n = static_cast<std::size_t>(head.Count);
    if (head.Mode == cdmPlain) {
        if (n != records)
            Raise(SMUZColData_CountMismatch, {Num(head.Count), Num(recordCount)});
        DecodeValues<T>(head.Layout, data.data() + head.ValuesPos, n, output.data());
        return;
    }
    const std::size_t used = UsableTableEntries(head.Compression, n);
    std::vector<T> table(used);
    DecodeValues<T>(head.Layout, data.data() + head.ValuesPos, used, table.data());
    TArraySink<T> sink{output.data(), records};
    DecodeCodes<T>(head.Compression, table.data(), used,
                   data.subspan(head.CodesPos, static_cast<std::size_t>(head.CodeLength)),
                   records, sink);
}

} // namespace

const char* ColDataLayoutName(int layout)
{
    static const char* const names[MUZColLayoutCount] = {
        "cdlfBit2", "cdlfBit4", "cdlfUInt1", "cdlfUInt2", "cdlfUInt4",
        "cdlfSInt1", "cdlfSInt2", "cdlfSInt4", "cdlfFlt8"};
    return layout >= 0 && layout < MUZColLayoutCount ? names[layout] : "";
}

const char* ColDataCompressionName(int compression)
{
    static const char* const names[MUZColCompressionCount] = {
        "cdcfNoCompression", "cdcfRLE_1_2", "cdcfRLE_1_4", "cdcfRLE_1_8",
        "cdcfRLE_1_16", "cdcfRLE_3_4", "cdcfRLE_3_8", "cdcfIDX_1",
        "cdcfIDX_2", "cdcfIDX_4", "cdcfIDX_8", "cdcfZLib"};
    return compression >= 0 && compression < MUZColCompressionCount ? names[compression] : "";
}

std::int64_t ColDataLayoutSize(int layout, std::int64_t n)
{
    switch (layout) {
    case cdlfBit2: return (n + 3) / 4;
    case cdlfBit4: return (n + 1) / 2;
    case cdlfUInt1:
    case cdlfSInt1: return n;
    case cdlfUInt2:
    case cdlfSInt2: return 2 * n;
    case cdlfUInt4:
    case cdlfSInt4: return 4 * n;
    case cdlfFlt8: return 8 * n;
    default: return -1;
    }
}

std::int32_t ReadColVarNumber(std::span<const std::uint8_t> data, std::size_t& pos)
{
    auto need = [&](std::size_t bytes) {
        if (pos > data.size() || data.size() - pos < bytes)
            Raise(SMUZColData_Truncated, {Num(static_cast<std::int64_t>(pos + bytes)),
                                          Num(static_cast<std::int64_t>(data.size()))});
    };
    need(1);
    const std::uint8_t b = data[pos++];
    if (b != 255)
        return b;
    need(2);
    const std::uint16_t v = LoadLE<std::uint16_t>(data.data() + pos);
    pos += 2;
    if (v != 65535)
        return v;
    need(4);
    const std::int32_t w = LoadLE<std::int32_t>(data.data() + pos);
    pos += 4;
    return w;
}

TMUZColBlockHead ReadColBlockHead(std::span<const std::uint8_t> data)
{
    TMUZColBlockHead head;
    if (data.size() < 3)
        Raise(SMUZColData_Truncated, {"3", Num(static_cast<std::int64_t>(data.size()))});
    if (data[0] != MUZColBlockVersion)
        throw EVERErr();
    head.Mode = data[1];
    head.Layout = data[2];
    std::size_t pos = 3;
    if ((head.Mode != cdmPlain && head.Mode != cdmTable) || head.Layout >= MUZColLayoutCount)
        Raise(SMUZColData_UnknownFormat, {Num(head.Mode), Num(head.Layout), "-"});
    head.Count = ReadColVarNumber(data, pos);
    if (head.Count < 0)
        Raise(SMUZColData_BadNumber, {Num(head.Count)});
    if (head.Mode == cdmTable) {
        if (pos >= data.size())
            Raise(SMUZColData_Truncated, {Num(static_cast<std::int64_t>(pos + 1)),
                                          Num(static_cast<std::int64_t>(data.size()))});
        head.Compression = data[pos++];
        if (head.Compression == cdcfNoCompression || head.Compression >= MUZColCompressionCount)
            Raise(SMUZColData_UnknownFormat,
                  {Num(head.Mode), Num(head.Layout), Num(head.Compression)});
        head.CodeLength = ReadColVarNumber(data, pos);
        if (head.CodeLength < 0)
            Raise(SMUZColData_BadNumber, {Num(head.CodeLength)});
    }
    head.ValuesPos = pos;
    const std::uint64_t valuesEnd =
        pos + static_cast<std::uint64_t>(ColDataLayoutSize(head.Layout, head.Count));
    const std::uint64_t end = valuesEnd + static_cast<std::uint64_t>(head.CodeLength);
    if (end > data.size())
        Raise(SMUZColData_Truncated,
              {Num(static_cast<std::int64_t>(end)), Num(static_cast<std::int64_t>(data.size()))});
    head.CodesPos = static_cast<std::size_t>(valuesEnd);
    return head;
}

void DecodeColumnToDoubles(std::span<const std::uint8_t> data, std::span<double> output,
                           std::int32_t recordCount)
{
    DecodeColumnTo<double>(data, output, recordCount);
}

void DecodeColumnToBytes(std::span<const std::uint8_t> data, std::span<std::uint8_t> output,
                         std::int32_t recordCount)
{
    DecodeColumnTo<std::uint8_t>(data, output, recordCount);
}

bool DecodeColumnToIndexes(std::span<const std::uint8_t> data, std::span<std::uint8_t> output,
                           std::vector<double>& table, std::int32_t recordCount)
{
    const std::size_t records = CheckedRecords(recordCount);
    if (output.size() < records)
        Raise(SMUZColData_OutputTooSmall,
              {Num(static_cast<std::int64_t>(output.size())), Num(recordCount)});
    const TMUZColBlockHead head = ReadColBlockHead(data);
    // Plain values have no table; a table without a code stream names no entries (the other
    // forms leave its records as they are).
    if (head.Mode != cdmTable || head.Compression == cdcfNoCompression)
        return false;
    const std::size_t used = UsableTableEntries(head.Compression, static_cast<std::size_t>(head.Count));
    table.resize(used);
    DecodeValues<double>(head.Layout, data.data() + head.ValuesPos, used, table.data());
    // The code stream walked over a table of the entries' own positions.
    std::uint8_t positions[256];
    for (std::size_t k = 0; k < used; ++k)
        positions[k] = static_cast<std::uint8_t>(k);
    TArraySink<std::uint8_t> sink{output.data(), records};
    DecodeCodes<std::uint8_t>(head.Compression, positions, used,
                              data.subspan(head.CodesPos, static_cast<std::size_t>(head.CodeLength)),
                              records, sink);
    return true;
}

int DecodeColumnToRuns(std::span<const std::uint8_t> data, TMUZColRunArr& runs,
                       std::int32_t recordCount)
{
    const std::size_t records = CheckedRecords(recordCount);
    runs.clear();
    if (data.size() >= 2 && data[0] == MUZColBlockVersion && data[1] != cdmPlain &&
        data[1] != cdmTable)
        return -1;
    const TMUZColBlockHead head = ReadColBlockHead(data);
    const std::size_t n = static_cast<std::size_t>(head.Count);
    if (head.Mode == cdmPlain) {
        if (n != records)
            Raise(SMUZColData_CountMismatch, {Num(head.Count), Num(recordCount)});
        TDynByteArr values(n);
        DecodeValues<std::uint8_t>(head.Layout, data.data() + head.ValuesPos, n, values.data());
        runs.reserve(n);
        for (std::uint8_t v : values)
            runs.push_back(TMUZColRun{v, 1});
        return static_cast<int>(runs.size());
    }
    const std::size_t used = UsableTableEntries(head.Compression, n);
    TDynByteArr table(used);
    DecodeValues<std::uint8_t>(head.Layout, data.data() + head.ValuesPos, used, table.data());
    const std::span<const std::uint8_t> codes =
        data.subspan(head.CodesPos, static_cast<std::size_t>(head.CodeLength));
    // No more runs than records, nor than codes in the stream.
    std::size_t bound = records;
    if (head.Compression < cdcfIDX_1)
        bound = std::min<std::size_t>(bound, codes.size() * 4);
    runs.reserve(bound);
    TRunSink sink{&runs};
    DecodeCodes<std::uint8_t>(head.Compression, table.data(), used, codes, records, sink);
    return static_cast<int>(runs.size());
}
