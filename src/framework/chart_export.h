#pragma once
// Export of a chart into a workbook as a native, editable chart.
//
// The chart's labels and values go into one hidden worksheet of the workbook ("ChartData"),
// one block of rows per exported chart: the block's first row holds the chart title and the
// axis titles, the second the series names, then one row per category (its label in column A)
// with one column of values per active series; null points stay blank cells. The chart sheet
// gets a chart over those ranges when the workbook is saved. Chart type, stacking, colours,
// markers, data labels, pens, axes, legend and title follow the chart model; 3D charts are
// exported as their flat counterparts.
#include "framework/chart.h"
#include "framework/workbook.h"

// The name of the hidden worksheet that holds the values of the exported charts.
extern const char* const ChartDataSheetName;

// Copies the chart into the chart sheet of the workbook (see above). A chart without an
// active series writes no block and no chart. Nothing happens without a sheet.
void ExportChartToExcel(TQORExcel& excel, TQORChartSheet* sheet, const TQORChart& chart);

// Line width in points that a pen width gives: 1 hairline (0.25), 2 thin (0.75), 3 medium
// (1.5), any other thick (2.25).
double PenWidthToPoints(int width);
