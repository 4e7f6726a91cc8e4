// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/JetLike.h"
#include "support/TestRegistry.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using velmo::data::LikePattern;

namespace {

// A plain dynamic-programming matcher over code points, written apart from
// LikePattern to check its run-by-run matching on many random cases. It reads
// the pattern by the same rules: an unclosed "[" is itself, a reversed range is
// turned round, "[]" is nothing, "[!]" is any one character.
struct RefToken {
    // Star is the one kind that refOne cannot judge, because it takes a run of any length. The
    // others each take exactly one character.
    enum Kind { Lit, Any, Digit, Set, Star };
    RefToken(Kind k, char32_t ch = 0) : kind(k), c(ch) {}
    Kind kind;
    // Used by Lit alone, and already folded by refParse, so refOne can compare it directly with a
    // folded character.
    char32_t c = 0;
    bool negate = false;
    // Both ends are included. A single member is stored as a range with equal ends, and refOne
    // relies on that to tell it from a real range. The ends keep the case written in the pattern.
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Folds one code point to one code point, so folding does not change the length of a text and "?"
// can still be counted by characters.
char32_t refFold(char32_t c) {
    return QChar::toCaseFolded(c);
}

// Splits by code point, not by UTF-16 unit, so a character stored as a surrogate pair is one
// element and one "?" takes it whole.
std::vector<char32_t> codePoints(const QString& s) {
    std::vector<char32_t> out;
    for (const char32_t c : s.toUcs4())
        out.push_back(c);
    return out;
}

// Reads the pattern from left to right into tokens. Literals are folded here, but list members are
// kept as written, since folding the ends of a range could change which characters lie between
// them.
std::vector<RefToken> refParse(const QString& pattern) {
    const auto p = codePoints(pattern);
    std::vector<RefToken> tokens;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '*') {
            tokens.emplace_back(RefToken::Star);
        } else if (p[i] == '?') {
            tokens.emplace_back(RefToken::Any);
        } else if (p[i] == '#') {
            tokens.emplace_back(RefToken::Digit);
        } else if (p[i] == '[') {
            std::size_t close = i + 1;
            // The first "]" closes the list, even straight after "[" or "[!", so a list cannot
            // hold "]". A second "[" is an ordinary member: "[[]" is a list of one "[".
            while (close < p.size() && p[close] != ']')
                ++close;
            // Just the bracket becomes a literal. The loop goes on with the next character, so
            // wildcards after it keep their meaning: "*[*" gives Star, Lit "[", Star.
            if (close == p.size()) {
                tokens.emplace_back(RefToken::Lit, refFold('['));
                continue;
            }
            RefToken set(RefToken::Set);
            std::size_t j = i + 1;
            // This must come before the "!" test: "[]" adds no token, while "[!]" goes on to give
            // a negated set without ranges, which refOne accepts for any character.
            if (j == close) {
                i = close;
                continue;
            }
            if (p[j] == '!') {
                set.negate = true;
                ++j;
            }
            for (; j < close; ++j) {
                // A hyphen makes a range only with a member on both sides before the bracket. In
                // "[a-c-]" the close is at 5: at j = 1 the range a to c is taken, then at j = 4
                // the last hyphen fails 6 < 5 and is stored as a member.
                if (j + 2 < close && p[j + 1] == '-') {
                    set.ranges.emplace_back(std::min(p[j], p[j + 2]), std::max(p[j], p[j + 2]));
                    // Skips the hyphen and the upper end; the loop's own step then moves on to the
                    // next member.
                    j += 2;
                } else {
                    set.ranges.emplace_back(p[j], p[j]);
                }
            }
            tokens.push_back(set);
            i = close;
        } else {
            tokens.emplace_back(RefToken::Lit, refFold(p[i]));
        }
    }
    return tokens;
}

// Tells whether one token takes one character. The raw character is folded first, which matches
// the folding refParse gave the literals.
bool refOne(const RefToken& t, char32_t raw) {
    const char32_t c = refFold(raw);
    switch (t.kind) {
    case RefToken::Lit:
        return c == t.c;
    case RefToken::Any:
        return true;
    case RefToken::Digit:
        // ASCII digits only; digits of other scripts are refused.
        return c >= '0' && c <= '9';
    case RefToken::Set: {
        bool in = false;
        // Ranges hold the pattern's own case, so each case form of the character is tried. For
        // "[A-C]" and "b", the folded "b" lies outside, but its upper case "B" lies inside. The
        // last test folds a single member instead: the micro sign folds to Greek mu, whose case
        // forms do not lead back to it.
        for (const char32_t f : {c, QChar::toUpper(c), QChar::toLower(c), QChar::toTitleCase(c)})
            for (const auto& [lo, hi] : t.ranges)
                in = in || (f >= lo && f <= hi) || (lo == hi && refFold(lo) == c);
        // Turns the answer round for a negated set. With no ranges, in stays false, so "[!]"
        // accepts every character.
        return in != t.negate;
    }
    case RefToken::Star:
        return false;
    }
    return false;
}

// Goes through the tokens one at a time, keeping for every prefix of the text whether the tokens
// so far can match it. For "l*e" and "le" the row goes from 1,0,0 to 0,1,0 after "l", 0,1,1 after
// the star and 0,0,1 after "e", so the text matches. The work is tokens times characters, however
// many stars there are.
bool refMatch(const QString& pattern, const QString& text) {
    const auto tokens = refParse(pattern);
    const auto s = codePoints(text);
    // can[j]: the first i tokens can match the first j characters.
    std::vector<char> can(s.size() + 1, 0);
    // Before any token is read, just the empty prefix is matched. This also makes an empty pattern
    // match an empty text and nothing else.
    can[0] = 1;
    for (const RefToken& t : tokens) {
        std::vector<char> next(s.size() + 1, 0);
        if (t.kind == RefToken::Star) {
            // Once some prefix is reachable, every longer one is too, because the star can take
            // the characters between. Including can[j] itself lets the star take nothing.
            bool any = false;
            for (std::size_t j = 0; j <= s.size(); ++j)
                next[j] = any = any || can[j];
        } else {
            // A token of one character moves each reachable prefix on by one. next[0] stays 0, so
            // such a token cannot match without a character.
            for (std::size_t j = 0; j < s.size(); ++j)
                next[j + 1] = can[j] && refOne(t, s[j]);
        }
        can = std::move(next);
    }
    // The last entry stands for the whole text, so a match that stops short, such as "love" in
    // "loved", does not count.
    return can[s.size()];
}

} // namespace

// Checks LikePattern in two ways: against answers written by hand, and against refMatch on drawn
// patterns and texts. Qt Test runs each private slot, once per row where a slot with the same name
// and "_data" gives rows.
class LikePatternTest final : public QObject {
    Q_OBJECT

private slots:
    void matchesLikeJet_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        const auto row = [](const char* name, const QString& p, const QString& t, bool e) {
            QTest::newRow(name) << p << t << e;
        };
        row("star matches empty", "*", "", true);
        row("star matches anything", "*", "In the beginning", true);
        row("empty pattern, empty text", "", "", true);
        row("empty pattern, some text", "", "a", false);
        row("whole text", "love", "love", true);
        row("whole text only", "love", "loved", false);
        row("star inside", "l*e", "lovE", true);
        row("star inside, empty run", "l*e", "le", true);
        row("star inside, must end", "l*e", "lea", false);
        row("contained", "*love*", "Charity: LOVE suffereth long", true);
        row("contained, absent", "*love*", "charity", false);
        row("prefix", "in*", "In the beginning", true);
        row("suffix", "*ning", "In the beginning", true);
        row("suffix absent", "*begin", "In the beginning", false);
        row("two runs", "*ab*ab*", "abab", true);
        row("two runs do not overlap", "*ab*ab*", "aba", false);
        row("runs at both ends do not overlap", "a*a", "a", false);
        // The first "ab" is followed by "c" and then "a", not "d", so the search has to go on to
        // the "ab" at 3.
        row("leftmost run that fits", "*ab?d*", "abcabxd", true);
        row("question one character", "a?c", "abc", true);
        row("question not none", "a?c", "ac", false);
        row("question not two", "?", "ab", false);
        row("question on empty", "?", "", false);
        row("question takes an accented letter", "caf?", "café", true);
        row("question takes a character beyond 16 bits", "?", QString::fromUcs4(U"\U0001F600", 1), true);
        row("question takes a line end part", "a??b", "a\r\nb", true);
        row("hash a digit", "verse ##", "Verse 12", true);
        row("hash not a letter", "#", "a", false);
        row("list", "[abc]", "b", true);
        row("list, not in it", "[abc]", "d", false);
        row("negated list", "[!abc]", "d", true);
        row("negated list, in it", "[!abc]", "a", false);
        row("negated list needs a character", "x[!abc]", "x", false);
        row("range", "[a-c]", "b", true);
        row("range, other case", "[a-c]", "B", true);
        row("upper range, small letter", "[A-C]", "b", true);
        row("range, outside", "[a-c]", "d", false);
        row("negated range", "[!0-9]", "5", false);
        row("hyphen first", "[-a]", "-", true);
        row("hyphen last", "[a-]", "-", true);
        row("hyphen after negation", "[!-]", "-", false);
        row("hyphen after a range", "[a-c-]", "-", true);
        row("bracketed star", "a[*]b", "a*b", true);
        row("bracketed star is no wildcard", "a[*]b", "axb", false);
        row("bracketed question", "[?]", "?", true);
        row("bracketed question is no wildcard", "[?]", "x", false);
        row("bracketed hash", "[#]", "#", true);
        row("bracketed hash is no wildcard", "[#]", "1", false);
        row("bracketed open bracket", "[[]", "[", true);
        row("closing bracket outside a list", "a]", "a]", true);
        row("exclamation outside a list", "!", "!", true);
        row("accented capital", "É", "é", true);
        row("accented small", "*é*", "CAFÉ", true);
        row("accents are not ignored", "e", "é", false);
        row("accented list", "[é]", "É", true);
        row("accented range", "[à-ÿ]", "Ü", true);
        // Letters whose folded form is none of their cases: the list must still take them in.
        row("micro sign in a list", "[µ]", "µ", true);
        row("micro sign outside a negated list", "x[!µ]", "xµ", false);
        row("final sigma in a list", "λόγο[ς]", "λόγος", true);
        row("long s in a list", "[ſ]", "ſ", true);
        row("Kelvin sign folds to k", "*k*", QStringLiteral("5 \u212A"), true);
        row("Greek final sigma", "λόγος", "ΛΌΓΟΣ", true);
        // In UTF-8 "cé" is three bytes but only two characters, so a length counted in bytes would
        // wrongly let this pass.
        row("suffix after accented letters", "*??é", "cé", false);
        row("suffix of an accented letter", "*?é", "cé", true);
        row("unclosed bracket is itself", "a[b", "a[b", true);
        row("unclosed bracket is not a list", "[abc", "a", false);
        row("unclosed bracket after a star", "*[*", "x[y", true);
        row("reversed range is turned round", "[z-a]", "m", true);
        row("reversed range, other case", "[z-a]", "M", true);
        row("reversed range, outside", "[c-a]", "d", false);
        row("empty list is nothing", "a[]b", "ab", true);
        row("empty list alone", "[]", "", true);
        row("negated empty list is any one character", "[!]", "x", true);
        row("negated empty list needs a character", "[!]", "", false);
        // The stars can share out the 400 letters in a huge number of ways, so a matcher that
        // tried each split would not finish in reasonable time. The next row, which has no "b" to
        // find, is the harder one.
        row("many stars", "*a*a*a*a*a*a*a*a*a*b", QString(400, u'a') + u'b', true);
        row("many stars, no b", "*a*a*a*a*a*a*a*a*a*b", QString(400, u'a'), false);
        row("a run of ? is a length", QString(3000, u'?'), QString(3000, u'x'), true);
        row("a run of ? is no shorter", QString(3000, u'?'), QString(2999, u'x'), false);
        row("a run of ? inside stars", u'*' + QString(3000, u'?') + u'*', QString(3001, u'x'), true);
        row("a run of ? inside stars needs its length", u'*' + QString(3000, u'?') + u'*', QString(2999, u'x'), false);
        row("a run of ? counts characters", "???", "éüß", true);
        row("a run of ? before a list", "*???[0-9]*", "ab 1", true);
        row("a run of ? before a list, too short", "*???[0-9]*", "ab1", false);
        // After the first "é" the two marks take " l", leaving "ove"; the second "é" ends the
        // text. The next row succeeds from that second "é", so a failed start must not end the
        // search.
        row("a list before a run of ? and a word", "*[é]??love*", "xé loveé", false);
        row("a list before a run of ? and a word, found later", "*[é]??love*", "xé loveé, love", true);
        row("a list before a digit", "*[!1]?#*", "1a12", true);
        // The only character that is not "1" is the last, with nothing left for "?" and "#".
        row("a list before a digit, not met", "*[!1]?#*", "1112", false);
    }

    // Runs each row through three ways of matching, on plain, folded and UTF-8 text, which must
    // agree. refMatch is held to the same answers, so the random test has a checked reference.
    void matchesLikeJet() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        const LikePattern like(pattern);
        QCOMPARE(like.matches(text), expected);
        QCOMPARE(like.matchesFolded(velmo::data::foldedForLike(text)), expected);
        std::string folded;
        QCOMPARE(like.matchesStored(text.toStdString(), folded), expected);
        QCOMPARE(refMatch(pattern, text), expected);
    }

    // Short patterns over the whole alphabet, and long ones where runs of "?" and
    // "*" (up to 40 in a row) stand between the other characters.
    void agreesWithAPlainMatcherOnRandomCases_data() {
        QTest::addColumn<int>("longestRun");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("cases");
        QTest::addColumn<QString>("textAlphabet");
        const QString mixed = QStringLiteral("aAbBÉé1-[]*z");
        // Plain ASCII texts are tried on their stored bytes before they are folded.
        const QString ascii = QStringLiteral("aAbB1-[]*z ");
        // The numbers follow the columns: longest run, most pieces, longest text, and cases tried.
        QTest::newRow("short patterns") << 1 << 7 << 9 << 20000 << mixed;
        QTest::newRow("long wildcard runs") << 40 << 8 << 80 << 5000 << mixed;
        QTest::newRow("short patterns, ASCII texts") << 1 << 7 << 9 << 20000 << ascii;
        QTest::newRow("long wildcard runs, ASCII texts") << 40 << 8 << 80 << 5000 << ascii;
    }

    void agreesWithAPlainMatcherOnRandomCases() {
        QFETCH(int, longestRun);
        QFETCH(int, pieces);
        QFETCH(int, textLength);
        QFETCH(int, cases);
        QFETCH(QString, textAlphabet);
        // Brackets, "!" and "-" are drawn one by one like letters, so unclosed, empty, negated and
        // reversed lists all turn up.
        const QString patternAlphabet = QStringLiteral("aAbé*?#[]!-z");
        // The fixed seed gives the same cases on every run, so a failure can be repeated.
        QRandomGenerator random(20240601);
        const auto draw = [&random](const QString& alphabet, int maxLength) {
            QString out;
            // The bound is exclusive, so adding one lets the length reach maxLength; zero gives an
            // empty text.
            const int length = random.bounded(maxLength + 1);
            for (int i = 0; i < length; ++i)
                out += alphabet[random.bounded(alphabet.size())];
            return out;
        };
        const auto drawPattern = [&] {
            QString out;
            const int count = random.bounded(pieces + 1);
            for (int i = 0; i < count; ++i) {
                // With a longest run of 1 no runs are drawn. Otherwise about half the pieces are
                // runs, and a quarter of those mix in stars.
                if (longestRun > 1 && random.bounded(2) == 0)
                    out += draw(random.bounded(4) == 0 ? QStringLiteral("?*") : QStringLiteral("?"), longestRun);
                else
                    out += patternAlphabet[random.bounded(patternAlphabet.size())];
            }
            return out;
        };
        for (int i = 0; i < cases; ++i) {
            const QString pattern = drawPattern();
            const QString text = draw(textAlphabet, textLength);
            const LikePattern like(pattern);
            const bool expected = refMatch(pattern, text);
            std::string folded;
            // The first mismatch ends the row and names the pattern and text, which can then be
            // added to the table above.
            if (like.matches(text) != expected || like.matchesStored(text.toStdString(), folded) != expected)
                QFAIL(qPrintable(QStringLiteral("pattern '%1' against '%2'").arg(pattern, text)));
        }
    }

    // likeLiteral must take the special meaning from every wildcard in the text, so that the
    // result matches that text alone.
    void aLiteralMatchesItself() {
        const QString text = QStringLiteral("Is it *so*? #1 [of] ! - all]");
        const QString escaped = velmo::data::likeLiteral(text);
        QVERIFY(LikePattern(escaped).matches(text));
        // If the stars were still wildcards, they would take the two "x". The next check does the
        // same for "#", which would take the "2".
        QVERIFY(!LikePattern(escaped).matches(QStringLiteral("Is it xsox? #1 [of] ! - all]")));
        QVERIFY(!LikePattern(escaped).matches(QStringLiteral("Is it *so*? 21 [of] ! - all]")));
        QVERIFY(LikePattern(u'*' + escaped + u'*')
                    .matches(QStringLiteral("Then he said: ") + text + QStringLiteral(" and went.")));
    }
};

VELMO_TEST(LikePatternTest)
#include "tst_like.moc"
