// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/frmMain.h"
#include "search/SearchFixture.h"
#include "search/frmQuery.h"
#include "support/MainWindow.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>

using namespace velmo;

namespace {

// What each mark of the page covers, as the reader sees it.
QStringList markedTexts(const QPlainTextEdit* page) {
    QStringList texts;
    for (const QTextEdit::ExtraSelection& mark : page->extraSelections())
        texts << mark.cursor.selectedText();
    return texts;
}

} // namespace

// The texts of the query shown are marked on every page, as the find bar marks its text.
class QueryHighlightTest final : public test::ReaderTest {
    Q_OBJECT

    void runQuery(const QStringList& texts, bool orThem = false) {
        ui().cmdQuery(0)->click();
        auto* dialog = test::openWindow<search::frmQuery>(*m_main);
        QVERIFY(dialog);
        for (int row = 0; row < texts.size(); ++row)
            dialog->txtQuery[std::size_t(row)]->setText(texts[row]);
        if (orThem)
            dialog->cboAndOr[0]->setCurrentIndex(1);
        dialog->cmdQuery[0]->click();
    }

private slots:
    void marksBothTextsOfAQuery() {
        open({test::section(1, 3, QStringLiteral("I"), QStringLiteral("Fire alone.")),
              test::section(2, 3, QStringLiteral("II"), QStringLiteral("Love and FIRE,\r\nlove again.")),
              test::section(3, 4, QStringLiteral("III"), QStringLiteral("Neither.")),
              test::section(4, 4, QStringLiteral("IV"), QStringLiteral("The fire of LOVE."))});
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 2; });
        runQuery({QStringLiteral("love"), QStringLiteral("fire")});
        QCOMPARE(test::cursorIds(*m_main), (std::vector<qint64>{2, 4}));

        QPlainTextEdit* page = ui().txtMain();
        QCOMPARE(markedTexts(page), (QStringList{"Love", "love", "LOVE", "FIRE", "fire"}));
        const QTextEdit::ExtraSelection first = page->extraSelections().constFirst();
        // "love" stands after a line end, which the box keeps as one character.
        QCOMPARE(page->extraSelections()[1].cursor.selectionStart(), 15);
        // The marks look as the find bar's selection does: the page's colours swapped.
        QCOMPARE(first.format.background().color(), page->palette().color(QPalette::Highlight));
        QCOMPARE(first.format.foreground().color(), page->palette().color(QPalette::HighlightedText));
        QCOMPARE(page->palette().color(QPalette::Highlight), page->palette().color(QPalette::Text));

        // Every page of the query has them, and the whole book none.
        ui().datMainButton(2)->click();
        QCOMPARE(markedTexts(page), (QStringList{"LOVE", "fire"}));
        ui().cmdQuery(1)->click();
        QVERIFY(page->extraSelections().isEmpty());
    }

    void marksWhatAPatternMatches() {
        open({test::section(1, 3, QStringLiteral("I"), QStringLiteral("To live is to love.")),
              test::section(2, 3, QStringLiteral("II"), QStringLiteral("Nothing here."))});
        runQuery({QStringLiteral("l?ve"), QStringLiteral("zebra")}, true);
        QCOMPARE(markedTexts(ui().txtMain()), (QStringList{"live", "love"}));
    }
};

VELMO_TEST(QueryHighlightTest)
#include "tst_queryhighlight.moc"
