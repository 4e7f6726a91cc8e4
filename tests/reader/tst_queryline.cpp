// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"
#include "data/finding/FindText.h"
#include "platform/ControlArray.h"
#include "platform/Twips.h"
#include "reader/MainLayout.h"
#include "reader/QueryLine.h"
#include "reader/frmMain.h"
#include "search/SearchText.h"
#include "search/frmQuery.h"
#include "support/MainWindow.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace velmo;
using test::section;

namespace {

// Love and faith stand together in three sections, over more than one page.
std::vector<data::Section> studyBook() {
    // Sections 2, 5 and 7 hold both words, one on each of the pages 1, 2 and 3. Section 5 writes
    // them as "Love" and "FAITH", so the count of 3 also depends on the search ignoring case.
    // Sections 1, 3 and 4 hold one word alone and would be counted if AND were taken for OR.
    return {section(1, 1, QStringLiteral("I"), QStringLiteral("love is patient")),
            section(2, 1, QStringLiteral("II"), QStringLiteral("faith, hope and love")),
            section(3, 1, QStringLiteral("III"), QStringLiteral("faith alone")),
            section(4, 2, QStringLiteral("IV"), QStringLiteral("the greatest is love")),
            section(5, 2, QStringLiteral("V"), QStringLiteral("Love by FAITH")),
            section(6, 2, QStringLiteral("VI"), QStringLiteral("nothing here")),
            section(7, 3, QStringLiteral("VII"), QStringLiteral("in faith and in love")),
            section(8, 3, QStringLiteral("VIII"), QStringLiteral("the end"))};
}

// Fills the form row by row as the dialog would, with connector i standing between text i and text
// i + 1. The result is dereferenced unchecked, so callers must pass at least one text that makes a
// query.
data::Criterion queryOf(const QStringList& texts, const std::vector<data::Connector>& connectors) {
    search::QueryForm form;
    for (qsizetype i = 0; i < texts.size(); ++i)
        form.texts[std::size_t(i)] = texts[i];
    for (std::size_t i = 0; i < connectors.size(); ++i)
        form.connectors[i] = connectors[i];
    return *search::queryCriterion(form);
}

// The layout is kept in twips and widgets report pixels, so a layout rectangle goes through this
// conversion before it is compared with a widget's geometry.
QRect px(const reader::TwipsRect& r) {
    return platform::twipsRect(r.left, r.top, r.width, r.height);
}

} // namespace

// QtTest stores data columns as QVariant values, so the type must be declared to the meta-type
// system, at global scope and ahead of its first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(data::Criterion)

class QueryLineTest final : public test::ReaderTest {
    Q_OBJECT

    QPushButton* queryButton(int index) {
        // Only a direct child of the client area is taken as the frame, so a box of the same name
        // nested deeper is not picked up. Index 0 opens the Query dialog and index 1 is UnQuery; a
        // missing frame gives null.
        auto* frame = ui().clientArea()->findChild<QGroupBox*>(QStringLiteral("famQuery"), Qt::FindDirectChildrenOnly);
        return frame ? platform::element<QPushButton>(frame, QStringLiteral("cmdQuery"), index) : nullptr;
    }
    QLabel* line() { return m_main->findChild<QLabel*>(QStringLiteral("lblQuery")); }

private slots:
    // QtTest runs init and cleanup around each data row, not once for each function, so the run
    // without the note panel does not inherit the window of the run with it.
    void init() { ReaderTest::init(); }
    void cleanup() { ReaderTest::cleanup(); }

    // The texts as typed, the connectors between them, and no star of the dialog's own.
    void theLineNamesTheTextsAndTheCount_data() {
        QTest::addColumn<data::Criterion>("query");
        QTest::addColumn<int>("sections");
        QTest::addColumn<QString>("expected");
        using data::Connector;
        // The count is handed to lineText and not worked out from a book, so a figure such as 172
        // needs no sections behind it.
        QTest::newRow("two texts, AND") << queryOf({"love", "faith"}, {Connector::And}) << 172
                                        << "Query: love AND faith, 172 sections; UnQuery ends it";
        // A count of 1 takes the singular "section", and a single text has no connector in the
        // line.
        QTest::newRow("one text, one section")
            << queryOf({"charity"}, {}) << 1 << "Query: charity, 1 section; UnQuery ends it";
        // Row 1 is empty, so the OR on either side of it joins nothing by itself: alpha and beta
        // are left with one OR between them, and the AND of index 2 still joins beta to gamma.
        QTest::newRow("OR and AND, empty rows dropped")
            << queryOf({"alpha", "", "beta", "gamma"}, {Connector::Or, Connector::Or, Connector::And}) << 2
            << "Query: alpha OR beta AND gamma, 2 sections; UnQuery ends it";
        // A star the reader typed stays, and so does the blank after "b?ginning", which is why the
        // expected line has a space before its comma.
        QTest::newRow("the reader's own wildcards and blanks")
            << queryOf({"*ove", "in the b?ginning "}, {Connector::Or}) << 30
            << "Query: *ove OR in the b?ginning , 30 sections; UnQuery ends it";
    }
    void theLineNamesTheTextsAndTheCount() {
        QFETCH(data::Criterion, query);
        QFETCH(int, sections);
        QFETCH(QString, expected);
        QCOMPARE(reader::QueryLine::lineText(query, sections), expected);
    }

    // A query run from the Query dialog shows its line under the page, which gives up
    // just the line's height at its foot; UnQuery takes the line away and gives the
    // page its room back. The caption is the one a query always had.
    void aQueryInForceIsShownUnderThePage_data() {
        QTest::addColumn<bool>("viewNote");
        QTest::newRow("with the note panel") << true;
        QTest::newRow("without the note panel") << false;
    }
    void aQueryInForceIsShownUnderThePage() {
        QFETCH(bool, viewNote);
        open(studyBook());
        // The note panel is shown at the start, so triggering its menu item once hides it. This
        // comes before the layout is recorded, so that "before" is the right baseline for both
        // rows.
        if (!viewNote)
            m_main->action(reader::MenuItem::NoteWindow)->trigger();
        // The label exists before any query and is merely hidden, with its place in the layout
        // parked at kOutOfView.
        QVERIFY(line());
        QVERIFY(!line()->isVisible());
        const reader::MainLayout before = m_main->layoutTwips();
        QCOMPARE(before.pageLine.left, reader::kOutOfView);

        queryButton(0)->click();
        auto* dialog = m_main->findChild<search::frmQuery*>();
        QVERIFY(dialog);
        platform::element<QLineEdit>(dialog, QStringLiteral("txtQuery"), 0)->setText(QStringLiteral("love"));
        platform::element<QLineEdit>(dialog, QStringLiteral("txtQuery"), 1)->setText(QStringLiteral("faith"));
        // The test does not set the connector itself; it relies on AND being preselected, and with
        // OR six sections would match instead of three.
        QCOMPARE(platform::element<QComboBox>(dialog, QStringLiteral("cboAndOr"), 0)->currentText(),
                 QStringLiteral("AND"));
        platform::element<QPushButton>(dialog, QStringLiteral("cmdQuery"), 0)->click();

        // The line may appear only after events have been handled, so its visibility is polled
        // before the layout is read.
        QTRY_VERIFY(line()->isVisible());
        // Sections 2, 5 and 7 hold both, as the count the query reported says.
        QCOMPARE(ui().cursor().recordCount(), 3);
        QVERIFY(m_services.messages->shown.back().text.contains(QStringLiteral("There were 3 paragraph")));
        QCOMPARE(line()->text(), QStringLiteral("Query: love AND faith, 3 sections; UnQuery ends it"));
        // The query lands on its first match, section 2, which is labelled II and printed on page
        // 1.
        QCOMPARE(m_main->windowTitle(), QStringLiteral("The Velmoran - Section: II  p.1"));

        const reader::MainLayout during = m_main->layoutTwips();
        const double lineHeight = during.pageLine.height;
        QVERIFY(lineHeight > 0);
        QCOMPARE(during.txtMain.left, before.txtMain.left);
        QCOMPARE(during.txtMain.top, before.txtMain.top);
        QCOMPARE(during.txtMain.width, before.txtMain.width);
        QCOMPARE(during.txtMain.height, before.txtMain.height - lineHeight);
        QCOMPARE(during.pageLine, (reader::TwipsRect{before.txtMain.left, before.txtMain.top + during.txtMain.height,
                                                     before.txtMain.width, lineHeight}));
        // The room comes from the page alone, so the note, the button bar and the find frame must
        // not move.
        QCOMPARE(during.txtNote, before.txtNote);
        QCOMPARE(during.cmdBar, before.cmdBar);
        QCOMPARE(during.famTextToLookFor, before.famTextToLookFor);
        QCOMPARE(line()->geometry(), px(during.pageLine));
        // A widget's geometry is relative to its parent, so the comparison above holds only while
        // the label sits in famHidden.
        QCOMPARE(line()->parentWidget(), ui().famHidden());

        queryButton(1)->click();
        QTRY_VERIFY(!line()->isVisible());
        // Comparing the whole layout also proves that the line's own rectangle is back out of
        // view; the widget is checked next, because a right layout could still be left unapplied.
        QCOMPARE(m_main->layoutTwips(), before);
        QCOMPARE(ui().txtMain()->geometry(), px(before.txtMain));
    }

    // While the find index is built at the first open, its line takes the same band under
    // the page, which gives up the line's height at its foot, so that no text is hidden
    // under it; the page has the band back once the build is over.
    void theIndexLineStandsUnderThePageNotOverIt() {
        // The book is written and the window loaded in separate steps here, because the checks
        // below have to run while the index is still being built.
        QVERIFY(m_home->writeBook(studyBook()));
        m_main = test::loadMainWindow(m_home->state, m_home->store, false);
        QVERIFY(m_main);
        // Laid out as it shows, before the event loop can hear the build's end.
        m_main->show();
        auto* indexing = m_main->findChild<QLabel*>(QStringLiteral("lblIndexing"));
        QVERIFY(indexing);
        QVERIFY(indexing->isVisible());
        // The query line and the index line use the same pageLine rectangle, so only one of them
        // may be visible.
        QVERIFY(!line()->isVisible());
        QCOMPARE(indexing->parentWidget(), ui().famHidden());
        const reader::MainLayout during = m_main->layoutTwips();
        const double lineHeight = during.pageLine.height;
        QVERIFY(lineHeight > 0);
        QCOMPARE(during.pageLine, (reader::TwipsRect{during.txtMain.left, during.txtMain.top + during.txtMain.height,
                                                     during.txtMain.width, lineHeight}));
        QCOMPARE(indexing->geometry(), px(during.pageLine));
        QCOMPARE(ui().txtMain()->geometry(), px(during.txtMain));
        // Twips are rounded to pixels for each rectangle separately, so the absence of overlap is
        // checked on the real widgets too.
        QVERIFY(!indexing->geometry().intersects(ui().txtMain()->geometry()));

        // The label is looked up by name again and the earlier pointer is not used, since the
        // label may be destroyed when the build ends. The limit of 30 seconds leaves time for a
        // slow build.
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->findChild<QLabel*>(QStringLiteral("lblIndexing")), 30000);
        // The new layout may follow the label's removal a little later, so it is polled as well.
        QTRY_COMPARE(m_main->layoutTwips().pageLine.left, reader::kOutOfView);
        const reader::MainLayout after = m_main->layoutTwips();
        QCOMPARE(after.txtMain.top, during.txtMain.top);
        // No layout from before the build exists to compare with, so the height given back is
        // measured against the one taken during it.
        QCOMPARE(after.txtMain.height, during.txtMain.height + lineHeight);
        QCOMPARE(after.txtNote, during.txtNote);
        QCOMPARE(after.cmdBar, during.cmdBar);
        QCOMPARE(ui().txtMain()->geometry(), px(after.txtMain));
    }
};

VELMO_TEST(QueryLineTest)
#include "tst_queryline.moc"
