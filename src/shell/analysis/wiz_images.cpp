#include "shell/analysis/wiz_images.h"

#include "framework/gui/controls.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

using TGlyph = void (*)(QPainter&, const QColor&);

// The glyph in the colour.
QIcon DrawIcon(TGlyph glyph, const QColor& color)
{
    return QORDrawIcon([&](QPainter& painter) { glyph(painter, color); });
}

QPen Outline(const QColor& c, double width = 1) { return QPen(c.darker(150), width); }

// One-dimensional tables: bars.
void Bars(QPainter& p, const QColor& c)
{
    p.setPen(Outline(c));
    p.setBrush(c.lighter(130));
    p.drawRect(QRectF(1.5, 8.5, 3.5, 6));
    p.drawRect(QRectF(6.25, 4.5, 3.5, 10));
    p.drawRect(QRectF(11, 1.5, 3.5, 13));
}

// Cross tables: a grid.
void Grid(QPainter& p, const QColor& c)
{
    p.setPen(Outline(c));
    p.setBrush(c.lighter(180));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(c.lighter(120));
    p.drawRect(QRectF(1.5, 1.5, 13, 4));
    p.drawRect(QRectF(1.5, 1.5, 4, 13));
    p.drawLine(QPointF(10, 1.5), QPointF(10, 14.5));
    p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
}

// Comparisons over time: a trend line over axes.
void Trend(QPainter& p, const QColor& c)
{
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF line[] = {{3, 11}, {6.5, 6}, {9.5, 9}, {14, 3}};
    p.drawPolyline(line, 4);
}

void Person(QPainter& p, const QColor& c, double x, double y)
{
    p.setPen(Outline(c));
    p.setBrush(c);
    p.drawEllipse(QRectF(x + 2, y, 4, 4));
    QPainterPath body;
    body.moveTo(x, y + 10);
    body.cubicTo(x, y + 4, x + 8, y + 4, x + 8, y + 10);
    body.closeSubpath();
    p.drawPath(body);
}

// Target-group comparisons: two people.
void People(QPainter& p, const QColor& c)
{
    Person(p, c.lighter(150), 6.5, 2.5);
    Person(p, c, 1.5, 5.5);
}

// Joint audiences: two overlapping circles.
void Overlap(QPainter& p, const QColor& c)
{
    p.setPen(Outline(c));
    QColor fill = c.lighter(130);
    fill.setAlpha(150);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 3.5, 9, 9));
    p.drawEllipse(QRectF(5.5, 3.5, 9, 9));
}

// Structures: a pie with a slice cut out.
void Pie(QPainter& p, const QColor& c)
{
    p.setPen(Outline(c));
    p.setBrush(c.lighter(170));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(c);
    p.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, -120 * 16);
}

// Quarter-hours: a clock.
void Clock(QPainter& p, const QColor& c)
{
    p.setPen(Outline(c));
    p.setBrush(c.lighter(180));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(c.darker(150), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
    p.drawLine(QPointF(8, 8), QPointF(11.5, 8));
}

// Media plans: a calendar with marked days.
void Plan(QPainter& p, const QColor& c)
{
    p.setPen(Outline(c));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setBrush(c);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            if ((row + col) % 2 == 0)
                p.drawRect(QRectF(3 + col * 4, 7 + row * 3.5, 2.5, 2.5));
}

// Prices: a coin.
void Coin(QPainter& p, const QColor& c)
{
    p.setPen(Outline(QColor(200, 160, 30)));
    p.setBrush(QColor(240, 200, 60));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.darker(130), 1.5));
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
}

// The optimiser: a gear.
void Gear(QPainter& p, const QColor& c)
{
    p.setPen(Outline(c));
    p.setBrush(c.lighter(130));
    QPainterPath gear;
    for (int i = 0; i < 16; ++i) {
        const double angle = i * M_PI / 8;
        const double r = (i % 2 == 0) ? 7 : 5.2;
        const QPointF at(8 + r * std::cos(angle), 8 + r * std::sin(angle));
        if (i == 0)
            gear.moveTo(at);
        else
            gear.lineTo(at);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(8, 8), 2, 2);
    gear.setFillRule(Qt::OddEvenFill);
    p.drawPath(gear);
}

// Complex questions: a tree of nodes.
void Tree(QPainter& p, const QColor& c)
{
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.drawLine(QPointF(4, 5), QPointF(4, 12));
    p.drawLine(QPointF(4, 8), QPointF(9, 8));
    p.drawLine(QPointF(4, 12), QPointF(9, 12));
    p.setPen(Outline(c));
    p.setBrush(c);
    p.drawRect(QRectF(1.5, 1.5, 5, 4));
    p.setBrush(c.lighter(140));
    p.drawRect(QRectF(9.5, 6, 5, 4));
    p.drawRect(QRectF(9.5, 10.5, 5, 4));
}

const QColor General(90, 110, 140), Press(170, 110, 50), Radio(50, 140, 70), TV(60, 100, 200);

// The icons by image index.
const QList<QIcon>& WizImages()
{
    static const QList<QIcon> images{
        DrawIcon(Bars, General),   // 0 frequencies
        DrawIcon(Grid, General),   // 1 cross tables
        DrawIcon(Trend, General),  // 2 compare waves
        DrawIcon(People, General), // 3 compare target groups
        DrawIcon(Grid, General),   // 4 (spare)
        DrawIcon(Bars, General),   // 5 (spare)
        DrawIcon(Plan, Radio),     // 6 radio media plan
        DrawIcon(Bars, Press),     // 7 readership, ranking
        DrawIcon(Trend, Press),    // 8 press: compare waves
        DrawIcon(People, Press),   // 9 press: compare target groups
        DrawIcon(Overlap, Press),  // 10 coreadership
        DrawIcon(Pie, Press),      // 11 press structures
        DrawIcon(Coin, Press),     // 12 price analysis
        DrawIcon(Plan, Press),     // 13 press media plan
        DrawIcon(Gear, Press),     // 14 media-plan optimiser
        DrawIcon(Tree, General),   // 15 complex questions
        DrawIcon(Overlap, TV),     // 16 coviewing
        DrawIcon(Trend, TV),       // 17 TV: waves, days of the week
        DrawIcon(People, TV),      // 18 TV: compare target groups
        DrawIcon(Clock, TV),       // 19 TV: quarter-hours
        DrawIcon(Pie, TV),         // 20 TV structures
        DrawIcon(Bars, TV),        // 21 TV audience, ranking
        DrawIcon(Bars, Radio),     // 22 radio audience, ranking
        DrawIcon(Overlap, Radio),  // 23 colistening
        DrawIcon(Trend, Radio),    // 24 radio: waves, days of the week
        DrawIcon(People, Radio),   // 25 radio: compare target groups
        DrawIcon(Clock, Radio),    // 26 radio: quarter-hours
        DrawIcon(Pie, Radio),      // 27 radio structures, places, sources
    };
    return images;
}

} // namespace

QIcon MURWizImage(int imageIndex)
{
    const QList<QIcon>& images = WizImages();
    return imageIndex >= 0 && imageIndex < images.size() ? images[imageIndex] : QIcon();
}
