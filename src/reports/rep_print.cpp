/*
 * Supplies a print engine's fallback measuring and drawing, and moves the report printer's cursor
 * over the page. The printer keeps only cursor and page state and asks the engine for sizes on
 * each call, so the line height follows the font selected at that moment.
 */
#include "reports/rep_print.h"

int MURUtf8Length(const std::string& text)
{
    // For "zł", bytes 7A C5 82, the last byte masks to 80 and is passed over, so the answer is 2.
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Every byte but a continuation byte starts a character.
        if ((b & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

int IMURPrintEngine::TextWidth(const std::string& text) { return MURUtf8Length(text); }

void IMURPrintEngine::DrawLine(int x1, int y1, int x2, int y2, TColor color)
{
    (void)x1, (void)y1, (void)x2, (void)y2, (void)color;
}

void IMURPrintEngine::DrawChart(const TQORChart& chart, const TMURPageRect& rect)
{
    (void)chart, (void)rect;
}

TMURRepPrinter::TMURRepPrinter(IMURPrintEngine& engine) : Engine_(engine)
{
    const TMURPageMargins m = Engine_.Margins();
    X = m.Left;
    Y = m.Top;
}

int TMURRepPrinter::BottomLimit() const { return Engine_.PageHeight() - Engine_.Margins().Bottom; }

int TMURRepPrinter::PrintWidth() const
{
    const TMURPageMargins m = Engine_.Margins();
    return Engine_.PageWidth() - m.Right - m.Left;
}

int TMURRepPrinter::LineHeight() const { return Engine_.TextHeight("Ag"); }

void TMURRepPrinter::Print(const std::string& text) { Engine_.TextOut(X, Y, text); }

void TMURRepPrinter::LineFeed()
{
    Y += LineHeight();
    X = Engine_.Margins().Left;
}

void TMURRepPrinter::NewPage()
{
    Engine_.NewPage();
    ++Page_;
    // Until a title sets it on the new page, AtPageBodyTop answers false.
    PageBodyTop = -1;
    const TMURPageMargins m = Engine_.Margins();
    X = m.Left;
    Y = m.Top;
}
