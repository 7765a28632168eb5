// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceFont.h"

#include <QFontDatabase>

namespace {

// Chooses the application font by platform. choose() takes the first family of the platform's list
// that the catalog has, or else the catalog's default family, and puts it on a copy of the default
// font, so size and weight stay. Linux and other systems get nothing, which leaves the font to the
// caller. styleSheet() writes a font as a rule for all widgets.
QFont withFamily(QFont font, const QString &family)
{
    font.setFamily(family);
    return font;
}

QFont firstListed(const QFont &defaultFont, const QStringList &families,
                  const InterfaceFont::Catalog &catalog)
{
    for (const QString &family : families) {
        if (catalog.hasFamily(family)) {
            return withFamily(defaultFont, family);
        }
    }
    return withFamily(defaultFont, catalog.defaultFamily(defaultFont));
}

} // namespace

bool InterfaceFont::SystemCatalog::hasFamily(const QString &family) const
{
    return QFontDatabase().families().contains(family);
}

QString InterfaceFont::SystemCatalog::defaultFamily(const QFont &font) const
{
    return font.defaultFamily();
}

void InterfaceFont::SystemCatalog::insertSubstitution(const QString &family,
                                                      const QString &substitute)
{
    QFont::insertSubstitution(family, substitute);
}

std::optional<QFont> InterfaceFont::choose(Platform platform, const QString &osRelease,
                                           const QFont &defaultFont, Catalog &catalog)
{
    switch (platform) {
    case Platform::Windows:
        return firstListed(defaultFont, {QStringLiteral("Segoe UI"), QStringLiteral("Calibri")},
                           catalog);
    case Platform::MacOS:
        if (needsLucidaSubstitution(osRelease)) {
            // Qt keeps substitutions for the whole application, so this outlasts the call.
            catalog.insertSubstitution(QStringLiteral(".Lucida Grande UI"),
                                       QStringLiteral("Lucida Grande"));
        }
        return firstListed(defaultFont, {QStringLiteral("Lucida Grande")}, catalog);
    case Platform::Linux:
    case Platform::Other:
        break;
    }
    return std::nullopt;
}

bool InterfaceFont::needsLucidaSubstitution(const QString &osRelease)
{
    bool ok = false;
    const double release = osRelease.left(4).toDouble(&ok);
    // Text that is empty or not a number leaves ok false and gets no substitution.
    return ok && release >= 10.9;
}

QString InterfaceFont::styleSheet(const QFont &font)
{
    // Needs a font sized in points, as pointSize() is -1 for one sized in pixels.
    return QStringLiteral(" * {") +
           QStringLiteral("font-family: '%1';font-size: %2pt;")
               .arg(font.family())
               .arg(font.pointSize()) +
           QStringLiteral("}");
}
