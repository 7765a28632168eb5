// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberPlaces.h"

#include <QRectF>

#include <algorithm>

// Spreads number labels vertically in one greedy pass: a place once taken is not moved, so numbers
// early in `order` stay nearest their centres. A centre missing from `order` keeps its own
// position.
std::vector<QPointF> NumberPlaces::spread(const std::vector<QPointF> &centers,
                                          const std::vector<QSizeF> &sizes,
                                          const std::vector<int> &order)
{
    std::vector<QPointF> places(centers);
    std::vector<QRectF> taken;
    for (const int c : order) {
        const QPointF pixel = centers[static_cast<size_t>(c)];
        const QSizeF size = sizes[static_cast<size_t>(c)];
        QRectF place;
        for (int step = 0; step < 9; ++step) {
            // Integer division makes steps 0, 1, 2, 3, 4 give 0, +1, -1, +2, -2, ending at -4 for
            // step 8; plus is downwards in pixels.
            const double lines = (step + 1) / 2 * (step % 2 == 1 ? 1.0 : -1.0);
            place = QRectF(QPointF(pixel.x() - size.width() / 2,
                                   pixel.y() + lines * size.height() - size.height() / 2),
                           size);
            if (std::none_of(taken.begin(), taken.end(),
                             [&place](const QRectF &other) { return other.intersects(place); })) {
                break;
            }
        }
        // When all nine places are covered, the last one tried, four lines up, is taken despite
        // the overlap.
        taken.push_back(place);
        places[static_cast<size_t>(c)] = place.center();
    }
    return places;
}
