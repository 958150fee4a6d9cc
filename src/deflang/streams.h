#pragma once
// Binary streams and the small routines written on top of them: file and block signatures
// with their version checks, length-prefixed strings (Windows-1250 on disk, UTF-8 in memory),
// masked strings, raw text lines, and whole-buffer zlib inflation.
//
// Every read checks what is left: a stream that ends too early raises EStreamReadError
// and never reads past its end. All multi-byte integers are little-endian.
#include "framework/kernel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// ---------------------------------------------------------------------------------------
// Exceptions

// A stream ended before the bytes asked for, or held a length that cannot be right.
class EStreamReadError : public EQORException {
public:
    EStreamReadError();
};

// A stream refused bytes written to it.
class EStreamWriteError : public EQORException {
public:
    EStreamWriteError();
};

// A file could not be opened; the argument is the file name.
class EFileOpenError : public EQORException {
public:
    explicit EFileOpenError(const std::string& fileName);
};

// A wrong kind of file or block: its signature differs from the expected one.
class ESIGErr : public EQORException {
public:
    ESIGErr();
};

// A file or block in a format version this program does not read.
class EVERErr : public EQORException {
public:
    EVERErr();
};

// A zlib stream that is corrupt, incomplete or inflates to another size than it must.
class EInflateError : public EQORException {
public:
    explicit EInflateError(std::string rawMessage);
};

// ---------------------------------------------------------------------------------------
// Streams

// A positioned sequence of bytes, read and written at the current position.
class TQORStream {
public:
    virtual ~TQORStream() = default;
    TQORStream() = default;
    TQORStream(const TQORStream&) = delete;
    TQORStream& operator=(const TQORStream&) = delete;

    // Reads up to count bytes; returns how many were read (fewer at the end of the stream).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes or raises EStreamWriteError.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t GetSize() const = 0;
    virtual std::int64_t GetPosition() const = 0;
    // Any position from 0 on, also beyond the end (a read there finds nothing); a negative
    // position raises EStreamReadError.
    virtual void SetPosition(std::int64_t position) = 0;
    // Reads up to count bytes at the position given (fewer at the end of the stream, none
    // before 0) without using or moving the stream's own position. Several threads may read
    // so at once while nothing writes to the stream.
    virtual std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const = 0;

    // The bytes from the position to the end (0 when the position lies beyond the end).
    std::int64_t Remaining() const;

    // Exactly count bytes, or EStreamReadError with the position left unchanged.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count) { Write(buffer, count); }

    // Exactly count bytes; the count is checked against what is left before anything is
    // allocated, so a corrupt length cannot make it allocate more than the stream holds.
    TDynByteArr ReadBytes(std::size_t count);
    std::string ReadRaw(std::size_t count);

    std::uint8_t ReadUInt8();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    double ReadDouble();

    void WriteUInt8(std::uint8_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt32(std::int32_t value);
    void WriteDouble(double value);
    void WriteRaw(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
};

// A stream over bytes held in memory; writing past the end extends it (a gap is zero-filled).
class TQORMemoryStream : public TQORStream {
public:
    TQORMemoryStream() = default;
    explicit TQORMemoryStream(TDynByteArr bytes) : Data_(std::move(bytes)) {}
    explicit TQORMemoryStream(const std::string& bytes) : Data_(bytes.begin(), bytes.end()) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t GetSize() const override { return static_cast<std::int64_t>(Data_.size()); }
    std::int64_t GetPosition() const override { return Position_; }
    void SetPosition(std::int64_t position) override;
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const override;

    const TDynByteArr& Bytes() const { return Data_; }
    std::string AsString() const { return std::string(Data_.begin(), Data_.end()); }
    void Clear();

private:
    TDynByteArr Data_;
    std::int64_t Position_ = 0;
};

// A file opened for reading only; it stays open until the stream is destroyed.
class TQORFileStream : public TQORStream {
public:
    // Raises EFileOpenError when the file cannot be opened.
    explicit TQORFileStream(const std::filesystem::path& fileName);
    ~TQORFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    // Always raises EStreamWriteError: the stream is read-only.
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t GetSize() const override { return Size_; }
    std::int64_t GetPosition() const override { return Position_; }
    void SetPosition(std::int64_t position) override;
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const override;

private:
    std::FILE* File_ = nullptr;
    std::int64_t Size_ = 0;
    std::int64_t Position_ = 0;
};

// ---------------------------------------------------------------------------------------
// Signatures

// A GUID in the platform's binary layout: Data1, Data2 and Data3 little-endian, then the
// eight bytes of Data4 in order.
struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};

    bool operator==(const TGUID& other) const = default;
};

// A new random GUID (version 4) from the system's random source.
TGUID CreateGUID();
// Whether every byte of the GUID is zero.
bool IsNullGUID(const TGUID& guid);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hexadecimal digits.
std::string GUIDToString(const TGUID& guid);
// The inverse of GUIDToString (digits in either case); false, with guid untouched, when the
// text is not exactly that form.
bool StringToGUID(const std::string& text, TGUID& guid);

// 4-byte magic number + version byte.
struct TQORMagicSignature {
    std::uint32_t Magic = 0;
    std::uint8_t Version = 0;
};

// 16-byte GUID + version byte.
struct TQORGUIDSignature {
    TGUID Guid;
    std::uint8_t Version = 0;
};

// The signature that opens the long form of a length-prefixed string.
constexpr std::uint32_t StreamStrLongMagic = 0xF32A52BE;

std::uint8_t ReadStreamByte(TQORStream& stream);

TQORMagicSignature ReadMagicSignature(TQORStream& stream);
void WriteMagicSignature(TQORStream& stream, const TQORMagicSignature& sig);
TQORGUIDSignature ReadGUIDSignature(TQORStream& stream);
void WriteGUIDSignature(TQORStream& stream, const TQORGUIDSignature& sig);

// Raise ESIGErr when the two differ.
void CheckSignatureMagic(std::uint32_t a, std::uint32_t b);
void CheckSignatureGUID(const TGUID& a, const TGUID& b);
// Raises EVERErr unless min <= (low byte of version) <= max; returns version unchanged.
int CheckSignatureVersion(int version, std::uint8_t min, std::uint8_t max);

// Read a signature, check its magic or GUID (ESIGErr) and then its version range (EVERErr);
// return the version. The signature read is stored in *sig when sig is given.
std::uint8_t ReadCheckMagicSignature(TQORStream& stream, std::uint32_t magic, std::uint8_t min,
                                     std::uint8_t max, TQORMagicSignature* sig = nullptr);
std::uint8_t ReadCheckGUIDSignature(TQORStream& stream, const TGUID& guid, std::uint8_t min,
                                    std::uint8_t max, TQORGUIDSignature* sig = nullptr);

// ---------------------------------------------------------------------------------------
// Length-prefixed strings: one length byte (0 to 254), or the byte 255, the magic signature
// StreamStrLongMagic version 0 and a signed 32-bit length; then the bytes of the text.

// The length part. A negative long-form length raises EStreamReadError.
std::int32_t ReadStreamStrLen(TQORStream& stream);
void WriteStreamStrLen(TQORStream& stream, std::int32_t length);

// The text's bytes exactly as stored.
std::string ReadStreamRawString(TQORStream& stream);
void WriteStreamRawString(TQORStream& stream, const std::string& bytes);

// The text stored in Windows-1250, handed over as UTF-8 (and back when written; a character
// the code page lacks is written as "?"). The length counts the stored bytes.
std::string ReadStreamString(TQORStream& stream);
void WriteStreamString(TQORStream& stream, const std::string& text);

// The same layout with the stored bytes scrambled (MaskString of the Windows-1250 text).
std::string ReadMaskedString(TQORStream& stream);
void WriteMaskedString(TQORStream& stream, const std::string& text);

// Text without prefix, converted to Windows-1250; nothing for an empty text. The line form
// adds a carriage return and a line feed. The std::string overloads append to a byte buffer.
void WriteStreamText(TQORStream& stream, const std::string& text);
void WriteStreamLine(TQORStream& stream, const std::string& text);
void WriteStreamText(std::string& buffer, const std::string& text);
void WriteStreamLine(std::string& buffer, const std::string& text);

// ---------------------------------------------------------------------------------------
// Inflation of whole zlib streams (RFC 1950) held in memory.

// The largest output InflateBuffer accepts unless told otherwise.
constexpr std::size_t MaxInflatedSize = std::size_t(1) << 30;

// Inflates until the zlib stream ends; bytes after its end are ignored. sizeHint is the
// expected size (0 or less: unknown) and only sizes the first buffer. Raises EInflateError
// when the data are corrupt or end before the zlib stream does, or when the output would
// exceed maxSize.
TDynByteArr InflateBuffer(const std::uint8_t* data, std::size_t size, std::int64_t sizeHint = 0,
                          std::size_t maxSize = MaxInflatedSize);
TDynByteArr InflateBuffer(const TDynByteArr& data, std::int64_t sizeHint = 0,
                          std::size_t maxSize = MaxInflatedSize);

// Inflates a stream that must give exactly expectedSize bytes; more or fewer raise
// EInflateError, as do corrupt or incomplete data.
TDynByteArr InflateBufferExact(const std::uint8_t* data, std::size_t size, std::size_t expectedSize);
TDynByteArr InflateBufferExact(const TDynByteArr& data, std::size_t expectedSize);
// The same into a buffer of expectedSize bytes that the caller provides; what is written
// there when it raises is undefined.
void InflateExactInto(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                      std::size_t expectedSize);
