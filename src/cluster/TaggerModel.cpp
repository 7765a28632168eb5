// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggerModel.h"

#include "Fail.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Turns the text files of one folder into tables of tag transitions, counts per word form and
// coarse tags. TaggerModel::load drives it: readStatistics cuts a file into lines, parseLine cuts
// a line into views, and a callback stores the values. Transitions must be read before word
// counts, because they define the tag indexes, and buildIndex must run after the last addForm and
// before the first lookup. The keys in `forms` are views into the bytes held in `sources`, so
// those buffers must live as long as the model.
const char kInstallHint[] =
    "run scripts/install-deps.sh (Debian package liblingua-en-tagger-perl) and build again";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("The tagger model file %1 cannot be read (%2): %3")
                 .arg(path, file.errorString(), QLatin1String(kInstallHint)));
    }
    return file.readAll();
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Parses "KEY: { tag: value, ... }"; false when the line is not of that form.
bool parseLine(std::string_view line, std::string_view &key, TaggerModel::Values &values)
{
    // The key and the tags are views into `line` and last only as long as the bytes behind it.
    // Clearing the caller's vector lets one buffer serve a whole file.
    values.clear();
    size_t afterKey = 0;
    // A quoted key runs to the next double quote, without escapes, so it may itself contain ": {".
    // An unquoted key ends at the first ": {".
    if (!line.empty() && line.front() == '"') {
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos) {
            return false;
        }
        key = line.substr(1, close - 1);
        afterKey = close + 1;
    } else {
        afterKey = line.find(": {");
        if (afterKey == std::string_view::npos) {
            return false;
        }
        key = line.substr(0, afterKey);
    }
    std::string_view rest = trimmed(line.substr(afterKey));
    // The shortest text let through has three characters. As the last one is '}', something is
    // left once the colon is dropped, so front() below is valid.
    if (rest.size() < 3 || rest.front() != ':' || rest.back() != '}') {
        return false;
    }
    rest = trimmed(rest.substr(1));
    if (rest.front() != '{') {
        return false;
    }
    // Drops both braces: "{ vb: 3, nn: 1 }" becomes " vb: 3, nn: 1 ", which the loop cuts at the
    // commas. A trailing comma is accepted, an empty pair between two commas is not.
    rest = rest.substr(1, rest.size() - 2);
    while (!trimmed(rest).empty()) {
        const size_t comma = rest.find(',');
        const std::string_view pair = trimmed(rest.substr(0, comma));
        const size_t colon = pair.find(':');
        if (colon == std::string_view::npos) {
            return false;
        }
        const std::string_view tag = trimmed(pair.substr(0, colon));
        const std::string_view number = trimmed(pair.substr(colon + 1));
        double value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must be consumed to its end, so "3x" is refused, as is an empty number.
        if (tag.empty() || error != std::errc() || end != number.data() + number.size()) {
            return false;
        }
        // Counts and probabilities: finite, not negative, and within a float.
        if (!std::isfinite(value) || value < 0 ||
            value > double(std::numeric_limits<float>::max())) {
            return false;
        }
        values.emplace_back(tag, value);
        if (comma == std::string_view::npos) {
            break;
        }
        rest = rest.substr(comma + 1);
    }
    return !values.empty();
}

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

} // namespace

void TaggerModel::readStatistics(const QString &path, const EntryReader &entry)
{
    // The bytes are a temporary that dies with this call, so a reader used here must copy any key
    // or tag it keeps, as load does through text().
    readStatistics(path, readFile(path), entry);
}

void TaggerModel::readStatistics(const QString &path, const QByteArray &bytes,
                                 const EntryReader &entry)
{
    const std::string_view all(bytes.constData(), static_cast<size_t>(bytes.size()));
    std::string_view key;
    Values values;
    size_t from = 0;
    int lineNumber = 0;
    while (from < all.size()) {
        // Without a final newline, find gives npos and min turns it into the end of the text;
        // `from` then lands one past the end and the loop stops.
        const size_t to = std::min(all.find('\n', from), all.size());
        const std::string_view line = trimmed(all.substr(from, to - from));
        from = to + 1;
        // Counted before the skip below, so that the number in the message matches the line in the
        // file.
        ++lineNumber;
        if (line.empty() || line.substr(0, 3) == "---" || line.front() == '#') {
            continue;
        }
        if (!parseLine(line, key, values)) {
            fail(QStringLiteral("The tagger model file %1 is damaged at line %2: %3")
                     .arg(path)
                     .arg(lineNumber)
                     .arg(QLatin1String(kInstallHint)));
        }
        entry(key, values);
    }
}

TaggerModel::Tag TaggerModel::addTag(const QString &name)
{
    const auto found = tagIndexes.constFind(name);
    if (found != tagIndexes.constEnd()) {
        return static_cast<Tag>(*found);
    }
    // An index must fit the 8-bit Tag: at most 255 names are admitted, with indexes 0 to 254.
    if (tagNames.size() >= 255) {
        fail(QStringLiteral("The tagger model has too many tags"));
    }
    tagIndexes.insert(name, static_cast<int>(tagNames.size()));
    tagNames.push_back(name);
    return static_cast<Tag>(tagNames.size() - 1);
}

TaggerModel TaggerModel::load(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        fail(QStringLiteral("The tagger model folder %1 is missing: %2")
                 .arg(folder, QLatin1String(kInstallHint)));
    }
    TaggerModel model;
    const QString base = folder + QLatin1Char('/');

    // Transitions first: they fix the tag set.
    std::vector<std::pair<int, std::vector<std::pair<int, double>>>> rows;
    // A row can name tags not met before, so the tag count is settled only at the end of the file.
    // Rows are kept aside until the square table can be sized.
    readStatistics(base + QStringLiteral("tags.yml"),
                   [&](std::string_view key, const Values &values) {
                       std::vector<std::pair<int, double>> row;
                       const int from = model.addTag(text(key));
                       for (const auto &[tag, value] : values) {
                           row.emplace_back(model.addTag(text(tag)), value);
                       }
                       rows.emplace_back(from, std::move(row));
                   });
    const size_t n = model.tagNames.size();
    // The previous tag picks the row, the next tag the column, as transition() expects: with n =
    // 40, the pair (2, 5) sits at 2 * 40 + 5 = 85. Unlisted pairs stay 0. Adding a tag after this
    // point would break the row width.
    model.transitions.assign(n * n, 0.0F);
    for (const auto &[from, row] : rows) {
        for (const auto &[to, value] : row) {
            model.transitions[static_cast<size_t>(from) * n + static_cast<size_t>(to)] =
                static_cast<float>(value);
        }
    }

    // The tag set is small: a look-up by the raw name is faster than making a text of it.
    std::vector<std::string> rawNames;
    for (const QString &name : model.tagNames) {
        rawNames.push_back(name.toStdString());
    }
    const auto rawIndex = [&rawNames](std::string_view name) {
        for (size_t i = 0; i < rawNames.size(); ++i) {
            if (rawNames[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // Appends one line's counts as an unbroken run and records its start and length. These are
    // offsets, not pointers, so they stay valid when `counts` grows. A form whose tags are all
    // unknown is still added, with an empty run.
    const auto addEntries = [&model, &rawIndex](std::string_view key, const Values &values) {
        Entry entry;
        entry.begin = static_cast<std::uint32_t>(model.counts.size());
        for (const auto &[tag, value] : values) {
            const int index = rawIndex(tag);
            if (index >= 0) { // a tag no transition knows can never be chosen
                model.counts.push_back({static_cast<Tag>(index), static_cast<float>(value)});
            }
        }
        entry.size = static_cast<std::uint32_t>(model.counts.size()) - entry.begin;
        model.addForm(key, entry);
    };
    model.counts.reserve(100000);
    model.forms.reserve(44000);
    for (const char *name : {"words.yml", "unknown.yml"}) {
        // Stored before parsing, because the views given to addForm point into these bytes. When
        // the vector grows, the QByteArray objects move but their heap data stays, so the first
        // file's views survive the second push.
        model.sources.push_back(readFile(base + QLatin1String(name)));
        readStatistics(base + QLatin1String(name), model.sources.back(), addEntries);
    }
    model.buildIndex();

    const int pp = model.tagIndex(QStringLiteral("pp"));
    const int nn = model.tagIndex(QStringLiteral("nn"));
    // Checked before the casts below, since -1 as a Tag would become 255.
    if (pp < 0 || nn < 0 || model.forms.empty()) {
        fail(QStringLiteral("The tagger model in %1 is incomplete: %2")
                 .arg(folder, QLatin1String(kInstallHint)));
    }
    model.sentenceEnd = static_cast<Tag>(pp);
    model.nounTag = static_cast<Tag>(nn);

    for (const QByteArray &line :
         readFile(base + QStringLiteral("abbreviations.txt")).split('\n')) {
        const QString abbreviation = QString::fromUtf8(line).trimmed();
        if (!abbreviation.isEmpty() && !abbreviation.startsWith(QLatin1Char('#'))) {
            model.abbreviationList << abbreviation;
        }
    }

    // tagmap.txt: "fine COARSE", "fine:word COARSE", or "to+verb COARSE".
    model.coarseOfTag.assign(n, QStringLiteral("X"));
    int lineNumber = 0;
    for (const QByteArray &line : readFile(base + QStringLiteral("tagmap.txt")).split('\n')) {
        ++lineNumber;
        const QStringList fields =
            QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty() || fields[0].startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (fields.size() != 2) {
            fail(QStringLiteral("The tag map %1 is damaged at line %2")
                     .arg(base + QStringLiteral("tagmap.txt"))
                     .arg(lineNumber));
        }
        if (fields[0] == QLatin1String("to+verb")) {
            model.coarseOfToBeforeVerb = fields[1];
        } else if (fields[0].contains(QLatin1Char(':'))) {
            // The key stays whole, as coarse() joins tag, colon and word in the same way for its
            // look-up.
            model.coarseOfWord.insert(fields[0], fields[1]);
        } else if (const int tag = model.tagIndex(fields[0]); tag >= 0) {
            // A map line for a tag outside the transitions is skipped; a tag without a line keeps
            // "X".
            model.coarseOfTag[static_cast<size_t>(tag)] = fields[1];
        }
    }
    return model;
}

namespace {

std::uint32_t hashOf(std::string_view key)
{
    std::uint32_t h = 2166136261U; // FNV-1a
    for (const char c : key) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would change the hash.
        h = (h ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return h;
}

} // namespace

void TaggerModel::addForm(std::string_view key, Entry entry)
{
    forms.emplace_back(key, entry);
}

void TaggerModel::buildIndex()
{
    size_t size = 1;
    // A power of two lets `& mask` stand in for a modulo, and twice the number of forms leaves
    // empty slots, so that probing ends. Three forms give 8 slots; none give a single empty one.
    while (size < forms.size() * 2) {
        size <<= 1;
    }
    formSlots.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < forms.size(); ++i) {
        size_t at = hashOf(forms[i].first) & mask;
        while (formSlots[at] != 0 && forms[formSlots[at] - 1].first != forms[i].first) {
            at = (at + 1) & mask;
        }
        formSlots[at] = static_cast<std::uint32_t>(i + 1); // a repeated key: the later line wins
    }
}

const TaggerModel::Entry *TaggerModel::lookup(std::string_view utf8) const
{
    // Before buildIndex there are no slots, and the mask below would wrap round to all ones.
    if (formSlots.empty()) {
        return nullptr;
    }
    const size_t mask = formSlots.size() - 1;
    // Follows the probe path of buildIndex. An empty slot proves the key absent, because entries
    // are not removed.
    for (size_t at = hashOf(utf8) & mask; formSlots[at] != 0; at = (at + 1) & mask) {
        const auto &form = forms[formSlots[at] - 1];
        if (form.first == utf8) {
            return &form.second;
        }
    }
    return nullptr;
}

const TaggerModel::Entry *TaggerModel::lookup(const QString &form) const
{
    // Most forms are short ASCII: spelled out on the stack without allocating.
    char ascii[64];
    const int n = form.size();
    // A UTF-16 unit below 0x80 is the same single byte in UTF-8, so both paths search for the same
    // key. Forms over 64 units or with other characters take the allocating path.
    if (n <= static_cast<int>(sizeof ascii)) {
        bool plain = true;
        for (int i = 0; i < n && plain; ++i) {
            const ushort c = form[i].unicode();
            plain = c < 0x80;
            ascii[i] = static_cast<char>(c);
        }
        if (plain) {
            return lookup(std::string_view(ascii, static_cast<size_t>(n)));
        }
    }
    const QByteArray utf8 = form.toUtf8();
    return lookup(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString TaggerModel::coarse(Tag tag, const QString &lowerWord, bool nextIsVerb) const
{
    // The most specific rule wins: the word's own exception, then "to" before a verb, then the
    // tag's general entry. The test for empty avoids building a key when there are no exceptions.
    if (!coarseOfWord.isEmpty()) {
        const auto found = coarseOfWord.constFind(tagNames[tag] + QLatin1Char(':') + lowerWord);
        if (found != coarseOfWord.constEnd()) {
            return *found;
        }
    }
    if (nextIsVerb && !coarseOfToBeforeVerb.isEmpty() && tagNames[tag] == QLatin1String("to")) {
        return coarseOfToBeforeVerb;
    }
    return coarseOfTag[tag];
}
