#include "reports/rep_print.h"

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
    PageBodyTop = -1;
    const TMURPageMargins m = Engine_.Margins();
    X = m.Left;
    Y = m.Top;
}
