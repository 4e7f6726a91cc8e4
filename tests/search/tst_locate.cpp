// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFixture.h"
#include "search/SearchActions.h"
#include "search/frmQuery.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace velmo;
using test::section;

namespace {
// Checks the go-to list of parts in a reader opened on a six-section book: picking an entry moves
// the reader to the matching section, unless locating is suppressed or a query is active. A test
// opens a reader, may move its cursor or run a query, drives the combo box through choose(), then
// compares the current section's id and often the recorded messages. A query can leave a message
// of its own, so the query tests clear the recorded ones before choosing.
const QString kRefusal = QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be.");

// "Part Two" heads sections 4 and 6, so the list must merge the two and lead to 4. "Preface", "I"
// and "II" must not be listed at all.
std::vector<data::Section> partsBook() {
    return {section(1, 3, QStringLiteral("Preface"), "before"), section(2, 3, QStringLiteral("Part One"), "one"),
            section(3, 4, QStringLiteral("I"), "first"),        section(4, 4, QStringLiteral("Part Two"), "two"),
            section(5, 5, QStringLiteral("II"), "second"),      section(6, 5, QStringLiteral("Part Two"), "again")};
}

// What the list does when the reader picks an entry: it becomes current, then is activated.
void choose(test::SearchReader& main, int index) {
    // Qt sends activated() for a user's pick, not for setCurrentIndex(), so the signal is emitted
    // by hand.
    main.goToBar->cmbGoto->setCurrentIndex(index);
    emit main.goToBar->cmbGoto->activated(index);
}

void runQuery(test::SearchReader& main, const QString& text) {
    main.queryBar->cmdQuery[0]->click();
    auto* dialog = test::openWindow<search::frmQuery>(*main);
    QVERIFY(dialog);
    dialog->txtQuery[0]->setText(text);
    dialog->cmdQuery[0]->click();
}
} // namespace

class LocateTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;

private slots:
    void init() { m_services = test::installRecordingServices(); }

    void theListOffersBothPartsAndDoesNotMoveAtOpening() {
        auto main = test::openSearchReader(partsBook(), 1);
        QVERIFY(main);
        QCOMPARE(main.goToBar->cmbGoto->count(), 2);
        QCOMPARE(main.goToBar->cmbGoto->itemText(0), QStringLiteral("Part One"));
        QCOMPARE(main.goToBar->cmbGoto->itemText(1), QStringLiteral("Part Two"));
        QCOMPARE(main.goToBar->cmbGoto->currentIndex(), 0);
        QCOMPARE(test::currentId(*main), 1);
        QVERIFY(m_services.messages->shown.empty());
    }

    void choosingAPartShowsItsFirstSection() {
        auto main = test::openSearchReader(partsBook(), 2);
        QVERIFY(main);
        main->cursor().moveLast();
        choose(main, 1);
        QCOMPARE(test::currentId(*main), 4);
        QVERIFY(test::pageText(*main).startsWith(QStringLiteral("two\r\n\r\nsecond")));
        choose(main, 0);
        QCOMPARE(test::currentId(*main), 2);
        QVERIFY(m_services.messages->shown.empty());
    }

    void choosingThePartAlreadyShownInTheListStillGoesThere() {
        auto main = test::openSearchReader(partsBook(), 1);
        QVERIFY(main);
        // The list stands on entry 0 since the opening, so choose(main, 0) changes no index. The
        // move from section 6 back to 2 has to come from activated() alone.
        main->cursor().moveLast();
        choose(main, 0);
        QCOMPARE(test::currentId(*main), 2);
    }

    void aSuppressedChoiceDoesNothing() {
        auto main = test::openSearchReader(partsBook(), 1);
        QVERIFY(main);
        main->state().SuppressLocate = true;
        choose(main, 1);
        QCOMPARE(test::currentId(*main), 1);
        main->state().SuppressLocate = false;
    }

    void theListRefusesDuringAQuery() {
        auto main = test::openSearchReader(partsBook(), 1);
        QVERIFY(main);
        runQuery(main, QStringLiteral("o"));
        // The query reports its count in a message, which would otherwise be counted with the
        // refusal below.
        m_services.messages->shown.clear();
        const qint64 before = test::currentId(*main);
        choose(main, 1);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Exclamation);
        QCOMPARE(m_services.messages->shown[0].title, QStringLiteral("The Velmoran"));
        QCOMPARE(m_services.messages->shown[0].text, kRefusal);
        QCOMPARE(test::currentId(*main), before);
        // The refusal does not turn the list back: it shows entry 1 while the reader stays where
        // it was.
        QCOMPARE(main.goToBar->cmbGoto->currentIndex(), 1);

        main.queryBar->cmdQuery[1]->click();
        m_services.messages->shown.clear();
        choose(main, 0);
        QCOMPARE(test::currentId(*main), 2);
        QVERIFY(m_services.messages->shown.empty());
    }

    void theListWorksAtOnceAfterAQueryWithoutRows() {
        auto main = test::openSearchReader(partsBook(), 1);
        QVERIFY(main);
        runQuery(main, QStringLiteral("nowhere"));
        // No section contains the text, so query mode is already off and the list works without a
        // press of UnQuery.
        QVERIFY(!main->state().QueryActive);
        m_services.messages->shown.clear();
        choose(main, 1);
        QCOMPARE(test::currentId(*main), 4);
        QVERIFY(m_services.messages->shown.empty());
    }
};

VELMO_TEST(LocateTest)
#include "tst_locate.moc"
