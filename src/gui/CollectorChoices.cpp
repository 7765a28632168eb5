// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectorChoices.h"

#include "WidgetPlosFields.h"
#include "WidgetPlosQuery.h"
#include "WidgetPlosTree.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

// Moves the settings of the collection panes to and from storage. `save` writes them under one
// group, and `restore` reads the same keys back, leaving a pane as it is when its key is absent.
// `load` fills the panes from a stored collection instead, and leaves the folder alone. The query
// rows and the query line are set in a fixed order, because the rows can rewrite the line.
void CollectorChoices::save(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("collection"));
    settings.setValue(QStringLiteral("folder"), lineEditProjectPath->text());
    settings.setValue(QStringLiteral("limit_hits"), checkBoxMaxHits->isChecked());
    // Kept even when the limit is off, so the number is back when the box is ticked again.
    settings.setValue(QStringLiteral("max_hits"), spinBoxMaxHits->value());
    QStringList ticked;
    for (const WidgetPlosFields::FieldBox &field : plosFields->field_widgets) {
        if (field.box->isChecked()) {
            ticked << field.key;
        }
    }
    // A list that may be empty: an empty QStringList would read back as none.
    settings.setValue(QStringLiteral("fields"), ticked.join(QLatin1Char(',')));
    settings.setValue(QStringLiteral("query"), plosQueryWindow->lineEditQueryViewer->text());
    settings.setValue(QStringLiteral("query_rows"), plosQueryWindow->rows_text());
    // One path to a line, so that a comma within a path does not split it; `restore` splits at the
    // same character.
    settings.setValue(QStringLiteral("subjects"),
                      plosTree->get_active_children().first.join(QLatin1Char('\n')));
    // Without this, keys the caller writes next would land in the "collection" group.
    settings.endGroup();
}

void CollectorChoices::restore(const QSettings &settings) const
{
    const auto value = [&settings](const QString &key) {
        // The group is spelt out in the key because beginGroup cannot be called on const settings.
        return settings.value(QStringLiteral("collection/") + key);
    };
    if (const QVariant folder = value(QStringLiteral("folder")); folder.isValid()) {
        lineEditProjectPath->setText(folder.toString());
        // Shows the start of a long path rather than its end.
        lineEditProjectPath->setCursorPosition(0);
    }
    if (const QVariant limit = value(QStringLiteral("limit_hits")); limit.isValid()) {
        checkBoxMaxHits->setChecked(limit.toBool());
    }
    bool ok = false;
    // `ok` stays false both for an absent key and for text that is no number; the spin box then
    // keeps its value.
    if (const int hits = value(QStringLiteral("max_hits")).toInt(&ok); ok) {
        spinBoxMaxHits->setValue(hits);
    }
    if (const QVariant fields = value(QStringLiteral("fields")); fields.isValid()) {
        // A stored list without fields must give no keys and untick every box, which differs from
        // an absent key, where the boxes stay as they are.
        const QStringList ticked = fields.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const WidgetPlosFields::FieldBox &field : plosFields->field_widgets) {
            field.box->setChecked(ticked.contains(field.key));
        }
    }
    // The rows first, then the line as it was (it may have been edited by
    // hand): typing into a row goes on from the rows that made it.
    if (const QVariant rows = value(QStringLiteral("query_rows")); rows.isValid()) {
        plosQueryWindow->restore_rows(rows.toString());
    }
    if (const QVariant query = value(QStringLiteral("query")); query.isValid()) {
        plosQueryWindow->lineEditQueryViewer->setText(query.toString());
    }
    if (const QVariant subjects = value(QStringLiteral("subjects")); subjects.isValid()) {
        // No callback is given here, unlike in `load`, so this call asks for no word of categories
        // that are missing.
        plosTree->tick_paths(subjects.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
}

void CollectorChoices::load(const CollectionRecord::Stored &record,
                            const std::function<void(const QString &)> &warn) const
{
    // The query comes whole from the record: rows of another query would
    // replace it at the next keystroke.
    plosQueryWindow->clear_rows();
    plosQueryWindow->lineEditQueryViewer->setText(record.query);
    plosQueryWindow->lineEditQueryViewer->setCursorPosition(0);
    // Told once the categories' levels have arrived.
    plosTree->tick_paths(record.subjects, [warn](const QStringList &missing) {
        // This may run after `load` has returned, which is why the lambda holds its own copy of
        // `warn`.
        if (!missing.isEmpty()) {
            warn(QStringLiteral("The categories of that collection could not all be ticked: %1. ")
                     .arg(missing.join(QStringLiteral(", "))));
        }
    });
    for (const WidgetPlosFields::FieldBox &field : plosFields->field_widgets) {
        // Sets and clears alike, so no tick from before the load is left.
        field.box->setChecked(record.fields.contains(field.key));
    }
    // A record without a limit unticks the box and leaves the number in the spin box untouched.
    checkBoxMaxHits->setChecked(record.max_hits.has_value());
    if (record.max_hits) {
        spinBoxMaxHits->setValue(*record.max_hits);
    }
}
