// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QSizeF>

#include <vector>

// Where the numbers of cluster centres go on the plot: numbers of centres
// that lie close would read as one ("1" beside "6" as "16").
class NumberPlaces
{
public:
    // The centre of each number, in pixels: each in `order` takes the
    // nearest place above or below its centre (0, +1, -1, +2, -2, ... lines
    // away, at most four) that no number placed before covers.
    static std::vector<QPointF> spread(const std::vector<QPointF> &centers,
                                       const std::vector<QSizeF> &sizes,
                                       const std::vector<int> &order);
};
