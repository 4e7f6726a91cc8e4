// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/JetLike.h"
#include "data/store/Section.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmo::data {

enum class Connector { And, Or };

// A condition on a section, built as a value: no text a reader typed ever
// becomes part of an SQL statement.
class Criterion final {
public:
    // page = 12, ID = 57; a NULL column never matches.
    static Criterion numberEquals(Field field, double value);
    // ROMAN = 'XII'
    static Criterion textEquals(Field field, QString text);
    // body LIKE '*word*' with the Jet pattern semantics of LikePattern.
    static Criterion like(Field field, QString pattern);
    // c1 op c2 op c3 ... joined without parentheses, AND binding before OR.
    static Criterion chain(Criterion first, std::vector<std::pair<Connector, Criterion>> rest);

    bool matches(const Section& section) const;
    // Whether the criterion looks at field (so that a find reads only those).
    bool reads(Field field) const;
    // A readable Jet form, e.g. "body LIKE '*love*' AND body LIKE '*fire*'".
    QString toString() const;
    // The patterns of the LIKE conditions on field, in the order they stand in.
    std::vector<QString> likePatterns(Field field) const;

    // The criterion as built, for the finds that plan how to answer it.
    struct Node {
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
    const Node& node() const { return *m_node; }

private:
    explicit Criterion(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node;
};

} // namespace velmo::data
