// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosTagger.h"

#include <cmath>
#include <limits>

namespace {

// Turns English text into sentences of tagged tokens: the splitter cuts the text, the tokenizer
// divides each sentence, a search over tag sequences picks the fine tags, and coarse tags are
// derived from those. Both decoders score a token through entry_of, which falls back from the
// written form to a class of unknown words, and add the log of a transition from a table the
// constructor fills once. Later calls only read that table and the model. A transition of
// probability zero is stored as minus infinity, which no sum of finite scores can lift and no
// strict comparison lets win.
constexpr float kImpossible = -std::numeric_limits<float>::infinity();

// ASCII digits only, where QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// One leading sign, then digits mixed with . , : / and -, with at least one digit: "-3,5", "10:30"
// and "1990-95" are numbers, a lone "-" is not.
bool isNumber(const QString &t)
{
    int i = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
    bool digit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            digit = true;
        } else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char(':') &&
                   c != QLatin1Char('/') && c != QLatin1Char('-')) {
            return false;
        }
    }
    return digit;
}

// At least three characters, so that a digit stands before the two-letter ending: "4th" and "21ST"
// pass, "th" does not.
bool isOrdinal(const QString &t)
{
    if (t.size() < 3 || !isDigit(t[0])) {
        return false;
    }
    const QString ending = t.right(2).toLower();
    if (ending != QLatin1String("st") && ending != QLatin1String("nd") &&
        ending != QLatin1String("rd") && ending != QLatin1String("th")) {
        return false;
    }
    for (int i = 0; i < t.size() - 2; ++i) {
        if (!isDigit(t[i])) {
            return false;
        }
    }
    return true;
}

// Characters that are not letters are skipped, so "U.S." counts with its two letters; "I" has only
// one and does not.
bool isAllCapitals(const QString &t)
{
    int letters = 0;
    for (const QChar c : t) {
        if (c.isLetter()) {
            if (!c.isUpper()) {
                return false;
            }
            ++letters;
        }
    }
    return letters >= 2;
}

bool hasLetterOrDigit(const QString &t)
{
    for (const QChar c : t) {
        if (c.isLetterOrNumber()) {
            return true;
        }
    }
    return false;
}

bool adjectiveEnding(const QString &t)
{
    for (const char *ending :
         {"al", "ic", "ive", "ous", "ed", "ful", "less", "able", "ible", "ant", "ent", "ar"}) {
        if (t.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The token must not be empty, as its first character is written to; entry_of deals with the empty
// token before it calls this.
QString lowerFirst(const QString &t)
{
    QString lower = t;
    lower[0] = lower[0].toLower();
    return lower;
}

} // namespace

PosTagger PosTagger::load(const QString &folder)
{
    return PosTagger(TaggerModel::load(folder));
}

// The members are built in the order the header declares them, so statistics already holds the
// model when the splitter, the tokenizer and tagCount read from it. Declaring it after them would
// have them read a member not yet built.
PosTagger::PosTagger(TaggerModel model)
    : statistics(std::move(model))
    , splitter(statistics.abbreviations())
    , words(statistics.abbreviations())
    , tagCount(static_cast<size_t>(statistics.tagCount()))
{
    logTransitions.resize(tagCount * tagCount);
    for (size_t p = 0; p < tagCount; ++p) {
        for (size_t t = 0; t < tagCount; ++t) {
            const float probability =
                statistics.transition(static_cast<Tag>(p), static_cast<Tag>(t));
            // Row p is the previous tag and column t the next one, the layout logTransition
            // indexes: with 40 tags, the step from tag 2 to tag 5 is at 2 * 40 + 5 = 85.
            logTransitions[p * tagCount + t] =
                probability > 0 ? std::log(probability) : kImpossible;
        }
    }
    // The base-form verb tag that coarse_tags looks for in the following token; a model without
    // "vb" falls back to tag 0.
    const int vb = statistics.tagIndex(QStringLiteral("vb"));
    verbBaseTag = static_cast<Tag>(vb >= 0 ? vb : 0);
}

// The first test that matches decides, so the order is part of the result: "1990-95" is a number
// before its hyphen is looked at, "Running" is capitalised before its ending counts, and "nations"
// ends in s before "tion" is tried.
QString PosTagger::unknown_class(const QString &token)
{
    const QString &t = token;
    if (t == QLatin1String("(") || t == QLatin1String("[") || t == QLatin1String("{")) {
        return QStringLiteral("*LRB*");
    }
    if (t == QLatin1String(")") || t == QLatin1String("]") || t == QLatin1String("}")) {
        return QStringLiteral("*RRB*");
    }
    if (isNumber(t)) {
        return QStringLiteral("*NUM*");
    }
    if (isOrdinal(t)) {
        return QStringLiteral("*ORD*");
    }
    if (isAllCapitals(t)) {
        return QStringLiteral("-abr-");
    }
    // Something must stand on both sides of the last hyphen: "-foo" and "foo-" go on to the later
    // tests.
    const int hyphen = t.lastIndexOf(QLatin1Char('-'));
    if (hyphen > 0 && hyphen + 1 < t.size()) {
        return adjectiveEnding(t) ? QStringLiteral("-hyp-adj-") : QStringLiteral("-hyp-");
    }
    // An empty token ends here too, so the first character read below exists.
    if (!hasLetterOrDigit(t)) {
        return QStringLiteral("-sym-");
    }
    if (t[0].isUpper()) {
        return QStringLiteral("-cap-");
    }
    const QString lower = t.toLower();
    if (lower.endsWith(QLatin1String("ing"))) {
        return QStringLiteral("-ing-");
    }
    if (lower.endsWith(QLatin1Char('s'))) {
        return QStringLiteral("-s-");
    }
    if (lower.endsWith(QLatin1String("tion"))) {
        return QStringLiteral("-tion-");
    }
    if (lower.endsWith(QLatin1String("ly"))) {
        return QStringLiteral("-ly-");
    }
    if (lower.endsWith(QLatin1String("ed"))) {
        return QStringLiteral("-ed-");
    }
    return QStringLiteral("-unknown-");
}

// Tries the form as written, then with a small first letter ("The" as "the"), then the last part
// of a hyphenated word, then the class of unknown words. An entry without tags is passed over like
// a missing one, since it would give the decoders no candidate.
const TaggerModel::Entry *PosTagger::entry_of(const QString &token) const
{
    if (token.isEmpty()) {
        return statistics.lookup(QStringLiteral("-sym-"));
    }
    if (const TaggerModel::Entry *known = statistics.lookup(token); known && known->size > 0) {
        return known;
    }
    if (token[0].isUpper()) {
        if (const TaggerModel::Entry *lower = statistics.lookup(lowerFirst(token));
            lower && lower->size > 0) {
            return lower;
        }
    }
    const QString cls = unknown_class(token);
    // A hyphenated word is scored by its last part when that part is known.
    if (cls.startsWith(QLatin1String("-hyp"))) {
        // Both hyphen classes start with "-hyp" and promise a character after the last hyphen, so
        // this part is not empty. "Anglo-Saxon" looks up "Saxon" first, then "saxon".
        const QString last = token.mid(token.lastIndexOf(QLatin1Char('-')) + 1);
        if (const TaggerModel::Entry *part = statistics.lookup(last); part && part->size > 0) {
            return part;
        }
        if (const TaggerModel::Entry *part = statistics.lookup(last.toLower());
            part && part->size > 0) {
            return part;
        }
    }
    if (const TaggerModel::Entry *entry = statistics.lookup(cls); entry && entry->size > 0) {
        return entry;
    }
    return statistics.lookup(QStringLiteral("-unknown-"));
}

// Each token gets a column with one cell per candidate tag, holding the best score of a path that
// ends there and the index of the cell it came from in the column before. Scores are logarithms,
// so products of probabilities become sums and long sentences do not underflow.
std::vector<PosTagger::Tag> PosTagger::tag_tokens(const QStringList &tokens) const
{
    const int n = tokens.size();
    std::vector<Tag> best(static_cast<size_t>(n));
    if (n == 0) {
        return best;
    }
    // Candidates of each position with their scores and back-pointers.
    struct Cell
    {
        Tag tag;
        float score;
        int back;
    };
    std::vector<std::vector<Cell>> lattice(static_cast<size_t>(n));
    // A start column of one cell, the sentence end at score 0. Its back-pointer is not followed,
    // because the walk back stops at the first token.
    std::vector<Cell> previous{{statistics.sentenceEnd, 0.0F, -1}};
    for (int i = 0; i < n; ++i) {
        const TaggerModel::Entry *entry = entry_of(tokens[i]);
        std::vector<Cell> &cells = lattice[static_cast<size_t>(i)];
        bool possible = false;
        if (entry) {
            for (const TaggerModel::TagCount *tc = statistics.begin(*entry);
                 tc != statistics.end(*entry); ++tc) {
                // Adding one makes a count of 0 score log 1 = 0 instead of minus infinity; a count
                // of 3 scores log 4, about 1.39.
                const float emission = std::log(tc->count + 1.0F);
                Cell cell{tc->tag, kImpossible, 0};
                for (size_t p = 0; p < previous.size(); ++p) {
                    // With previous scores -1 and -2 and transitions of 0.1 and 0.5, the sums
                    // before the emission are about -3.30 and -2.69: the second predecessor wins
                    // although its own path scored lower.
                    const float score =
                        previous[p].score + logTransition(previous[p].tag, tc->tag) + emission;
                    if (score > cell.score) {
                        cell.score = score;
                        cell.back = static_cast<int>(p);
                    }
                }
                possible = possible || cell.score > kImpossible;
                cells.push_back(cell);
            }
        }
        if (!possible) {
            // No tag can follow here: a noun, continuing from the best path so far.
            int from = 0;
            for (size_t p = 1; p < previous.size(); ++p) {
                if (previous[p].score > previous[static_cast<size_t>(from)].score) {
                    from = static_cast<int>(p);
                }
            }
            const float base = previous[static_cast<size_t>(from)].score;
            // Replaces the whole column, so the unreachable candidates are gone and the next token
            // has one finite predecessor. The score is carried over without a transition or
            // emission.
            cells.assign(1, Cell{statistics.nounTag, base > kImpossible ? base : 0.0F, from});
        }
        previous = cells;
    }
    int at = 0;
    for (size_t c = 1; c < previous.size(); ++c) {
        if (previous[c].score > previous[static_cast<size_t>(at)].score) {
            at = static_cast<int>(c);
        }
    }
    // The index `at` belongs to the column being read: the tag is taken first, then the
    // back-pointer gives the index for the column before.
    for (int i = n - 1; i >= 0; --i) {
        const Cell &cell = lattice[static_cast<size_t>(i)][static_cast<size_t>(at)];
        best[static_cast<size_t>(i)] = cell.tag;
        at = cell.back;
    }
    return best;
}

// Settles each tag from the one just chosen and does not revise it when later tokens fit badly. A
// token with no entry, or with no reachable tag, becomes a noun as in tag_tokens.
std::vector<PosTagger::Tag> PosTagger::tag_tokens_greedy(const QStringList &tokens) const
{
    std::vector<Tag> tags;
    tags.reserve(static_cast<size_t>(tokens.size()));
    Tag previous = statistics.sentenceEnd;
    for (const QString &token : tokens) {
        const TaggerModel::Entry *entry = entry_of(token);
        Tag chosen = statistics.nounTag;
        float best = kImpossible;
        if (entry) {
            for (const TaggerModel::TagCount *tc = statistics.begin(*entry);
                 tc != statistics.end(*entry); ++tc) {
                const float score = logTransition(previous, tc->tag) + std::log(tc->count + 1.0F);
                if (score > best) {
                    best = score;
                    chosen = tc->tag;
                }
            }
        }
        tags.push_back(chosen);
        previous = chosen;
    }
    return tags;
}

// Needs a tag for each token, at the same index.
QStringList PosTagger::coarse_tags(const QStringList &tokens, const std::vector<Tag> &tags) const
{
    QStringList coarse;
    coarse.reserve(tokens.size());
    for (int i = 0; i < tokens.size(); ++i) {
        // The bound is tested before the tag is read; the last token has no follower, so the
        // answer is false for it.
        const bool nextIsVerb =
            i + 1 < tokens.size() && tags[static_cast<size_t>(i + 1)] == verbBaseTag;
        coarse << statistics.coarse(tags[static_cast<size_t>(i)], tokens[i].toLower(), nextIsVerb);
    }
    return coarse;
}

std::vector<PosTagger::Token> PosTagger::tagged(const QStringList &tokens) const
{
    const std::vector<Tag> tags = tag_tokens(tokens);
    const QStringList coarse = coarse_tags(tokens, tags);
    std::vector<Token> out;
    out.reserve(static_cast<size_t>(tokens.size()));
    for (int i = 0; i < tokens.size(); ++i) {
        out.push_back({tokens[i], tags[static_cast<size_t>(i)], coarse[i]});
    }
    return out;
}

std::vector<PosTagger::Sentence> PosTagger::sentences(const QString &text,
                                                      const std::function<bool()> &goOn) const
{
    std::vector<Sentence> found;
    each_sentence(text, goOn,
                  [&found](Sentence &sentence) { found.push_back(std::move(sentence)); });
    return found;
}

// The whole text is split up front, but tokens are made one sentence at a time. An empty goOn
// means no early end. The sentence is a local that the visitor may move from, as sentences() does.
void PosTagger::each_sentence(const QString &text, const std::function<bool()> &goOn,
                              const std::function<void(Sentence &)> &visit) const
{
    for (const SentenceSplitter::Span &span : splitter.split(text)) {
        if (goOn && !goOn()) {
            break;
        }
        Sentence sentence;
        // The end offset is exclusive: a span from 10 to 25 takes 15 UTF-16 units.
        sentence.text = text.mid(span.begin, span.end - span.begin);
        sentence.tokens = tagged(words.tokenize(sentence.text));
        sentence.begin = span.begin;
        sentence.end = span.end;
        visit(sentence);
    }
}

std::vector<PosTagger::Token> PosTagger::tag_text(const QString &text) const
{
    std::vector<Token> all;
    // The list returned here lives until the loop ends, so its tokens can be moved out rather than
    // copied.
    for (Sentence &sentence : sentences(text)) {
        for (Token &token : sentence.tokens) {
            all.push_back(std::move(token));
        }
    }
    return all;
}
