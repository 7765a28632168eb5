// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Console.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cli {

// The options of a command, each with what it does to the settings it fills:
// the usage lists them all, and a parsed command line is applied in the
// table's order. An option whose value is wrong ends the process with the
// usage, its reason and status 2.
template <class Target>
class OptionTable
{
public:
    // Applies a value; returns why it is wrong, or nothing.
    using Apply = std::function<std::optional<QString>(Target &, const QString &value)>;

    // An option that takes a value.
    void value(const QString &name, const QString &description, const QString &valueName,
               Apply apply)
    {
        entries.push_back({QCommandLineOption(name, description, valueName), std::move(apply)});
    }
    // A switch.
    void flag(const QString &name, const QString &description, std::function<void(Target &)> set)
    {
        entries.push_back({QCommandLineOption(name, description),
                           [set = std::move(set)](Target &target, const QString &) {
                               set(target);
                               return std::optional<QString>();
                           }});
    }

    void addTo(QCommandLineParser &parser) const
    {
        for (const Entry &entry : entries) {
            parser.addOption(entry.option);
        }
    }
    // Applies the options given on the command line.
    void applyTo(const QCommandLineParser &parser, Target &target) const
    {
        for (const Entry &entry : entries) {
            const QString name = entry.option.names().constFirst();
            if (!parser.isSet(name)) {
                continue;
            }
            // A repeated option is applied once per value.
            const QStringList values =
                entry.option.valueName().isEmpty() ? QStringList{QString()} : parser.values(name);
            for (const QString &given : values) {
                if (const std::optional<QString> wrong = entry.apply(target, given)) {
                    usageError(parser, *wrong);
                }
            }
        }
    }

private:
    struct Entry
    {
        QCommandLineOption option;
        Apply apply;
    };
    std::vector<Entry> entries;
};

// A whole number of `minimum` or more (and at most `maximum`), or why `text`
// is none: "--k takes a whole number of 1 or more".
std::optional<QString> wholeNumberInto(int &into, const QString &text, int minimum,
                                       const char *option,
                                       std::optional<int> maximum = std::nullopt);

} // namespace cli
