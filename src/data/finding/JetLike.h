// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::data {

// The LIKE operator of Access/Jet SQL: "*" any run, "?" one character, "#" one
// digit, "[list]" / "[!list]" / ranges one character of (or not of) a set;
// letters compare without regard to case. Compiled once, matched without
// backtracking over the stars, and a run of "?" is a mere length, so a find
// takes time in proportion to the text whatever the pattern.
//
// Where Jet would refuse a pattern, this one still matches something sensible,
// so a find never fails on what a reader typed:
// - a "[" without a closing "]" stands for itself ("a[b" matches "a[b");
// - a reversed range counts as written the right way round ("[z-a]" is "[a-z]");
// - "[]" matches nothing at all (it is left out), "[!]" any one character.
class LikePattern final {
public:
    explicit LikePattern(QStringView pattern);
    ~LikePattern();
    LikePattern(const LikePattern&);
    LikePattern& operator=(const LikePattern&);
    LikePattern(LikePattern&&) noexcept;
    LikePattern& operator=(LikePattern&&) noexcept;

    bool matches(QStringView text) const;

    // Finds fold each text as they read it (foldForLike); matching the folded
    // text gives exactly the answer matches() gives for the text itself.
    bool matchesFolded(std::string_view folded) const;
    // The same answer for a text as SQLite stores it (UTF-8). A plain ASCII text is
    // first tried on its bytes, on the pattern's rarest character in either case,
    // and folded (into folded, a buffer of the caller's) only where that hits.
    bool matchesStored(std::string_view utf8, std::string& folded) const;
    // Where the pattern, taken as standing between two stars, occurs in text: the
    // [start, end) spans in the text's own offsets, leftmost first and none
    // overlapping, each as short as it can be from its start. For the reader's eye:
    // "*l?ve*" marks "love" and "live". None for a pattern of stars only.
    std::vector<std::pair<qsizetype, qsizetype>> occurrences(QStringView text) const;
    // Every run of plain characters (folded) of the pattern. A text that the
    // pattern matches holds each of them, folded.
    std::vector<std::string_view> literalRuns() const;
    // Whether the pattern holds a "#": a text it matches then holds a digit.
    bool needsDigit() const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

// How often a byte comes in English prose, roughly, in thousandths (any byte
// of a character beyond ASCII counts as rare): what decides the character a text
// is searched for first, and the runs of a text the find index is asked for.
int proseFrequency(unsigned char b);

// Escapes a text so that a pattern matches it as itself ("*" stands for "[*]").
QString likeLiteral(QStringView text);

// Appends the case-folded UTF-8 form of text, the form patterns match against.
void foldForLike(QStringView text, std::string& out);
std::string foldedForLike(QStringView text);
// The same for a text at hand in both forms (utf8 and text hold the same
// characters): plain ASCII is folded straight from its bytes.
void foldForLike(std::string_view utf8, QStringView text, std::string& out);
// The same for a text at hand as UTF-8 alone, as SQLite gives it.
void foldForLike(std::string_view utf8, std::string& out);

} // namespace velmo::data
