// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

// A text item drawn over a thin outline of another colour (white around the
// red numbers of the cluster centres), so that it stays readable over points
// of its own colour. One item, not one per outline copy: a plot of thousands
// of clusters adds and removes its numbers quickly.
class OutlinedText : public QCPItemText
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutlinedText)

public:
    explicit OutlinedText(QCustomPlot *plot, const QColor &outline = Qt::white);
    ~OutlinedText() override;

    QColor outline() const { return outlineColour; }

protected:
    void draw(QCPPainter *painter) override;

private:
    QColor outlineColour;
};
