// A chart printed through the Qt engine into a PDF file: drawn as vectors into its rectangle.
#include "reports/gui/qt_print_engine.h"

#include "framework/chart.h"
#include "parameters/survey_fixture.h"

#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The size of a one-page PDF on which the engine drew the chart (or nothing).
std::uintmax_t PdfSize(const std::string& file, const TQORChart* chart)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setPageSize(QPageSize(QPageSize::A6));
    {
        QPainter painter(&printer);
        TMURQtPrintEngine engine(printer, painter);
        const TMURPageMargins m = engine.Margins();
        engine.TextOut(m.Left, m.Top, "Chart 1");
        if (chart)
            engine.DrawChart(*chart, {m.Left, m.Top + 200, engine.PageWidth() - m.Right, engine.PageHeight() - m.Bottom});
    }
    return std::filesystem::file_size(file);
}

TEST(ChartPrintGui, TheChartIsDrawnIntoItsRectangle)
{
    TTempFolder folder;
    TQORChart chart;
    auto bars = std::make_unique<TBarSeries>();
    bars->Title = "Kobiety";
    for (const char* label : {"styczeń", "luty", "marzec"})
        bars->AddPoint(10 + std::string(label).size(), label);
    bars->AddNull("kwiecień");
    chart.AddSeries(std::move(bars));
    const std::uintmax_t without = PdfSize(folder.File("empty.pdf"), nullptr);
    const std::uintmax_t with = PdfSize(folder.File("chart.pdf"), &chart);
    EXPECT_GT(with, without + 1000);
    // An empty rectangle draws nothing.
    TMURPageRect none{10, 10, 10, 10};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.File("none.pdf")));
    QPainter painter(&printer);
    TMURQtPrintEngine engine(printer, painter);
    EXPECT_NO_THROW(engine.DrawChart(chart, none));
}

} // namespace
