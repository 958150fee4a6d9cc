#pragma once
// The print engine the report elements print through, and the cursor they print with.
//
// The engine is the page device: fonts, text at a position, text heights, the breaking of a
// text into the lines of a memo of a given width, page size and margins, new pages. The
// report window drives a printer engine over Qt; the tests record what is printed.
// Positions and sizes are in the engine's own units, y growing down the page.
#include "framework/colors.h"

#include <string>
#include <vector>

struct TMURPageMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A rectangle on the page, right and bottom exclusive.
struct TMURPageRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TMURPageRect&) const = default;
};

class TQORChart;

class IMURPrintEngine {
public:
    virtual ~IMURPrintEngine() = default;
    // Selects the font for the following texts and measurements.
    virtual void SetFont(const std::string& name, int points, bool bold) = 0;
    // The height of the text's line in the current font.
    virtual int TextHeight(const std::string& text) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // The lines of the text laid out as a memo of the width in the current font: CR LF (or a
    // lone LF) breaks a line, a line longer than the width is wrapped.
    virtual std::vector<std::string> BreakLines(const std::string& text, int width) = 0;
    virtual int PageWidth() = 0;
    virtual int PageHeight() = 0;
    virtual TMURPageMargins Margins() = 0;
    // Ends the page and starts the next one.
    virtual void NewPage() = 0;
    // The width of the text in the current font; here one unit per character.
    virtual int TextWidth(const std::string& text);
    // A thin line in the colour (an RGB or system colour); nothing here.
    virtual void DrawLine(int x1, int y1, int x2, int y2, TColor color);
    // Units of the engine per inch across and down the page; 72 here.
    virtual int ResolutionX() { return 72; }
    virtual int ResolutionY() { return 72; }
    // Draws the chart stretched into the rectangle of the current page; nothing here.
    virtual void DrawChart(const TQORChart& chart, const TMURPageRect& rect);
};

// The number of UTF-8 characters of the text.
int MURUtf8Length(const std::string& text);

// A cursor on the engine's current page. It starts at the top left margin of the first page
// and returns there with every new page.
class TMURRepPrinter {
public:
    explicit TMURRepPrinter(IMURPrintEngine& engine);

    IMURPrintEngine& Engine() const { return Engine_; }
    int X = 0;
    int Y = 0;

    // The engine's margins, and the y below which nothing may be printed.
    TMURPageMargins Margins() const { return Engine_.Margins(); }
    int BottomLimit() const;
    // The width between the margins.
    int PrintWidth() const;
    // The height of one line of the current font ("Ag").
    int LineHeight() const;

    // Prints the text at the cursor; the cursor stays (callers print whole lines).
    void Print(const std::string& text);
    // Moves the cursor to the left margin of the next line.
    void LineFeed();
    void NewPage();
    // The number of the current page (1 for the first).
    int PageNumber() const { return Page_; }
    // Where the body of the current page starts: the line below the element title that opened
    // the page; -1 until such a title was printed on it.
    int PageBodyTop = -1;
    // Whether nothing stands below the title of the current page yet.
    bool AtPageBodyTop() const { return PageBodyTop >= 0 && Y <= PageBodyTop; }
    // Whether the last section heading was printed right below the title of its page.
    bool HeadingAtBodyTop = false;

private:
    IMURPrintEngine& Engine_;
    int Page_ = 1;
};
