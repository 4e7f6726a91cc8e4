// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/finding/BookCursor.h"
#include "support/TestRegistry.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::data;

// Tests that a Criterion picks the right rows of a book, both when a BookCursor runs it as a query
// and when matches() is asked about each row. Helpers build LIKE patterns and flat AND/OR chains,
// and queried() runs both paths and hands back one ID list, or a marker if they differ. The slots
// compare that list with hand-written IDs on a small book, look only for agreement on a larger
// generated one, and check the text that toString() writes. They share one open book, which
// initTestCase() must set first.
Q_DECLARE_METATYPE(velmo::data::Criterion)

namespace {

Criterion body(const char* word) {
    return Criterion::like(Field::Body, QStringLiteral("*%1*").arg(QLatin1String(word)));
}

// A flat chain as the query dialog builds it: "love", "OR", "fire", "AND", "kind", ...
Criterion chainOf(std::initializer_list<const char*> items) {
    // Items must alternate text and connector and start and end with a text, so their count is
    // odd; an empty or even list would read past the end. Any connector other than "AND" counts as
    // OR.
    auto it = items.begin();
    Criterion first = body(*it++);
    std::vector<std::pair<Connector, Criterion>> rest;
    while (it != items.end()) {
        const Connector connector = QByteArray(*it++) == "AND" ? Connector::And : Connector::Or;
        rest.emplace_back(connector, body(*it++));
    }
    return Criterion::chain(std::move(first), std::move(rest));
}

using Ids = QList<qint64>;

} // namespace

// The class is declared in a .cpp with Q_OBJECT, so the .moc include at the end is needed for its
// slots to be found. Qt Test runs them in the order declared.
class CriterionTest final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and lets go of its book before the temporary
    // directory is removed.
    std::shared_ptr<Book> m_book;

    // The IDs the cursor keeps for a query, and the IDs Criterion::matches()
    // accepts row by row: the two ways of asking must always agree.
    Ids queried(const Criterion& criterion) {
        BookCursor cursor;
        cursor.open(m_book);
        cursor.setRecordSource(criterion);
        cursor.refresh();
        Ids ids;
        for (; !cursor.eof(); cursor.moveNext())
            ids << *cursor.current()->id;
        Ids byRow;
        for (const Section& row : m_book->readAll()) {
            if (criterion.matches(row))
                byRow << *row.id;
        }
        // The lists are compared in order, so the cursor must yield rows in the same sequence as
        // readAll(), not just the same set.
        if (ids != byRow)
            qWarning() << "cursor" << ids << "row by row" << byRow;
        // -1 marks a disagreement. No expected list holds it, so the caller's comparison fails,
        // and the warning above shows both lists.
        return ids == byRow ? ids : Ids{-1};
    }

private slots:
    void initTestCase() {
        const QString path = velmo::test::makeBook(m_dir.filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        auto book = Book::open(path);
        QVERIFY2(book, qPrintable(book.error()));
        m_book = *book;
    }

    void selectsTheRows_data() {
        // A column of this type needs the metatype declared at the top.
        QTest::addColumn<Criterion>("criterion");
        QTest::addColumn<Ids>("expected");
        QTest::newRow("one word, any case") << body("love") << Ids{2, 3, 4, 8};
        QTest::newRow("AND") << chainOf({"love", "AND", "fire"}) << Ids{4};
        QTest::newRow("OR") << chainOf({"love", "OR", "fire"}) << Ids{2, 3, 4, 5, 8};
        // AND binds tighter: alone OR (love AND kind). Row 5 lacks "love", so it can only come in
        // through "alone".
        QTest::newRow("a OR b AND c: AND first") << chainOf({"alone", "OR", "love", "AND", "kind"}) << Ids{3, 5};
        QTest::newRow("a AND b OR c") << chainOf({"love", "AND", "fire", "OR", "words"}) << Ids{4, 8};
        // Groups as (the AND part) OR alone OR (kind AND patient) OR (zebra AND love).
        QTest::newRow("seven texts") << chainOf({"the", "AND", "part", "OR", "alone", "OR", "kind", "AND", "patient",
                                                 "OR", "zebra", "AND", "love"})
                                     << Ids{1, 3, 5, 6};
        QTest::newRow("page = 4") << Criterion::numberEquals(Field::Page, 4) << Ids{3, 4};
        QTest::newRow("page = 12.5 matches no whole page") << Criterion::numberEquals(Field::Page, 12.5) << Ids{};
        QTest::newRow("ID = 7") << Criterion::numberEquals(Field::ID, 7) << Ids{7};
        QTest::newRow("ROMAN = 'iv', case ignored")
            << Criterion::textEquals(Field::Roman, QStringLiteral("iv")) << Ids{8};
        QTest::newRow("ROMAN = '' is the empty label, not the NULL one")
            << Criterion::textEquals(Field::Roman, QString()) << Ids{3};
        QTest::newRow("ROMAN = 'Part' is no part label")
            << Criterion::textEquals(Field::Roman, QStringLiteral("Part")) << Ids{};
        QTest::newRow("note LIKE '*' skips NULL notes")
            << Criterion::like(Field::Note, QStringLiteral("*")) << Ids{2, 4, 7};
        // Rows 2 and 8 hold "love" too, but without a blank on both sides, so they drop out.
        QTest::newRow("whole word: not before a full stop")
            << Criterion::like(Field::Body, QStringLiteral("* love *")) << Ids{3, 4};
        // Row 5 begins with "fire", so no blank stands before it and only row 4 is left.
        QTest::newRow("whole word with a blank each side")
            << Criterion::like(Field::Body, QStringLiteral("* fire *")) << Ids{4};
        QTest::newRow("wildcards") << Criterion::like(Field::Body, QStringLiteral("*l?ve*")) << Ids{2, 3, 4, 8};
        QTest::newRow("quote in the text") << Criterion::like(Field::Body, QStringLiteral("*it's*")) << Ids{7};
        QTest::newRow("a run with a wildcard") << Criterion::like(Field::Body, QStringLiteral("*f?re*")) << Ids{4, 5};
        // The pattern needs a character after a full stop. A search across the whole column must
        // not let "?" match whatever separates one row from the next.
        QTest::newRow("a run whose \"?\" would take the end of the row")
            << Criterion::like(Field::Body, QStringLiteral("*.?*")) << Ids{};
        QTest::newRow("two runs") << Criterion::like(Field::Body, QStringLiteral("*lo*ind*")) << Ids{3};
        QTest::newRow("anchored both ends") << Criterion::like(Field::Body, QStringLiteral("fire*.")) << Ids{5};
        // Asks for at least two characters, the last of them not a letter.
        QTest::newRow("no plain run at all")
            << Criterion::like(Field::Body, QStringLiteral("?*[!a-z]")) << Ids{2, 3, 4, 5, 7, 8};
        // "#" stands for one digit, so the page is matched as the texts 10 to 19.
        QTest::newRow("page as text") << Criterion::like(Field::Page, QStringLiteral("1#")) << Ids{8};
    }

    void selectsTheRows() {
        QFETCH(Criterion, criterion);
        QFETCH(Ids, expected);
        QCOMPARE(queried(criterion), expected);
    }

    void agreesRowByRowOnALargerBook() {
        // Many rows, so that the finds take their shortcuts (an AND asked of the
        // few rows left, runs found across the whole column).
        const QStringList words{"love", "fire", "Water", "light", "mercy", "TRUTH", "firmament", "lo", "ve", "é"};
        std::vector<Section> rows;
        // A fixed seed gives the same rows on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 1; i <= 600; ++i) {
            QStringList text;
            for (int w = random.bounded(1, 9); w > 0; --w)
                text << words[random.bounded(words.size())];
            // Pages run from 3 to 153. Words are joined by single blanks, so "lo ve" can arise
            // from two neighbours and must stay distinct from "love".
            rows.push_back(velmo::test::section(i, 3 + i / 4, QString(), text.join(u' ')));
        }
        const QString path = velmo::test::makeBook(m_dir.filePath(QStringLiteral("large.mdb")), rows);
        // queried() reads m_book, so the large book has to take its place here.
        const auto saved = m_book;
        m_book = *Book::open(path);
        const std::vector<Criterion> criteria{
            chainOf({"firmament", "AND", "mercy", "AND", "truth"}),
            chainOf({"love", "OR", "fire", "AND", "water", "OR", "firmament", "AND", "light", "OR", "mercy", "AND",
                     "truth"}),
            chainOf({"é", "AND", "lo ve", "OR", "ve lo"}),
            Criterion::like(Field::Body, QStringLiteral("*l?ve*")),
            Criterion::like(Field::Body, QStringLiteral("*? é*")),
            Criterion::like(Field::Body, QStringLiteral("*lo*ve*lo*")),
            Criterion::like(Field::Body, QStringLiteral("[l-m]*[!e]")),
        };
        for (const Criterion& c : criteria) {
            // No IDs are written down for these criteria; only the agreement of the two paths
            // counts, and two empty lists agree.
            const Ids ids = queried(c);
            QVERIFY2(ids != Ids{-1}, qPrintable(c.toString()));
        }
        // The slots that follow expect IDs from the small book.
        m_book = saved;
    }

    void readsAsJet() {
        QCOMPARE(chainOf({"love", "OR", "fire", "AND", "kind"}).toString(),
                 QStringLiteral("body LIKE '*love*' OR body LIKE '*fire*' AND body LIKE '*kind*'"));
        // A quote inside the pattern is doubled, so it doesn't end the literal.
        QCOMPARE(Criterion::like(Field::Note, QStringLiteral("*it's*")).toString(),
                 QStringLiteral("note LIKE '*it''s*'"));
        QCOMPARE(Criterion::numberEquals(Field::Page, 12).toString(), QStringLiteral("page = 12"));
        QCOMPARE(Criterion::numberEquals(Field::Page, 12.5).toString(), QStringLiteral("page = 12.5"));
        QCOMPARE(Criterion::textEquals(Field::Roman, QStringLiteral("XII")).toString(),
                 QStringLiteral("roman = 'XII'"));
        // A chain inside a chain gets brackets; without them AND would take only the "b" part.
        const Criterion nested = Criterion::chain(body("a"), {{Connector::And, chainOf({"b", "OR", "c"})}});
        QCOMPARE(nested.toString(), QStringLiteral("body LIKE '*a*' AND (body LIKE '*b*' OR body LIKE '*c*')"));
    }

    void aNestedChainKeepsItsOwnGrouping() {
        // love AND (fire OR kind): 3 and 4, where the flat chain would give 3, 4 and 5.
        const Criterion nested = Criterion::chain(body("love"), {{Connector::And, chainOf({"fire", "OR", "kind"})}});
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(queried(nested), (Ids{3, 4}));
    }

    void aTextTypedIntoAPatternCannotChangeTheCriterion() {
        // Pasted in unescaped, this would read LIKE '*' OR '1'='1*', and the bare '*' would accept
        // every body that isn't NULL. Taken as plain text it matches no row.
        const Criterion sneaky = Criterion::like(Field::Body, QStringLiteral("*' OR '1'='1*"));
        QCOMPARE(queried(sneaky), Ids{});
    }
};

VELMO_TEST(CriterionTest)
#include "tst_criterion.moc"
