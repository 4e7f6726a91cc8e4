/*
 * Holds a search condition as a tree of shared, unchanging nodes, with comparisons of one column
 * as leaves and chains of AND and OR above them. The tree is answered in two ways that have to
 * agree: matches() asks a single row, while evaluate() fills a match set for the whole book,
 * largely from the folded columns of FindIndex. evaluateChain() turns to asking single rows when
 * few are left in a run. toString() writes the condition out, and FindIndex keeps its match sets
 * under that text.
 */
#include "data/Criterion.h"

#include "data/Book.h"
#include "data/FindIndex.h"
#include "data/JetLike.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <optional>

namespace velmo::data {

// Which members count depends on kind: number for Number, text and foldedText for Text, text and
// pattern for Like, terms and connectors for Chain. The rest keep their defaults.
struct Criterion::Node {
    enum class Kind { Number, Text, Like, Chain };
    Kind kind = Kind::Number;
    Field field = Field::ID;
    double number = 0;
    QString text;
    std::string foldedText;
    std::optional<LikePattern> pattern;
    std::vector<Criterion> terms;
    std::vector<Connector> connectors; // connectors[i] stands between terms[i] and terms[i + 1]
};

namespace {

bool isTextField(Field field) {
    return field == Field::Roman || field == Field::Body || field == Field::Note;
}

// Doubles each quote so that the text cannot end the literal early: it's becomes 'it''s'.
QString quoted(const QString& text) {
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

// The shortest digits that read back as the same double, so that different numbers get different
// texts: 0.1 gives 0.1, not a long tail of digits.
QString numberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A column as a number, as Jet compares "page = 12": a number column as it is,
// a text column when it reads as a number.
std::optional<double> numberOf(const Section& section, Field field) {
    const QVariant value = section.value(field);
    if (value.isNull())
        return std::nullopt;
    if (!isTextField(field))
        return double(value.toLongLong());
    // Text that is no number leaves ok false and the row unmatched: " 12 " reads as 12, while
    // "xii" or an empty text gives nothing.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// A column as text, as a LIKE or a text comparison sees it; a number in decimal.
std::optional<QString> textOf(const Section& section, Field field) {
    const QVariant value = section.value(field);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

Criterion::Criterion(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

Criterion Criterion::numberEquals(Field field, double value) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Number;
    node->field = field;
    node->number = value;
    return Criterion(std::move(node));
}

// Jet compares text without regard to case: ROMAN = 'xii' finds "XII".
Criterion Criterion::textEquals(Field field, QString text) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Text;
    node->field = field;
    // Folded once here, so that a comparison folds only the row's side, and before text is moved
    // from below.
    node->foldedText = foldedForLike(text);
    node->text = std::move(text);
    return Criterion(std::move(node));
}

Criterion Criterion::like(Field field, QString pattern) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Like;
    node->field = field;
    // The pattern is built while the argument still holds its text, as the next line moves it
    // away.
    node->pattern.emplace(pattern);
    node->text = std::move(pattern);
    return Criterion(std::move(node));
}

// With nothing to join, first comes back unwrapped, so a Chain has at least two terms and one
// connector fewer than terms. The evaluations rely on that when they read terms[0].
Criterion Criterion::chain(Criterion first, std::vector<std::pair<Connector, Criterion>> rest) {
    if (rest.empty())
        return first;
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Chain;
    node->terms.push_back(std::move(first));
    for (auto& [connector, term] : rest) {
        node->connectors.push_back(connector);
        node->terms.push_back(std::move(term));
    }
    return Criterion(std::move(node));
}

// A NULL column satisfies no comparison, not even one with an empty text or with 0, because
// numberOf() and textOf() give nothing for it.
bool Criterion::matches(const Section& section) const {
    const Node& n = *m_node;
    switch (n.kind) {
    case Node::Kind::Number: {
        const auto number = numberOf(section, n.field);
        return number && *number == n.number;
    }
    case Node::Kind::Text: {
        const auto text = textOf(section, n.field);
        return text && foldedForLike(*text) == n.foldedText;
    }
    case Node::Kind::Like: {
        const auto text = textOf(section, n.field);
        return text && n.pattern->matches(*text);
    }
    case Node::Kind::Chain: {
        // An OR of runs joined by AND: a run holds while all its terms hold.
        bool run = n.terms[0].matches(section);
        // For A OR B AND C, a true A returns at the OR; otherwise the run restarts with B, and C
        // is asked only if B held. After a failed term the rest of its run is skipped up to the
        // next OR.
        for (std::size_t i = 1; i < n.terms.size(); ++i) {
            if (n.connectors[i - 1] == Connector::Or) {
                if (run)
                    return true;
                run = n.terms[i].matches(section);
            } else if (run) {
                run = n.terms[i].matches(section);
            }
        }
        return run;
    }
    }
    return false;
}

// This text is also the key of FindIndex::matchSet(), so two criteria that can match different
// rows must not come out alike.
QString Criterion::toString() const {
    const Node& n = *m_node;
    switch (n.kind) {
    case Node::Kind::Number:
        return fieldName(n.field) + QStringLiteral(" = ") + numberText(n.number);
    case Node::Kind::Text:
        return fieldName(n.field) + QStringLiteral(" = ") + quoted(n.text);
    case Node::Kind::Like:
        return fieldName(n.field) + QStringLiteral(" LIKE ") + quoted(n.text);
    case Node::Kind::Chain: {
        // A chain within a chain needs its parentheses: without them (A OR B) AND C would read as
        // A OR B AND C, which selects other rows.
        const auto term = [](const Criterion& c) {
            return c.m_node->kind == Node::Kind::Chain ? u'(' + c.toString() + u')' : c.toString();
        };
        QString out = term(n.terms[0]);
        for (std::size_t i = 1; i < n.terms.size(); ++i) {
            out += n.connectors[i - 1] == Connector::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            out += term(n.terms[i]);
        }
        return out;
    }
    }
    return {};
}

namespace {

// The rows whose folded column contains text, found by one scan of the column
// laid end to end. A NUL ends each row, so no hit runs from one row into the next.
void markContaining(const FindIndex::Column& column, std::string_view text, MatchSet& out) {
    // text must not be empty or hold a NUL, and out must come in zeroed, since rows are only set
    // here and not cleared.
    const std::string_view all(column.text);
    const auto& starts = column.starts;
    std::size_t at = 0;
    std::size_t row = 0;
    while (true) {
#if defined(__GLIBC__) || defined(__APPLE__)
        const void* hit =
            at < all.size() ? ::memmem(all.data() + at, all.size() - at, text.data(), text.size()) : nullptr;
        if (!hit)
            break;
        const std::size_t pos = std::size_t(static_cast<const char*>(hit) - all.data());
#else
        const std::size_t pos = all.find(text, at);
        if (pos == std::string_view::npos)
            break;
#endif
        // starts has one entry past the last row, so row + 1 stays in range. With the rows "ab"
        // and "cab" the starts are 0, 3 and 7: a search for "ab" hits at 0 in row 0, resumes at 3,
        // hits at 4 and steps to row 1.
        while (starts[row + 1] <= pos)
            ++row;
        out[row] = 1;
        // One hit settles a row, so the scan goes on at the next one; after the last row this is
        // the end of the text.
        at = starts[row + 1];
    }
}

// Declared ahead because evaluate() and evaluateChain() call each other.
MatchSet evaluate(const Criterion::Node& n, const Book& book, FindIndex& index);

// One row against a criterion, through the folded copy where there is one.
bool rowMatches(const Criterion& criterion, const Book& book, FindIndex& index, std::size_t r) {
    const Criterion::Node& n = criterion.node();
    if (n.kind == Criterion::Node::Kind::Like && isTextField(n.field)) {
        // isNull is asked first: a NULL is laid down as an empty text, which a pattern such as *
        // would accept.
        return !index.column(n.field).isNull[r] && n.pattern->matchesFolded(index.folded(n.field, int(r)));
    }
    return criterion.matches(book.row(int(r)));
}

MatchSet evaluateChain(const Criterion::Node& n, const Book& book, FindIndex& index) {
    // An OR of runs joined by AND: done collects the runs already closed by an OR.
    MatchSet run = evaluate(n.terms[0].node(), book, index);
    MatchSet done(run.size(), 0);
    for (std::size_t i = 1; i < n.terms.size(); ++i) {
        const Criterion& term = n.terms[i];
        // An OR closes the run: its rows go into done, and the term after it starts a new run.
        if (n.connectors[i - 1] == Connector::Or) {
            for (std::size_t r = 0; r < done.size(); ++r)
                done[r] |= run[r];
            run = evaluate(term.node(), book, index);
            continue;
        }
        // AND: when few rows are left in the run, asking them alone beats a scan of the book.
        const std::size_t left = std::size_t(std::count(run.begin(), run.end(), 1));
        // Of 1600 rows, 99 left are asked one by one, while 100 or more bring a full evaluation of
        // the term. The count above looks for the value 1, so match sets must hold nothing but 0
        // and 1.
        if (left * 16 < run.size()) {
            for (std::size_t r = 0; r < run.size(); ++r) {
                if (run[r])
                    run[r] = rowMatches(term, book, index, r);
            }
        } else {
            const MatchSet matches = evaluate(term.node(), book, index);
            for (std::size_t r = 0; r < run.size(); ++r)
                run[r] &= matches[r];
        }
    }
    // No OR follows the last run, so it is added here.
    for (std::size_t r = 0; r < done.size(); ++r)
        done[r] |= run[r];
    return done;
}

MatchSet evaluate(const Criterion::Node& n, const Book& book, FindIndex& index) {
    const std::size_t size = std::size_t(book.size());
    MatchSet out(size, 0);
    const auto& rows = book.rows();
    switch (n.kind) {
    case Criterion::Node::Kind::Number:
        for (std::size_t r = 0; r < size; ++r) {
            const auto number = numberOf(rows[r], n.field);
            out[r] = number && *number == n.number;
        }
        break;
    case Criterion::Node::Kind::Text: {
        const FindIndex::Column& column = index.column(n.field);
        // Without the isNull test a comparison with '' would also take the NULL rows, whose folded
        // text is empty.
        for (std::size_t r = 0; r < size; ++r)
            out[r] = !column.isNull[r] && index.folded(n.field, int(r)) == n.foldedText;
        break;
    }
    case Criterion::Node::Kind::Like: {
        const FindIndex::Column& column = index.column(n.field);
        const LikePattern& pattern = *n.pattern;
        if (pattern.matchesEverything()) {
            // Even a pattern that takes every text leaves out the NULL rows.
            for (std::size_t r = 0; r < size; ++r)
                out[r] = !column.isNull[r];
        } else if (const std::string* text = pattern.containedText();
                   text && !text->empty() && text->find('\0') == std::string::npos) {
            // The scan alone is the answer here. An empty text would be found in NULL rows too,
            // and one with a NUL could run across two rows, so the condition keeps both out.
            markContaining(column, *text, out);
        } else if (const std::string* required = pattern.requiredText();
                   required && required->find('\0') == std::string::npos) {
            // Only a row that holds the pattern's longest plain run can match: one
            // scan finds those, and the pattern is tried on them alone.
            markContaining(column, *required, out);
            for (std::size_t r = 0; r < size; ++r) {
                if (out[r])
                    out[r] = pattern.matchesFolded(index.folded(n.field, int(r)));
            }
        } else {
            // There is nothing to scan for, so the pattern is tried on each row that is not NULL.
            for (std::size_t r = 0; r < size; ++r)
                out[r] = !column.isNull[r] && pattern.matchesFolded(index.folded(n.field, int(r)));
        }
        break;
    }
    case Criterion::Node::Kind::Chain:
        return evaluateChain(n, book, index);
    }
    return out;
}

} // namespace

// Nothing is kept here: matchSet() keeps the result of the whole criterion, and the terms of a
// chain are evaluated anew.
MatchSet evaluateCriterion(const Criterion& criterion, const Book& book, FindIndex& index) {
    return evaluate(criterion.node(), book, index);
}

std::vector<QString> Criterion::likePatterns(Field field) const {
    if (m_node->kind == Node::Kind::Like)
        return m_node->field == field ? std::vector<QString>{m_node->text} : std::vector<QString>{};
    // Number and Text nodes have no terms and so give an empty list. A chain gives its patterns in
    // written order, duplicates included, whatever the connectors.
    std::vector<QString> patterns;
    for (const Criterion& term : m_node->terms) {
        const std::vector<QString> more = term.likePatterns(field);
        patterns.insert(patterns.end(), more.begin(), more.end());
    }
    return patterns;
}

} // namespace velmo::data
