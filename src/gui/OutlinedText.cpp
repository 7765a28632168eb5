// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutlinedText.h"

OutlinedText::OutlinedText(QCustomPlot *plot, const QColor &outline)
    : QCPItemText(plot), outlineColour(outline)
{}

OutlinedText::~OutlinedText() = default;

void OutlinedText::draw(QCPPainter *painter)
{
    // Copies in the outline's colour a pixel and a half around the text, then
    // the text itself.
    static const QPointF kOffsets[] = {{-1.5, 0}, {1.5, 0}, {0, -1.5}, {0, 1.5},
                                       {-1, -1},  {1, 1},   {-1, 1},   {1, -1}};
    const QColor text = mColor;
    mColor = outlineColour;
    for (const QPointF &offset : kOffsets) {
        painter->save();
        painter->translate(offset);
        QCPItemText::draw(painter);
        painter->restore();
    }
    mColor = text;
    QCPItemText::draw(painter);
}
