#pragma once
// The chart model shown on Qt Charts. 3D settings stay in the model and the chart is drawn
// flat.
//
// - Bar series of one kind and mode (side by side, stacked, stacked 100 %) on one value axis
//   become the bar sets of one Qt bar series, so that they stand side by side instead of
//   overlapping. Series on another axis make a Qt bar series of their own, attached to that
//   axis and standing beside the others in each category; a stack holds one axis' values.
// - Areas stacked or stacked to 100 % are drawn between cumulative lower and upper bounds.
// - Null points leave gaps: lines and plain areas are split there, bars get no bar, pies no
//   slice.
// - Each series is drawn against the value axis the model names (left, right or the custom
//   vertical axis; for horizontal bars bottom, top or the custom horizontal axis); categories
//   run along the other direction. An axis is shown only when some active series uses it.
// - Pointers are drawn as scatter markers of the nearest Qt shape; visible marks show values.
//   An axis end that follows the values leaves room for half a marker beyond the lowest and
//   highest values, so that no marker is cut by the plot's edge.
// - A defined point of a line or area with no defined neighbour is drawn as a dot, and a
//   single category gets the room of a bar, so that series of one point each are in sight.
// - Several pies stand side by side in a grid; a pie of one colour is named in the legend by
//   its title.
#include "framework/chart.h"
#include "framework/gui/qt_colors.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;

// Replaces everything the Qt chart shows by the model's series, axes, title and legend.
void FillQChart(QChart& target, const TQORChart& chart);

// A view of a new Qt chart showing the model (objectName "ChartView").
QChartView* CreateChartView(const TQORChart& chart, QWidget* parent = nullptr);

// The chart drawn into an image of the given size in device-independent pixels, at the given
// device pixel ratio.
QImage RenderChart(const TQORChart& chart, QSize size, qreal devicePixelRatio = 1.0);
// The chart laid out at the given size and drawn by the painter from its origin, onto any
// device (an image, an SVG generator); the device is not cleared first.
void RenderChart(const TQORChart& chart, QSize size, QPainter& painter);
