// Charts on the printer: a Qt chart of the model laid out at the size the rectangle has on a
// screen, then rendered scaled into the rectangle, so that fonts keep their printed size and
// nothing goes through a temporary file.
#include "reports/gui/qt_print_engine.h"

#include "framework/gui/chart_view.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QPrinter>

void TMURQtPrintEngine::DrawChart(const TQORChart& chart, const TMURPageRect& rect)
{
    const QRectF target(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    if (target.width() <= 0 || target.height() <= 0)
        return;
    const qreal scale = Printer_.logicalDpiX() > 0 ? 96.0 / Printer_.logicalDpiX() : 1.0;
    QGraphicsScene scene;
    auto* qchart = new QChart; // owned by the scene
    FillQChart(*qchart, chart);
    qchart->setGeometry(QRectF(QPointF(0, 0), target.size() * scale));
    scene.addItem(qchart);
    scene.setSceneRect(qchart->geometry());
    scene.render(&Painter_, target, scene.sceneRect());
}
