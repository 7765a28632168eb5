// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <QFont>
#include <QString>

#include <optional>

// The interface font for each platform and the application-wide style sheet
// that carries it. Only the family changes; the point size is the default
// font's on every platform.
class InterfaceFont
{
public:
    // What the font rules ask of the system's fonts; tests give a stand-in.
    class Catalog
    {
    public:
        virtual ~Catalog() = default;
        virtual bool hasFamily(const QString &family) const = 0;
        virtual QString defaultFamily(const QFont &font) const = 0;
        virtual void insertSubstitution(const QString &family, const QString &substitute) = 0;
    };

    // The system's own font database.
    class SystemCatalog : public Catalog
    {
    public:
        bool hasFamily(const QString &family) const override;
        QString defaultFamily(const QFont &font) const override;
        void insertSubstitution(const QString &family, const QString &substitute) override;
    };

    // The font to make the application font, or nothing where the default
    // font stays as it is (Linux and other systems). On macOS it may register
    // the substitution of "Lucida Grande" for ".Lucida Grande UI".
    static std::optional<QFont> choose(Platform platform, const QString &osRelease,
                                       const QFont &defaultFont, Catalog &catalog);

    // Whether a macOS release gets the ".Lucida Grande UI" substitution: its
    // first four characters, read as a number, are at least 10.9. So 10.9.5
    // and 11.6 pass, while 10.15.7 reads as 10.1 and does not.
    static bool needsLucidaSubstitution(const QString &osRelease);

    static QString styleSheet(const QFont &font);
};
