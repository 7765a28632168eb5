// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterColours.h"

#include "qcustomplot.h"

#include <algorithm>
#include <iterator>

namespace {

// Twenty colours told apart at a glance (Sasha Trubetskoy's list of
// distinct colours), in its order: the first ones differ the most.
const QRgb kContrasting[] = {0xE6194B, 0x3CB44B, 0xFFE119, 0x4363D8, 0xF58231, 0x911EB4, 0x42D4F4,
                             0xF032E6, 0xBFEF45, 0xFABED4, 0x469990, 0xDCBEFF, 0x9A6324, 0xFFFAC8,
                             0x800000, 0xAAFFC3, 0x808000, 0xFFD8B1, 0x000075, 0xA9A9A9};
static_assert(std::size(kContrasting) == ClusterColours::kDistinct,
              "one colour per cluster told apart");

// Up to this many clusters the jet map's colours differ plainly.
constexpr int kJetDistinct = 7;

} // namespace

QColor ClusterColours::of(int label, int k)
{
    // Of eight to twenty clusters, the jet map gives neighbours nearly the
    // same colour (three dark reds of thirteen): each gets one of its own.
    if (k > kJetDistinct && k <= kDistinct && label >= 0 && label < k) {
        return QColor::fromRgb(kContrasting[label]);
    }
    QCPColorGradient jet(QCPColorGradient::gpJet);
    jet.setLevelCount(256);
    const double high = std::max(1, k - 1);
    return QColor::fromRgb(jet.color(k > 1 ? label : 0, QCPRange(0, high)));
}
