#pragma once
// The print engine of the report elements over Qt: a QPainter on a QPrinter (paper, PDF or a
// preview's printer). Positions are the printer's device pixels inside the printable area;
// fonts are sized in points for the printer's resolution.
#include "reports/rep_print.h"

class QPainter;
class QPrinter;

class TMURQtPrintEngine : public IMURPrintEngine {
public:
    // The painter must be active on the printer for the engine's life.
    TMURQtPrintEngine(QPrinter& printer, QPainter& painter);

    void SetFont(const std::string& name, int points, bool bold) override;
    int TextHeight(const std::string& text) override;
    void TextOut(int x, int y, const std::string& text) override;
    std::vector<std::string> BreakLines(const std::string& text, int width) override;
    int PageWidth() override;
    int PageHeight() override;
    TMURPageMargins Margins() override;
    void NewPage() override;
    int TextWidth(const std::string& text) override;
    void DrawLine(int x1, int y1, int x2, int y2, TColor color) override;
    int ResolutionX() override;
    int ResolutionY() override;
    // Lays the chart out at screen size and draws it scaled into the rectangle, as vectors
    // (qt_print_chart.cpp).
    void DrawChart(const TQORChart& chart, const TMURPageRect& rect) override;

private:
    QPrinter& Printer_;
    QPainter& Painter_;
};
