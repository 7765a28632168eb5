// SPDX-License-Identifier: GPL-3.0-or-later
//
// morvane-makeicons SILK_DIR OUT_DIR
// morvane-makeicons --hicolor OUT_DIR
//
// Lays out the application's icons in OUT_DIR: images taken as they are from
// the Silk icon set, a 32x32 search image made from Silk's magnifier, and the
// window icon, which is drawn here. With --hicolor, the window icon for the
// desktop's icon theme instead: OUT_DIR/SIZExSIZE/apps/morvane.png at the
// usual sizes.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool saveImage(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG")) {
        return false;
    }
    return file.commit();
}

bool copySilkIcon(const QString &silkDir, const QString &outDir, const QString &name)
{
    const QImage image(silkDir + QLatin1Char('/') + name);
    if (image.isNull() || image.size() != QSize(16, 16)) {
        std::fprintf(stderr, "cannot read the 16x16 icon %s from %s\n", qPrintable(name),
                     qPrintable(silkDir));
        return false;
    }
    return saveImage(image, outDir + QLatin1Char('/') + name);
}

bool makeSearchIcon(const QString &silkDir, const QString &outDir)
{
    const QImage magnifier(silkDir + QStringLiteral("/magnifier.png"));
    if (magnifier.isNull()) {
        std::fprintf(stderr, "cannot read magnifier.png from %s\n", qPrintable(silkDir));
        return false;
    }
    // Doubling each pixel keeps the pixel-art outline crisp.
    const QImage search = magnifier.convertToFormat(QImage::Format_ARGB32)
                              .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return saveImage(search, outDir + QStringLiteral("/search.png"));
}

// The window icon: a grey disc holding a page whose lines gather into three
// clusters of dots, for "collect text, then group it".
QImage drawWindowIcon()
{
    QImage image(499, 504, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF disc(12, 14, 475, 475);
    QRadialGradient shade(disc.center() - QPointF(70, 90), 330);
    shade.setColorAt(0.0, QColor(0x9a, 0x9e, 0xa3));
    shade.setColorAt(1.0, QColor(0x4d, 0x51, 0x57));
    p.setPen(QPen(QColor(0x3a, 0x3d, 0x42), 10));
    p.setBrush(shade);
    p.drawEllipse(disc);

    // The page, with a folded corner.
    QPainterPath page;
    page.moveTo(140, 100);
    page.lineTo(300, 100);
    page.lineTo(360, 160);
    page.lineTo(360, 400);
    page.lineTo(140, 400);
    page.closeSubpath();
    QLinearGradient paper(140, 100, 360, 400);
    paper.setColorAt(0.0, QColor(0xfb, 0xfb, 0xfb));
    paper.setColorAt(1.0, QColor(0xdc, 0xde, 0xe1));
    p.setPen(QPen(QColor(0x2f, 0x32, 0x36), 6));
    p.setBrush(paper);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(300, 100);
    fold.lineTo(300, 160);
    fold.lineTo(360, 160);
    p.setBrush(QColor(0xc4, 0xc7, 0xcb));
    p.drawPath(fold);

    // Lines of text.
    p.setPen(QPen(QColor(0x7a, 0x7e, 0x84), 10, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 140 + 32 * i;
        p.drawLine(QPointF(170, y), QPointF(i == 0 ? 270 : 330, y));
    }

    // Three clusters of dots in the lower half of the page.
    const struct
    {
        QPointF centre;
        QColor colour;
    } clusters[] = {{{195, 330}, QColor(0x3b, 0x6e, 0xa8)},
                    {{255, 285}, QColor(0x5a, 0x5e, 0x64)},
                    {{305, 345}, QColor(0x9c, 0x4a, 0x3c)}};
    const QPointF offsets[] = {{0, 0}, {-18, 12}, {16, 14}, {-4, -19}};
    p.setPen(Qt::NoPen);
    for (const auto &cluster : clusters) {
        p.setBrush(cluster.colour);
        for (const QPointF &offset : offsets) {
            p.drawEllipse(cluster.centre + offset, 9, 9);
        }
    }
    p.end();
    return image;
}

// The window icon, square, at each size of the hicolor theme.
bool makeThemeIcons(const QString &outDir)
{
    const QImage drawn = drawWindowIcon();
    const int side = std::min(drawn.width(), drawn.height());
    const QImage square =
        drawn.copy((drawn.width() - side) / 2, (drawn.height() - side) / 2, side, side);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = outDir + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(folder) ||
            !saveImage(square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                       folder + QStringLiteral("/morvane.png"))) {
            std::fprintf(stderr, "cannot write the theme icons to %s\n", qPrintable(folder));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--hicolor") == 0) {
        return makeThemeIcons(QFile::decodeName(argv[2])) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: morvane-makeicons SILK_DIR OUT_DIR\n"
                             "       morvane-makeicons --hicolor OUT_DIR\n");
        return 2;
    }
    const QString silkDir = QFile::decodeName(argv[1]);
    const QString outDir = QFile::decodeName(argv[2]);

    const QStringList fromSilk = {
        QStringLiteral("add.png"),          QStringLiteral("delete.png"),
        QStringLiteral("stop.png"),         QStringLiteral("page_white_get.png"),
        QStringLiteral("folder_add.png"),   QStringLiteral("folder_go.png"),
        QStringLiteral("hourglass.png"),    QStringLiteral("arrow_join.png"),
        QStringLiteral("arrow_divide.png"), QStringLiteral("arrow_undo.png")};
    for (const QString &name : fromSilk) {
        if (!copySilkIcon(silkDir, outDir, name)) {
            return 1;
        }
    }
    if (!makeSearchIcon(silkDir, outDir)) {
        return 1;
    }
    if (!saveImage(drawWindowIcon(), outDir + QStringLiteral("/helvik_grey.png"))) {
        std::fprintf(stderr, "cannot write the window icon to %s\n", qPrintable(outDir));
        return 1;
    }
    return 0;
}
