// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/Criterion.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace velmo::data {

namespace {

// Builds search conditions as trees of nodes, tests a section against them and prints them as
// text. Each factory fills one node and hands it over as shared const, so copies of a criterion
// share a tree that no longer changes. The other methods walk that tree, recursing through the
// terms of a Chain. FindEngine.cpp's confirms() repeats the logic of matches() on stored rows, so
// the two must change together, and FindEngine looks up its remembered answers by the text of
// toString().
bool isTextField(Field field) {
    return field == Field::Roman || field == Field::Body || field == Field::Note;
}

QString quoted(const QString& text) {
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

// The shortest digits that read back as the same double, so two different numbers never print
// alike: 12 gives "12", 0.1 gives "0.1".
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
    bool ok = false;
    // " 12 " reads as 12; "XII" does not read as a number, so it yields nullopt and matches no
    // number.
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

// Every method dereferences m_node untested, so a criterion that has been moved from must not be
// used.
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
    // Folded once here rather than for each section, and before the move below empties text.
    node->foldedText = foldedForLike(text);
    node->text = std::move(text);
    return Criterion(std::move(node));
}

Criterion Criterion::like(Field field, QString pattern) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Like;
    node->field = field;
    node->pattern.emplace(pattern);
    node->text = std::move(pattern);
    return Criterion(std::move(node));
}

Criterion Criterion::chain(Criterion first, std::vector<std::pair<Connector, Criterion>> rest) {
    // A Chain therefore has at least two terms and one connector fewer than terms, which lets the
    // loops start from terms[0].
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
        for (std::size_t i = 1; i < n.terms.size(); ++i) {
            // For "a AND b OR c" with a false, b is skipped and the OR starts a new run with c;
            // with a and b true, the OR returns before c is tested.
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
        const auto term = [](const Criterion& c) {
            // Without the parentheses, a nested (a OR b) AND c would print as a OR b AND c, which
            // means something else and would share its remembered answer in FindEngine.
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

bool Criterion::reads(Field field) const {
    const Node& n = *m_node;
    if (n.kind != Node::Kind::Chain)
        return n.field == field;
    return std::any_of(n.terms.begin(), n.terms.end(), [field](const Criterion& c) { return c.reads(field); });
}

std::vector<QString> Criterion::likePatterns(Field field) const {
    if (m_node->kind == Node::Kind::Like)
        return m_node->field == field ? std::vector<QString>{m_node->text} : std::vector<QString>{};
    std::vector<QString> patterns;
    // Number and Text nodes have no terms, so they add nothing; nested chains are walked left to
    // right and repeated patterns are kept.
    for (const Criterion& term : m_node->terms) {
        const std::vector<QString> more = term.likePatterns(field);
        patterns.insert(patterns.end(), more.begin(), more.end());
    }
    return patterns;
}

} // namespace velmo::data
