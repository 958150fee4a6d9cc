/*
 * Paints the program's icon with QPainter at any requested pixel size and gathers seven such
 * pictures into one QIcon, each drawn afresh at its own size rather than scaled from a larger one.
 */
#include "shell/app_icon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

QImage MURAppIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size / 16.0;
    const QRectF area(margin, margin, size - 2 * margin, size - 2 * margin);
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, QColor(0x2e, 0x6f, 0xb7));
    fill.setColorAt(1, QColor(0x16, 0x3a, 0x66));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, size / 6.0, size / 6.0);
    // Three bars of a chart over the letter's baseline.
    painter.setBrush(QColor(0xf5, 0xb8, 0x2e));
    const qreal bar = area.width() / 7.0;
    const qreal bottom = area.bottom() - area.height() / 6.0;
    const qreal heights[] = {0.3, 0.55, 0.8};
    for (int i = 0; i < 3; ++i) {
        // At size 64 the margin is 4 and the area 56 high, so the bars are 11.76, 21.56 and 31.36
        // tall, each 8 wide with gaps of 8.
        const qreal h = area.height() * heights[i] * 0.7;
        painter.drawRect(QRectF(area.left() + bar * (1 + 2 * i), bottom - h, bar, h));
    }
    return image;
}

QIcon MURAppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(MURAppIconImage(size)));
    return icon;
}
