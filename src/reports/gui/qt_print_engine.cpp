/*
 * Measures, breaks and draws report text and lines with one painter on one printer, in device
 * pixels. SetFont leaves its choice in the painter, and TextHeight, TextWidth, BreakLines and
 * TextOut work with whatever font stands there. The font must therefore be set before measuring
 * and still be the same when the measured lines are drawn.
 */
#include "reports/gui/qt_print_engine.h"

#include "framework/gui/qt_colors.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QStringList>

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string S(const QString& s) { return s.toUtf8().toStdString(); }

} // namespace

TMURQtPrintEngine::TMURQtPrintEngine(QPrinter& printer, QPainter& painter)
    : Printer_(printer), Painter_(painter)
{
}

void TMURQtPrintEngine::SetFont(const std::string& name, int points, bool bold)
{
    QFont font(Q(name), points);
    font.setBold(bold);
    Painter_.setFont(font);
}

int TMURQtPrintEngine::TextHeight(const std::string& text)
{
    (void)text;
    // This is the height of one line in the current font, even for text with line breaks; a caller
    // multiplies it by the number of lines from BreakLines.
    return Painter_.fontMetrics().height();
}

void TMURQtPrintEngine::TextOut(int x, int y, const std::string& text)
{
    Painter_.setPen(QPen(Qt::black));
    // drawText places the baseline at its y, while the caller gives the top of the line, so the
    // ascent is added.
    Painter_.drawText(x, y + Painter_.fontMetrics().ascent(), Q(text));
}

std::vector<std::string> TMURQtPrintEngine::BreakLines(const std::string& text, int width)
{
    const QFontMetrics metrics = Painter_.fontMetrics();
    std::vector<std::string> lines;
    const QStringList paragraphs = Q(text).split('\n');
    for (QString paragraph : paragraphs) {
        // Splitting at LF leaves the CR of a CR LF line end on the paragraph, where it would be
        // measured and drawn.
        if (paragraph.endsWith('\r'))
            paragraph.chop(1);
        QString line;
        // Words are added while the line fits; a word that does not fit starts the next line,
        // and a word wider than the width is cut, wherever it stands.
        for (const QString& word : paragraph.split(' ')) {
            const QString candidate = line.isEmpty() ? word : line + ' ' + word;
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.push_back(S(line));
            line = word;
            // With characters 10 wide and a width of 100, a word of 25 characters gives two lines
            // of 10, and the remaining 5 stay in line for the next words to join. At least one
            // character is cut each time, so the loop ends even when the width is less than a
            // single character.
            while (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
                int fit = 1;
                while (fit < line.size() && metrics.horizontalAdvance(line.left(fit + 1)) <= width)
                    ++fit;
                lines.push_back(S(line.left(fit)));
                line = line.mid(fit);
            }
        }
        // Pushed even when empty, so a blank paragraph keeps its line and empty text gives one
        // empty line.
        lines.push_back(S(line));
    }
    return lines;
}

int TMURQtPrintEngine::PageWidth() { return Printer_.width(); }

int TMURQtPrintEngine::PageHeight() { return Printer_.height(); }

TMURPageMargins TMURQtPrintEngine::Margins()
{
    // The printer's page layout keeps its margins outside the painted area.
    return {};
}

void TMURQtPrintEngine::NewPage() { Printer_.newPage(); }

int TMURQtPrintEngine::TextWidth(const std::string& text)
{
    return Painter_.fontMetrics().horizontalAdvance(Q(text));
}

void TMURQtPrintEngine::DrawLine(int x1, int y1, int x2, int y2, TColor color)
{
    // Width 0 is Qt's cosmetic pen: one device pixel at any scaling.
    Painter_.setPen(QPen(ToQColor(color), 0));
    Painter_.drawLine(x1, y1, x2, y2);
}

int TMURQtPrintEngine::ResolutionX() { return Printer_.logicalDpiX(); }

int TMURQtPrintEngine::ResolutionY() { return Printer_.logicalDpiY(); }
