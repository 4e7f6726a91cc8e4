// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Marks.h"
#include "reader/frmMain.h"
#include "search/PassageMarks.h"
#include "search/SearchFixture.h"
#include "search/frmQuery.h"
#include "settings/MarkTints.h"
#include "support/MainWindow.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace velmo;

namespace {

// The reader's marks among the page's extra selections, as the reader sees them.
QStringList markedTexts(const QPlainTextEdit* page) {
    QStringList texts;
    for (const QTextEdit::ExtraSelection& mark : page->extraSelections()) {
        if (mark.format.boolProperty(QTextFormat::UserProperty + 2))
            texts << mark.cursor.selectedText();
    }
    return texts;
}

std::vector<data::Section> markedBook() {
    return {test::section(1, 3, QStringLiteral("I"), QStringLiteral("Fire alone.")),
            test::section(2, 3, QStringLiteral("II"), QStringLiteral("Love and fire together.")),
            test::section(3, 4, QStringLiteral("III"), QStringLiteral("Neither here.")),
            test::section(4, 4, QStringLiteral("IV"), QStringLiteral("The fire of love."))};
}

} // namespace

// Edit › "&Mark" and "Remove Mark" on the real reader, and the marks on its page.
class PassageMarksTest final : public test::ReaderTest {
    Q_OBJECT

    void trigger(const QString& name) {
        QAction* item = m_main->findChild<QAction*>(name);
        QVERIFY2(item, qPrintable(name));
        item->trigger();
    }
    QString lastMessage() const {
        return m_services.messages->shown.empty() ? QString() : m_services.messages->shown.back().text;
    }

private slots:
    // The text colour reads on each tint with a contrast of 4.5 or more, whatever the reader's colours.
    void theTintsReadWellOnTheReadersColours_data() {
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<bool>("ownText"); // whether the reader's own text colour is kept on every tint
        QTest::newRow("the default, white on blue") << QColor(Qt::white) << QColor(Qt::blue) << true;
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << true;
        QTest::newRow("light grey on black") << QColor(0xDDDDDD) << QColor(Qt::black) << true;
        QTest::newRow("amber on dark grey") << QColor(0xFFB000) << QColor(0x202020) << false;
        QTest::newRow("grey on grey") << QColor(0x808080) << QColor(0x909090) << false;
    }
    void theTintsReadWellOnTheReadersColours() {
        QFETCH(QColor, fore);
        QFETCH(QColor, back);
        QFETCH(bool, ownText);
        QCOMPARE(settings::contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(settings::contrastRatio(Qt::blue, Qt::blue), 1.0);
        bool allOwn = true;
        for (const settings::MarkTint& tint : settings::markTints(fore, back)) {
            QVERIFY2(settings::contrastRatio(tint.text, tint.back) >= 4.5,
                     qPrintable(tint.text.name() + QStringLiteral(" on ") + tint.back.name()));
            // The tint stands apart from the page.
            QVERIFY(tint.back != back);
            allOwn = allOwn && tint.text == fore;
        }
        if (ownText)
            QVERIFY(allOwn);
    }

    // A selection is marked, the caret alone marks its section, and both are drawn under the query's marks.
    void marksAreDrawnAndRemoved() {
        open(markedBook());
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 2; });
        m_main->WriteTextToScreen();
        QPlainTextEdit* page = ui().txtMain();
        QCOMPARE(test::pageText(*m_main), QStringLiteral("Fire alone.\r\n\r\nLove and fire together.\r\n\r\n"));

        platform::textbox::select(page, 5, 14); // "alone." to "Love" across the line ends
        trigger(QStringLiteral("mnuEditMark_green"));
        QCOMPARE(markedTexts(page), (QStringList{"alone.", "Love"}));
        platform::textbox::select(page, 20, 0); // the caret in the second section
        trigger(QStringLiteral("mnuEditMark_pink"));
        QCOMPARE(markedTexts(page), (QStringList{"alone.", "Love", "Love and fire together."}));
        const auto tints = settings::markTints(Qt::white, Qt::blue);
        const QTextEdit::ExtraSelection& pink = page->extraSelections()[2];
        QCOMPARE(pink.format.background().color(), tints[std::size_t(data::MarkColour::Pink)].back);
        QCOMPARE(pink.format.foreground().color(), QColor(Qt::white));
        QVERIFY(m_services.messages->shown.empty());

        // The marks stay in the book, and come back when the page is drawn again.
        const auto stored = data::passageMarks(*ui().cursor().book());
        QCOMPARE(stored->size(), std::size_t(3));
        ui().datMainButton(3)->click(); // the last section alone
        QVERIFY(markedTexts(page).isEmpty());
        ui().datMainButton(0)->click();
        QCOMPARE(markedTexts(page).size(), 3);

        // A query's page has them too, under its own marks (drawn first).
        ui().cmdQuery(0)->click();
        auto* dialog = test::openWindow<search::frmQuery>(*m_main);
        QVERIFY(dialog);
        dialog->txtQuery[0]->setText(QStringLiteral("fire"));
        dialog->cmdQuery[0]->click();
        QCOMPARE(test::cursorIds(*m_main), (std::vector<qint64>{1, 2, 4}));
        QCOMPARE(markedTexts(page).size(), 3);
        const auto all = page->extraSelections();
        QCOMPARE(all.size(), 5);
        QCOMPARE(all[3].cursor.selectedText(), QStringLiteral("Fire"));
        QCOMPARE(all[4].cursor.selectedText(), QStringLiteral("fire"));
        QCOMPARE(all[4].format.background().color(), page->palette().color(QPalette::Highlight));

        // Remove Mark takes off the marks under the caret: both of the second section's.
        platform::textbox::select(page, 15, 0);
        trigger(QStringLiteral("mnuEditRemoveMark"));
        QCOMPARE(markedTexts(page), (QStringList{"alone."}));
        trigger(QStringLiteral("mnuEditRemoveMark"));
        QVERIFY(lastMessage().contains(QStringLiteral("There is no mark under the caret")));
        QCOMPARE(data::passageMarks(*ui().cursor().book())->size(), std::size_t(1));
    }

    // A mark whose section reads otherwise now (another edition) is shown over the whole section.
    void aMarkOnAChangedSectionIsShownWhole() {
        auto rows = markedBook();
        open(rows);
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 2; });
        data::PassageMark m{0, 2, 0, 4, data::MarkColour::Blue, {}, data::bodyHash(QStringLiteral("Love and fire."))};
        QVERIFY(data::addPassageMark(*ui().cursor().book(), m));
        m_main->WriteTextToScreen();
        QCOMPARE(markedTexts(ui().txtMain()), (QStringList{"Love and fire together."}));
    }

    void aReadOnlyBookShowsItsMarksAndRefusesNewOnes() {
        QVERIFY(m_home->writeBook(markedBook()));
        {
            const auto book = data::Book::open(m_home->bookPath());
            QVERIFY(book);
            data::PassageMark m{
                0, 1, 0, 4, data::MarkColour::Yellow, {}, data::bodyHash(QStringLiteral("Fire alone."))};
            QVERIFY(data::addPassageMark(**book, m));
        }
        QVERIFY(QFile::setPermissions(m_home->bookPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QCOMPARE(markedTexts(ui().txtMain()), (QStringList{"Fire"}));
        m_services.messages->shown.clear();
        platform::textbox::select(ui().txtMain(), 6, 0);
        trigger(QStringLiteral("mnuEditMark_yellow"));
        QVERIFY2(lastMessage().contains(QStringLiteral("cannot be written, so no mark can be made in it")),
                 qPrintable(lastMessage()));
        QCOMPARE(markedTexts(ui().txtMain()), (QStringList{"Fire"}));
    }
};

VELMO_TEST(PassageMarksTest)
#include "tst_passagemarks.moc"
