/*
 * Moves numbers, signatures and strings between memory and byte streams, and unpacks zlib data
 * held in memory. The typed reads go through ReadBuffer, which compares the request with Remaining
 * before it calls the stream's own Read, so a caller gets a whole value or an exception. String
 * routines stack a length prefix, code page conversion and optional masking on top of raw bytes. A
 * stream has one position that sequential reads and writes share, so fields must be read in the
 * order they were written; ReadAt takes its own position instead. Inflation works apart from the
 * streams, on plain buffers, and takes a limit or an exact size from the caller.
 */
#include "deflang/streams.h"

#include "framework/codepage.h"
#include "framework/kernel.h"
#include "framework/scrambler.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>

// ---------------------------------------------------------------------------------------
// Exceptions

EStreamReadError::EStreamReadError()
    : EQORException("<PLK>Błąd odczytu strumienia: dane są niepełne lub uszkodzone.<ENU>Stream read error: the data are incomplete or corrupt.")
{
}

EStreamWriteError::EStreamWriteError()
    : EQORException("<PLK>Błąd zapisu do strumienia.<ENU>Stream write error.")
{
}

EFileOpenError::EFileOpenError(const std::string& fileName)
    : EQORException("<PLK>Nie można otworzyć pliku \"%s\".<ENU>Cannot open file \"%s\".", {fileName})
{
}

ESIGErr::ESIGErr()
    : EQORException("<PLK>Błąd w sygnaturze pliku / strumienia.\\nPrawdopodobnie próba otwarcia pliku innego typu\\n(niż oczekiwany w danej sytuacji).<ENU>Error in file / stream signature.\\nProbably you are trying to open a file of another type\\n(than expected in the current situation).")
{
}

EVERErr::EVERErr()
    : EQORException("<PLK>Błąd w wersji pliku / strumienia.\\nPrawdopodobnie próba otwarcia pliku przygotowanego w nowszej wersji aplikacji,\\nktóry nie może zostać otwarty w tej wersji aplikacji.<ENU>Error in file / stream version.\\nProbably you are trying to open a file that was created in a newer version of the application\\nand that cannot be opened in this version of the application.")
{
}

// The message comes from the caller because one class covers several failures: corrupt data,
// output over a limit, and output larger or smaller than recorded.
EInflateError::EInflateError(std::string rawMessage) : EQORException(std::move(rawMessage)) {}

namespace {

const char* const InflateCorruptMsg =
    "<PLK>Błąd dekompresji: dane skompresowane są uszkodzone lub niepełne.<ENU>Decompression error: the compressed data are corrupt or incomplete.";
const char* const InflateTooLargeMsg =
    "<PLK>Błąd dekompresji: dane rozpakowują się do większego rozmiaru niż zapisany.<ENU>Decompression error: the data inflate to more than their recorded size.";
// Used when the caller's cap is passed, whereas InflateTooLargeMsg is for output that passes a
// size the caller expects exactly.
const char* const InflateOverLimitMsg =
    "<PLK>Błąd dekompresji: dane rozpakowują się do zbyt dużego rozmiaru.<ENU>Decompression error: the data inflate to more than the allowed size.";
const char* const InflateTooSmallMsg =
    "<PLK>Błąd dekompresji: dane rozpakowują się do mniejszego rozmiaru niż zapisany.<ENU>Decompression error: the data inflate to less than their recorded size.";

} // namespace

// ---------------------------------------------------------------------------------------
// TQORStream

std::int64_t TQORStream::Remaining() const
{
    // The position may lie beyond the end: size 10 and position 15 give 0, not -5. The callers
    // cast the result to unsigned, where -5 would turn into a huge count and pass their checks.
    return std::max<std::int64_t>(0, GetSize() - GetPosition());
}

void TQORStream::ReadBuffer(void* buffer, std::size_t count)
{
    // A zero count succeeds at any position, even beyond the end, and never touches buffer.
    if (count == 0)
        return;
    if (static_cast<std::uint64_t>(Remaining()) < count)
        throw EStreamReadError();
    std::int64_t start = GetPosition();
    // Read can still come up short after the check above, for example when a file has shrunk since
    // its size was taken. The position goes back to the start so that a failed read consumes
    // nothing, though buffer may already be partly overwritten.
    if (Read(buffer, count) != count) {
        SetPosition(start);
        throw EStreamReadError();
    }
}

TDynByteArr TQORStream::ReadBytes(std::size_t count)
{
    if (static_cast<std::uint64_t>(Remaining()) < count)
        throw EStreamReadError();
    TDynByteArr bytes(count);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

std::string TQORStream::ReadRaw(std::size_t count)
{
    if (static_cast<std::uint64_t>(Remaining()) < count)
        throw EStreamReadError();
    std::string bytes(count, '\0');
    ReadBuffer(bytes.data(), count);
    return bytes;
}

std::uint8_t TQORStream::ReadUInt8()
{
    std::uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

std::uint16_t TQORStream::ReadUInt16()
{
    std::uint8_t b[2];
    ReadBuffer(b, 2);
    // The low byte comes first: the bytes 34 12 (hex) give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TQORStream::ReadUInt32()
{
    std::uint8_t b[4];
    ReadBuffer(b, 4);
    // Each byte is widened to unsigned 32 bits before the shift; as a plain int, a top byte of
    // 0x80 or more shifted by 24 would run into the sign bit.
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

std::int32_t TQORStream::ReadInt32()
{
    // Same four bytes, reinterpreted as two's complement: FF FF FF FF gives -1.
    return static_cast<std::int32_t>(ReadUInt32());
}

double TQORStream::ReadDouble()
{
    std::uint8_t b[8];
    ReadBuffer(b, 8);
    std::uint64_t bits = 0;
    // Goes from the last byte to the first, so b[7] ends up as the most significant. The bytes 00
    // 00 00 00 00 00 F0 3F build 0x3FF0000000000000, which is 1.0.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[i];
    double d;
    // Copies the bit pattern rather than converting the number; memcpy does this without breaking
    // the aliasing rules.
    std::memcpy(&d, &bits, 8);
    return d;
}

void TQORStream::WriteUInt8(std::uint8_t value)
{
    Write(&value, 1);
}

void TQORStream::WriteUInt16(std::uint16_t value)
{
    // Splitting by shifts fixes the byte order on disk whatever the byte order of the machine.
    std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Write(b, 2);
}

void TQORStream::WriteUInt32(std::uint32_t value)
{
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(value >> (8 * i));
    Write(b, 4);
}

void TQORStream::WriteInt32(std::int32_t value)
{
    WriteUInt32(static_cast<std::uint32_t>(value));
}

void TQORStream::WriteDouble(double value)
{
    std::uint64_t bits;
    // The inverse of ReadDouble: the bit pattern is taken as an integer and sent out lowest byte
    // first, so the value returns without rounding.
    std::memcpy(&bits, &value, 8);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Write(b, 8);
}

// ---------------------------------------------------------------------------------------
// TQORMemoryStream

std::size_t TQORMemoryStream::Read(void* buffer, std::size_t count)
{
    std::int64_t size = GetSize();
    // Position_ may lie beyond the end after SetPosition. Leaving here keeps size - Position_
    // positive, which the unsigned cast below depends on.
    if (Position_ >= size || count == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - Position_));
    std::memcpy(buffer, Data_.data() + Position_, n);
    Position_ += static_cast<std::int64_t>(n);
    return n;
}

std::size_t TQORMemoryStream::ReadAt(std::int64_t position, void* buffer,
                                     std::size_t count) const
{
    const std::int64_t size = GetSize();
    // The same bounds as Read, plus a test for a negative position, since this one comes straight
    // from the caller and has not passed through SetPosition.
    if (position < 0 || position >= size || count == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - position));
    std::memcpy(buffer, Data_.data() + position, n);
    return n;
}

void TQORMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    std::size_t pos = static_cast<std::size_t>(Position_);
    // Written as a subtraction because pos + count could overflow before it was compared.
    if (count > Data_.max_size() - pos)
        throw EStreamWriteError();
    // Grows only when the write passes the end; inside the data it overwrites in place. With 4
    // bytes held and the position at 10, writing 3 bytes makes the size 13 and leaves bytes 4 to 9
    // as the gap.
    if (pos + count > Data_.size())
        Data_.resize(pos + count);
    std::memcpy(Data_.data() + pos, buffer, count);
    Position_ += static_cast<std::int64_t>(count);
}

void TQORMemoryStream::SetPosition(std::int64_t position)
{
    if (position < 0)
        throw EStreamReadError();
    Position_ = position;
}

void TQORMemoryStream::Clear()
{
    Data_.clear();
    // Without this the next write would start at the old position and put a gap before its bytes.
    Position_ = 0;
}

// ---------------------------------------------------------------------------------------
// TQORFileStream

TQORFileStream::TQORFileStream(const std::filesystem::path& fileName)
{
    File_ = std::fopen(fileName.c_str(), "rb");
    if (!File_)
        throw EFileOpenError(fileName.string());
    // A folder opens for reading here but has no bytes to give: it is no file to open.
    struct stat info {};
    // A constructor that throws does not get its destructor run, so each failure path from here on
    // closes the file itself.
    if (fstat(fileno(File_), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(File_);
        File_ = nullptr;
        throw EFileOpenError(fileName.string());
    }
    // The size is measured once, by seeking to the end, and kept in Size_; GetSize and the end
    // checks use that value for the life of the stream.
    if (std::fseek(File_, 0, SEEK_END) != 0 || (Size_ = ftello(File_)) < 0 ||
        std::fseek(File_, 0, SEEK_SET) != 0) {
        std::fclose(File_);
        File_ = nullptr;
        throw EFileOpenError(fileName.string());
    }
}

TQORFileStream::~TQORFileStream()
{
    if (File_)
        std::fclose(File_);
}

std::size_t TQORFileStream::Read(void* buffer, std::size_t count)
{
    if (count == 0 || Position_ >= Size_)
        return 0;
    // SetPosition only records a number, so the file is moved to Position_ here, just before
    // reading. A failed seek is reported as 0 bytes read, which ReadBuffer turns into
    // EStreamReadError.
    if (fseeko(File_, Position_, SEEK_SET) != 0)
        return 0;
    std::size_t n = std::fread(buffer, 1, count, File_);
    Position_ += static_cast<std::int64_t>(n);
    return n;
}

std::size_t TQORFileStream::ReadAt(std::int64_t position, void* buffer,
                                   std::size_t count) const
{
    // pread leaves the descriptor's offset alone, and Read seeks before every read.
    if (position < 0 || position >= Size_ || count == 0)
        return 0;
    // Cuts the request to the bytes between position and the recorded end, so the loop below knows
    // when it has everything.
    count = std::min<std::size_t>(count, static_cast<std::size_t>(Size_ - position));
    const int fd = fileno(File_);
    std::size_t done = 0;
    // pread may return fewer bytes than asked for, so it is repeated from where it stopped. A call
    // interrupted by a signal is tried again; end of file or another error ends the loop, and the
    // caller sees it only as a smaller count.
    while (done < count) {
        const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, count - done,
                                  static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void TQORFileStream::Write(const void*, std::size_t)
{
    throw EStreamWriteError();
}

void TQORFileStream::SetPosition(std::int64_t position)
{
    if (position < 0)
        throw EStreamReadError();
    // Only stored: the file itself is not touched until Read seeks to it.
    Position_ = position;
}

// ---------------------------------------------------------------------------------------
// GUIDs

TGUID CreateGUID()
{
    std::uint8_t bytes[16];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than requested, so the loop collects them until all 16 are
    // there or a call fails.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Fallback when the system call failed: all 16 bytes are drawn again from random_device,
    // including those already received.
    if (got < sizeof bytes) {
        std::random_device device;
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(device());
    }
    TGUID guid;
    std::memcpy(&guid.D1, bytes, 4);
    std::memcpy(&guid.D2, bytes + 4, 2);
    std::memcpy(&guid.D3, bytes + 6, 2);
    std::memcpy(guid.D4, bytes + 8, 8);
    // Replaces the top four bits with the version number and keeps the other twelve random: 0xABCD
    // becomes 0x4BCD.
    guid.D3 = static_cast<std::uint16_t>((guid.D3 & 0x0FFF) | 0x4000); // version 4
    // Forces the top two bits to 10, so the first byte of D4 lies between 0x80 and 0xBF: 0xFF
    // becomes 0xBF.
    guid.D4[0] = static_cast<std::uint8_t>((guid.D4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return guid;
}

bool IsNullGUID(const TGUID& guid) { return guid == TGUID{}; }

std::string GUIDToString(const TGUID& guid)
{
    // The text takes 38 characters and a terminating zero, so 40 bytes are enough.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.D1), static_cast<unsigned>(guid.D2),
                  static_cast<unsigned>(guid.D3), guid.D4[0], guid.D4[1], guid.D4[2], guid.D4[3],
                  guid.D4[4], guid.D4[5], guid.D4[6], guid.D4[7]);
    return buf;
}

namespace {

bool HexDigits(const std::string& text, std::size_t pos, std::size_t count, std::uint64_t& value)
{
    // Builds the number digit by digit, four bits each, so "1F" gives 0x1F. The caller must have
    // checked that pos + count lies within the text, and count may be at most 16. After a false
    // return value holds only the digits before the bad one.
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const int v = HexDigitValue(text[i]);
        if (v < 0)
            return false;
        value = (value << 4) | static_cast<std::uint64_t>(v);
    }
    return true;
}

} // namespace

bool StringToGUID(const std::string& text, TGUID& guid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    // Parsed into a local copy first, so that guid stays untouched when a later digit turns out to
    // be bad.
    TGUID g;
    std::uint64_t v;
    if (!HexDigits(text, 1, 8, v))
        return false;
    g.D1 = static_cast<std::uint32_t>(v);
    if (!HexDigits(text, 10, 4, v))
        return false;
    g.D2 = static_cast<std::uint16_t>(v);
    if (!HexDigits(text, 15, 4, v))
        return false;
    g.D3 = static_cast<std::uint16_t>(v);
    for (std::size_t i = 0; i < 8; ++i) {
        // The first two bytes of D4 stand before the last hyphen, at 20 and 22; the other six
        // follow it, from 25 (i = 2) to 35 (i = 7). The closing brace is at 37.
        std::size_t pos = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
        if (!HexDigits(text, pos, 2, v))
            return false;
        g.D4[i] = static_cast<std::uint8_t>(v);
    }
    guid = g;
    return true;
}

// ---------------------------------------------------------------------------------------
// Signatures

std::uint8_t ReadStreamByte(TQORStream& stream)
{
    return stream.ReadUInt8();
}

TQORMagicSignature ReadMagicSignature(TQORStream& stream)
{
    std::uint8_t b[5];
    // The five bytes are fetched in one call, so a signature cut short raises with the position
    // still at its start.
    stream.ReadBuffer(b, 5);
    TQORMagicSignature sig;
    sig.Magic = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                (std::uint32_t(b[3]) << 24);
    sig.Version = b[4];
    return sig;
}

void WriteMagicSignature(TQORStream& stream, const TQORMagicSignature& sig)
{
    std::uint8_t b[5];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(sig.Magic >> (8 * i));
    b[4] = sig.Version;
    stream.WriteBuffer(b, 5);
}

TQORGUIDSignature ReadGUIDSignature(TQORStream& stream)
{
    std::uint8_t b[17];
    stream.ReadBuffer(b, 17);
    TQORGUIDSignature sig;
    // Mirrors WriteGUIDSignature: D1, D2 and D3 are little-endian and D4 is copied in order. A
    // GUID printed as {00112233-4455-6677-...} therefore starts with the bytes 33 22 11 00 55 44
    // 77 66.
    sig.Guid.D1 = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                  (std::uint32_t(b[3]) << 24);
    sig.Guid.D2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    sig.Guid.D3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    std::memcpy(sig.Guid.D4, b + 8, 8);
    sig.Version = b[16];
    return sig;
}

void WriteGUIDSignature(TQORStream& stream, const TQORGUIDSignature& sig)
{
    std::uint8_t b[17];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(sig.Guid.D1 >> (8 * i));
    b[4] = static_cast<std::uint8_t>(sig.Guid.D2);
    b[5] = static_cast<std::uint8_t>(sig.Guid.D2 >> 8);
    b[6] = static_cast<std::uint8_t>(sig.Guid.D3);
    b[7] = static_cast<std::uint8_t>(sig.Guid.D3 >> 8);
    std::memcpy(b + 8, sig.Guid.D4, 8);
    b[16] = sig.Version;
    stream.WriteBuffer(b, 17);
}

void CheckSignatureMagic(std::uint32_t a, std::uint32_t b)
{
    if (a != b)
        throw ESIGErr();
}

void CheckSignatureGUID(const TGUID& a, const TGUID& b)
{
    if (!(a == b))
        throw ESIGErr();
}

int CheckSignatureVersion(int version, std::uint8_t min, std::uint8_t max)
{
    // Only the low byte is compared, but the whole number is returned: 0x0103 passes a range of 1
    // to 3 because its low byte is 3, and comes back as 0x0103.
    std::uint8_t low = static_cast<std::uint8_t>(version & 0xFF);
    if (low < min || low > max)
        throw EVERErr();
    return version;
}

std::uint8_t ReadCheckMagicSignature(TQORStream& stream, std::uint32_t magic, std::uint8_t min,
                                     std::uint8_t max, TQORMagicSignature* sig)
{
    TQORMagicSignature read = ReadMagicSignature(stream);
    // Stored before the checks, so the caller can look at what was found even when one of them
    // raises.
    if (sig)
        *sig = read;
    // The magic is checked before the version, so a file of another type is reported as ESIGErr
    // and not as a version problem. When a check raises, the stream already stands after the
    // signature.
    CheckSignatureMagic(read.Magic, magic);
    CheckSignatureVersion(read.Version, min, max);
    return read.Version;
}

std::uint8_t ReadCheckGUIDSignature(TQORStream& stream, const TGUID& guid, std::uint8_t min,
                                    std::uint8_t max, TQORGUIDSignature* sig)
{
    TQORGUIDSignature read = ReadGUIDSignature(stream);
    if (sig)
        *sig = read;
    // Same order as in ReadCheckMagicSignature: the kind of data first, then its version.
    CheckSignatureGUID(read.Guid, guid);
    CheckSignatureVersion(read.Version, min, max);
    return read.Version;
}

// ---------------------------------------------------------------------------------------
// Length-prefixed strings

std::int32_t ReadStreamStrLen(TQORStream& stream)
{
    std::uint8_t b = ReadStreamByte(stream);
    // 255 is the marker of the long form, so a one-byte length ends at 254.
    if (b < 255)
        return b;
    // The range 0 to 0 accepts version 0 alone. A long form holding a length below 255 is read as
    // well, though WriteStreamStrLen does not produce one.
    ReadCheckMagicSignature(stream, StreamStrLongMagic, 0, 0);
    std::int32_t length = stream.ReadInt32();
    if (length < 0)
        throw EStreamReadError();
    return length;
}

void WriteStreamStrLen(TQORStream& stream, std::int32_t length)
{
    if (length < 0)
        throw EStreamWriteError();
    // A length of 254 takes one byte. A length of 255 takes ten: the marker, four bytes of magic,
    // the version and four bytes of length.
    if (length <= 254) {
        stream.WriteUInt8(static_cast<std::uint8_t>(length));
        return;
    }
    stream.WriteUInt8(255);
    WriteMagicSignature(stream, TQORMagicSignature{StreamStrLongMagic, 0});
    stream.WriteInt32(length);
}

std::string ReadStreamRawString(TQORStream& stream)
{
    std::int32_t length = ReadStreamStrLen(stream);
    // The cast is sound because ReadStreamStrLen has refused negative lengths. If the text is cut
    // short, ReadRaw raises before it allocates, and the stream stays just after the prefix.
    return stream.ReadRaw(static_cast<std::size_t>(length));
}

void WriteStreamRawString(TQORStream& stream, const std::string& bytes)
{
    // The prefix holds a signed 32-bit length, so longer strings are refused before anything is
    // written; the cast below would otherwise change the number.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EStreamWriteError();
    WriteStreamStrLen(stream, static_cast<std::int32_t>(bytes.size()));
    stream.WriteRaw(bytes);
}

std::string ReadStreamString(TQORStream& stream)
{
    return Win1250ToUtf8(ReadStreamRawString(stream));
}

void WriteStreamString(TQORStream& stream, const std::string& text)
{
    // Converted before the length is taken, because a character that needs several bytes in UTF-8
    // takes one in Windows-1250.
    WriteStreamRawString(stream, Utf8ToWin1250(text));
}

std::string ReadMaskedString(TQORStream& stream)
{
    // Undoes WriteMaskedString in reverse order: the mask covers the Windows-1250 bytes, so it
    // must come off before the conversion to UTF-8.
    return Win1250ToUtf8(UnmaskString(ReadStreamRawString(stream)));
}

void WriteMaskedString(TQORStream& stream, const std::string& text)
{
    WriteStreamRawString(stream, MaskString(Utf8ToWin1250(text)));
}

void WriteStreamText(TQORStream& stream, const std::string& text)
{
    if (!text.empty())
        stream.WriteRaw(Utf8ToWin1250(text));
}

void WriteStreamLine(TQORStream& stream, const std::string& text)
{
    // An empty text still writes the line end, unlike in WriteStreamText.
    stream.WriteRaw(Utf8ToWin1250(text) + "\r\n");
}

void WriteStreamText(std::string& buffer, const std::string& text)
{
    buffer += Utf8ToWin1250(text);
}

void WriteStreamLine(std::string& buffer, const std::string& text)
{
    buffer += Utf8ToWin1250(text);
    buffer += "\r\n";
}

// ---------------------------------------------------------------------------------------
// Inflation

namespace {

// Runs inflate over the whole input into a buffer that grows as needed; stops when the zlib
// stream ends. Raises on corrupt or incomplete input and when the output would pass limit.
TDynByteArr Inflate(const std::uint8_t* data, std::size_t size, std::size_t initial,
                    std::size_t limit, const char* tooLargeMsg)
{
    // Leaves room for limit + 1 below, which would wrap to 0 if limit were the largest size_t.
    limit = std::min(limit, std::numeric_limits<std::size_t>::max() - 1);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EInflateError(InflateCorruptMsg);

    // The growth step: the input size rounded up to a multiple of 256.
    const std::size_t step = std::max<std::size_t>(256, (size + 255) / 256 * 256);
    // A size taken from a file only sizes the first buffer, and never beyond what deflate
    // can produce from this much input (at most about 1032 bytes per input byte).
    const std::size_t reachable = size > (limit / 1032) ? limit : size * 1032 + 256;
    // With a limit of 1 GiB, 100 input bytes that claim to unpack to 1 GiB start with a buffer of
    // at most 103456 bytes (100 * 1032 + 256). If the data really give more, the loop grows the
    // buffer.
    initial = std::min(initial, reachable);
    TDynByteArr out(std::min(std::max<std::size_t>(initial, 1), limit + 1));
    std::size_t inPos = 0, outPos = 0;
    int rc = Z_OK;
    while (true) {
        if (outPos == out.size()) {
            if (out.size() > limit) {
                inflateEnd(&zs);
                throw EInflateError(tooLargeMsg);
            }
            // Grow by at least the step and at least doubling, never past limit + 1 bytes
            // (one byte beyond the limit tells that the output would be too large).
            std::size_t grow = std::max(step, out.size());
            // For a limit of 1000 and a full buffer of 1000 bytes this gives 1001. Output of
            // exactly 1000 bytes then has room to reach its end mark, while a longer one fills the
            // extra byte and is refused.
            std::size_t newSize = std::min(out.size() + grow, limit + 1);
            out.resize(newSize);
        }
        // zlib counts in uInt, which may be narrower than size_t, so larger buffers are passed in
        // pieces.
        std::size_t inChunk = std::min<std::size_t>(size - inPos, std::numeric_limits<uInt>::max());
        std::size_t outChunk = std::min<std::size_t>(out.size() - outPos, std::numeric_limits<uInt>::max());
        // The pointers are set again on each pass because resize may have moved the output buffer;
        // zs keeps the decoder's own state between calls. The cast drops const only to fit zlib's
        // interface.
        zs.next_in = const_cast<Bytef*>(data + inPos);
        zs.avail_in = static_cast<uInt>(inChunk);
        zs.next_out = out.data() + outPos;
        zs.avail_out = static_cast<uInt>(outChunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        // avail_in and avail_out now hold what was left over, so the differences are the bytes
        // consumed and produced.
        inPos += inChunk - zs.avail_in;
        outPos += outChunk - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_OK)
            continue;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0)
            continue; // the output is full: grow it
        // Z_BUF_ERROR with room left means the input ended before the stream did.
        inflateEnd(&zs);
        throw EInflateError(InflateCorruptMsg);
    }
    inflateEnd(&zs);
    // The zlib stream can end in the same call that fills the extra byte, which leaves the loop
    // before its own size check: with a limit of 1000, outPos is then 1001.
    if (outPos > limit)
        throw EInflateError(tooLargeMsg);
    // Drops the unused tail, so the size of the result is the true length of the data.
    out.resize(outPos);
    return out;
}

} // namespace

TDynByteArr InflateBuffer(const std::uint8_t* data, std::size_t size, std::int64_t sizeHint,
                          std::size_t maxSize)
{
    std::size_t initial;
    // The comparison is made in 64 bits, so a large hint is cut to maxSize before it is narrowed
    // to size_t. Without a hint the first buffer follows the input size, rounded up to 256.
    if (sizeHint > 0)
        initial = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(sizeHint), maxSize));
    else
        initial = std::max<std::size_t>(256, (size + 255) / 256 * 256);
    return Inflate(data, size, initial, maxSize, InflateOverLimitMsg);
}

TDynByteArr InflateBuffer(const TDynByteArr& data, std::int64_t sizeHint, std::size_t maxSize)
{
    return InflateBuffer(data.data(), data.size(), sizeHint, maxSize);
}

TDynByteArr InflateBufferExact(const std::uint8_t* data, std::size_t size, std::size_t expectedSize)
{
    // expectedSize serves as both first size and limit, so output that is too long raises inside
    // Inflate and only output that is too short is left to check here.
    TDynByteArr out = Inflate(data, size, expectedSize, expectedSize, InflateTooLargeMsg);
    if (out.size() != expectedSize)
        throw EInflateError(InflateTooSmallMsg);
    return out;
}

void InflateExactInto(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                      std::size_t expectedSize)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EInflateError(InflateCorruptMsg);
    std::size_t inPos = 0, outPos = 0;
    // Once the buffer is full, one byte more tells that the stream is too long.
    std::uint8_t beyond = 0;
    for (;;) {
        // A full buffer does not end the loop: zlib may still have to read the end mark and
        // checksum. From then on it gets a single spare byte as output, so out is never written
        // past expectedSize.
        const bool full = outPos == expectedSize;
        const std::size_t inChunk = std::min<std::size_t>(size - inPos, std::numeric_limits<uInt>::max());
        const std::size_t outChunk =
            full ? 1 : std::min<std::size_t>(expectedSize - outPos, std::numeric_limits<uInt>::max());
        zs.next_in = const_cast<Bytef*>(data + inPos);
        zs.avail_in = static_cast<uInt>(inChunk);
        zs.next_out = full ? &beyond : out + outPos;
        zs.avail_out = static_cast<uInt>(outChunk);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        inPos += inChunk - zs.avail_in;
        const std::size_t produced = outChunk - zs.avail_out;
        // Any byte produced after the buffer is full proves the stream too long. A stream of the
        // right length ends without touching beyond.
        if (full && produced > 0) {
            inflateEnd(&zs);
            throw EInflateError(InflateTooLargeMsg);
        }
        outPos += produced;
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with no output room left only asks for another pass. With room left it means
        // the input ran out before the stream ended, and that falls through to the error below.
        if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0))
            continue;
        inflateEnd(&zs);
        throw EInflateError(InflateCorruptMsg);
    }
    inflateEnd(&zs);
    // Too much output was caught in the loop, so a difference here means the stream ended early.
    if (outPos != expectedSize)
        throw EInflateError(InflateTooSmallMsg);
}

TDynByteArr InflateBufferExact(const TDynByteArr& data, std::size_t expectedSize)
{
    return InflateBufferExact(data.data(), data.size(), expectedSize);
}
