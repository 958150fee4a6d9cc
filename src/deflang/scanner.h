#pragma once
// The table-driven lexical scanner of the system's text languages. It turns a UTF-8 source
// text into tokens (identifiers, keywords and terminal symbols, integers, floats, quoted
// strings, long texts, binary data), skips blanks and comments, keeps the position of every
// token and reports lexical problems as positioned messages instead of stopping.
//
// A language derives a scanner, overrides SetDefaults (calling the inherited one first) and
// CreateTerminalList, and creates it with CreateFromText<TItsScanner>(text, msgList); the
// factories run the virtual set-up that a constructor cannot.
//
// Positions: Pos counts bytes of the source (1-based), so the raw text between two positions
// is Source().substr(a.Pos - 1, b.Pos - a.Pos); Col counts characters. A line ends at CR LF
// or at a lone LF.
#include "deflang/messages.h"
#include "deflang/tokens.h"
#include "framework/objects.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TQORCharSet = std::bitset<256>;

// The set of the given characters.
TQORCharSet MakeCharSet(std::string_view chars);
// The set of the characters from first to last.
TQORCharSet MakeCharRange(unsigned char first, unsigned char last);

QOR_MSG_CLASS(TQORMsg_FatalError_UnexpectedEOF, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Nieoczekiwany koniec pliku.<ENU>Unexpected end of file.");
QOR_MSG_CLASS(TQORMsg_Error_EndOfCommentExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany koniec komentarza.<ENU>End of comment expected.");
QOR_MSG_CLASS(TQORMsg_Error_StringExceedsEOLn, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Tekst nie zakończony pomimo końca linii.<ENU>String exceeds end of line.");
// Arguments: the character and its code as at least three decimal digits.
QOR_MSG_CLASS(TQORMsg_Error_UnknownSymbol, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieznany symbol \"%s\" (kod #%s).<ENU>Unknown symbol \"%s\" (code #%s).");
QOR_MSG_CLASS(TQORMsg_Error_InvalidNumericFormat, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Niedozwolony format liczby.<ENU>Invalid numeric format.");
QOR_MSG_CLASS(TQORMsg_Error_InvalidBinData, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieprawidłowe dane binarne.<ENU>Invalid binary data.");

class TQORScanner : public TQORObject {
public:
    using TProgressEvent = std::function<void(double fraction)>;

    // Prefer the factories below; a scanner made with the constructor alone needs
    // AfterConstruction before use. The message list is not owned and may be null.
    explicit TQORScanner(TQORMsgList* msgList);
    ~TQORScanner() override;

    // Runs SetDefaults, which ends by creating the terminal table.
    virtual void AfterConstruction();

    template <class T = TQORScanner>
    static std::unique_ptr<T> Create(TQORMsgList* msgList)
    {
        auto scanner = std::make_unique<T>(msgList);
        static_cast<TQORScanner&>(*scanner).AfterConstruction();
        return scanner;
    }
    // A scanner over a copy of the text.
    template <class T = TQORScanner>
    static std::unique_ptr<T> CreateFromText(std::string text, TQORMsgList* msgList)
    {
        auto scanner = Create<T>(msgList);
        static_cast<TQORScanner&>(*scanner).SetSource(std::move(text));
        return scanner;
    }
    // A scanner over the rest of the stream, from its current position to its end. The
    // stream is not kept.
    template <class T = TQORScanner>
    static std::unique_ptr<T> CreateFromStream(std::istream& stream, TQORMsgList* msgList)
    {
        return CreateFromText<T>(ReadRestOfStream(stream), msgList);
    }

    // Reads the next token and makes it the current one. A new scanner's current token is
    // the start-of-text token, so callers read the first token themselves. Messages found
    // on the way are recorded once the new token is current, so that a fatal stop leaves
    // the scanner whole.
    virtual const TQORToken* NextToken();
    // Consumes the current token when it is of the class (then PrevToken is that token).
    virtual bool SkipToken(const TQORTokenClass& tokenClass);
    // Consumes the current token when it is an identifier equal to the word (ignoring case
    // unless case-sensitive).
    virtual bool SkipKeyword(std::string_view word);
    // Reads tokens until one of the class or the end; at the end, with report set, records
    // "unexpected end of file". Reporting is set to report meanwhile. True when a token of
    // the class is current.
    virtual bool SkipTo(const TQORTokenClass& tokenClass, bool report);
    // Undoes the last NextToken: the previous token becomes current again and the cursor
    // stands at its start, so the next NextToken reads that token once more. False (nothing
    // changes) when there is no previous token.
    bool StepBack();
    // Goes back (or on) to a remembered position, such as the start of a token read earlier:
    // the tokens read so far are forgotten and the next NextToken reads from that position.
    // Messages found but not yet recorded are dropped.
    void RestartAt(const TQORTextPos& pos);

    // Messages, recorded only while Reporting is on and a list is attached. All but the plain
    // text message go through the list's AddMsg and may raise its fatal stop.
    void AddMsgAt(const TQORMsgClass& msgClass, const TQORTextPos& pos);
    void AddMsg(const TQORMsgClass& msgClass);
    void AddMsgFmtAt(const TQORMsgClass& msgClass, const TQORTextPos& pos, const TDynStringArr& args);
    void AddMsgFmt(const TQORMsgClass& msgClass, const TDynStringArr& args);
    // A plain message with a kind and a bilingual text, appended directly: never raises.
    void AddTextMsgAt(const TQORTextPos& pos, const TQORMsgKind& kind, const std::string& text);

    const TQORToken* Token() const { return Token_.get(); }
    const TQORToken* PrevToken() const { return PrevToken_.get(); }
    const TQORToken* OlderToken() const { return OlderToken_.get(); }
    const TQORTextPos& Cursor() const { return Cursor_; }
    const std::string& Source() const { return Source_; }
    std::int32_t SourceLength() const { return SourceLength_; }
    // The raw source from one position up to another (clamped to the text).
    std::string SourceText(const TQORTextPos& from, const TQORTextPos& to) const;

    TQORMsgList* MsgList() const { return MsgList_; }
    bool Reporting() const { return Reporting_; }
    void SetReporting(bool reporting) { Reporting_ = reporting; }
    bool CaseSensitive() const { return CaseSensitive_; }
    bool LongTexts() const { return LongTexts_; }
    const std::string& LineBreak() const { return LineBreak_; }
    const TQORTerminalList* Terminals() const { return Terminals_.get(); }
    void SetOnProgress(TProgressEvent event) { OnProgress_ = std::move(event); }

protected:
    // The terminal table of the language (an empty one here).
    virtual std::unique_ptr<TQORTerminalList> CreateTerminalList();
    // Sets the character classes, delimiters and comment markers, then the terminal table.
    virtual void SetDefaults();

    // The index of the comment opener that stands at the cursor, or -1.
    virtual int BlockCommentAt() const;
    virtual int LineCommentAt() const;

    // Each returns the token read at the cursor, or null when none stands there.
    virtual std::unique_ptr<TQORToken> ScanBinData();
    virtual std::unique_ptr<TQORToken> ScanIdentifier();
    virtual std::unique_ptr<TQORToken> ScanMultiLineString();
    virtual std::string ScanMultiLineStringBody();
    virtual std::unique_ptr<TQORToken> ScanNumber();
    virtual std::unique_ptr<TQORToken> ScanString();
    virtual std::string ScanStringBody();
    virtual std::unique_ptr<TQORToken> ScanAnyString();
    virtual std::unique_ptr<TQORToken> ScanTerminal();

    virtual void SkipWhitespace();
    virtual void SkipBlanksAndComments();
    virtual void SkipBlockComment(int index);
    virtual void SkipLineComment(int index);

    // Moves the cursor over one character: a whole line break (CR LF, or a lone LF) starts
    // a new line; a UTF-8 continuation byte does not count as a column.
    void AdvanceChar();
    void AdvanceChars(int count);

    bool AtEnd() const { return Cursor_.Pos > SourceLength_; }
    // The byte at the cursor (0 at the end).
    unsigned char CurrentChar() const;
    // True when the source at the cursor begins with the text.
    bool TextAt(std::string_view text) const;
    void SetSource(std::string text);

    TQORCharSet Whitespace_;
    bool CaseSensitive_ = false;
    bool Reporting_ = true;
    TQORTextPos Cursor_;
    std::string LineBreak_;
    TQORCharSet IdentStart_;
    TQORCharSet IdentChars_;
    std::string LongTextOpen_;
    std::string LongTextClose_;
    TQORMsgList* MsgList_;
    std::vector<std::string> BlockCommentOpen_;
    std::vector<std::string> BlockCommentClose_;
    TQORCharSet NumberStart_;
    TQORCharSet NumberChars_;
    TProgressEvent OnProgress_;
    std::string QuoteOpen_;
    std::string QuoteClose_;
    std::vector<std::string> LineCommentOpen_;
    bool LongTexts_ = false;
    std::unique_ptr<TQORTerminalList> Terminals_;

private:
    static std::string ReadRestOfStream(std::istream& stream);
    std::string ScanBody(const std::string& closer, bool singleLine, const TQORMsgClass& unterminated);
    void RecordMsg(std::unique_ptr<TQORMsg> msg, bool direct);
    void FlushDeferredMsgs();

    std::unique_ptr<TQORToken> Token_;
    std::unique_ptr<TQORToken> PrevToken_;
    std::unique_ptr<TQORToken> OlderToken_;
    std::string Source_;
    std::int32_t SourceLength_ = 0;

    // Messages found while NextToken reads a token; recorded when the token is current.
    struct TDeferredMsg {
        std::unique_ptr<TQORMsg> Msg;
        bool Direct;
    };
    bool Deferring_ = false;
    std::vector<TDeferredMsg> Deferred_;
};
