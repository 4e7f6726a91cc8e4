// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputActions.h"
#include "output/PrintPreview.h"
#include "output/SaveDialog.h"
#include "output/frmPrintRange.h"
#include "platform/Services.h"
#include "support/FakeReader.h"
#include "support/Files.h"
#include "support/PrintPreview.h"
#include "support/PrintedPages.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::printed;
using velmo::test::readFile;

namespace {

// Six sections over pages 3 to 7, page 6 left out; one section without a label, two with notes.
std::vector<data::Section> smallBook() {
    // Section 4 has no label but lies between III and V, so a range by labels can include it only
    // through its place in the book. The note of section 2 holds a line break, and the note of
    // section 5 is a single blank.
    return {test::section(1, 3, QStringLiteral("I"), QStringLiteral("Alpha.")),
            test::section(2, 3, QStringLiteral("II"), QStringLiteral("Beta."), QStringLiteral("on\r\nBeta")),
            test::section(3, 4, QStringLiteral("III"), QStringLiteral("Gamma.")),
            test::section(4, 5, QString(), QStringLiteral("Delta.")),
            test::section(5, 5, QStringLiteral("V"), QStringLiteral("Epsilon."), QStringLiteral(" ")),
            test::section(6, 7, QStringLiteral("VI"), QStringLiteral("Zeta."))};
}

} // namespace

// File, "Print &Range…": the sections of a range of pages or labels, printed, previewed or saved.
class PrintRangeTest final : public test::FakeReaderTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The book must be open before the window is shown, since the window starts from the current
    // page. It is looked up by object name among the children of the reader's widget, and the
    // result is null if it is not there, so callers check it first.
    output::frmPrintRange* openWindow(const std::vector<data::Section>& rows) {
        open(rows);
        m_dir = std::make_unique<QTemporaryDir>();
        output::showPrintRange(*m_reader);
        return m_reader->widget()->findChild<output::frmPrintRange*>(QStringLiteral("frmPrintRange"));
    }

    // Index 0 of optBy chooses pages and index 1 labels. The choice has to come before the texts:
    // switching it fills From and To from the current page, as the first test shows with 3 turning
    // into I, and would overwrite what was typed. The setChecked() call settles the choice
    // whatever the click did.
    static void setRange(output::frmPrintRange* window, bool byPage, const QString& from, const QString& to) {
        QTest::mouseClick(window->optBy[byPage ? 0 : 1], Qt::LeftButton);
        window->optBy[byPage ? 0 : 1]->setChecked(true);
        window->txtFrom->setText(from);
        window->txtTo->setText(to);
    }

private slots:
    void opensOnTheCurrentPageAndFillsTheLabelWhenAsked() {
        output::frmPrintRange* window = openWindow(smallBook());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->optBy[0]->isChecked());
        QCOMPARE(window->txtFrom->text(), QStringLiteral("3"));
        QCOMPARE(window->txtTo->text(), QStringLiteral("3"));
        QVERIFY(!window->chkNotes->isChecked());
        window->optBy[1]->setChecked(true);
        QCOMPARE(window->txtFrom->text(), QStringLiteral("I"));
        QCOMPARE(window->txtTo->text(), QStringLiteral("I"));
        // Asked for again, the same window comes to the front.
        output::showPrintRange(*m_reader);
        // Counts the children of the reader's widget, so a second window opened by the repeated
        // call would be found here.
        QCOMPARE(m_reader->widget()->findChildren<output::frmPrintRange*>().size(), 1);
    }

    // Written as text, byte for byte: one part for each page of the book, the citation ending it, the notes
    // below their sections when the box is checked (the note being typed among them; a blank note is none).
    void writesTheRangeAsText_data() {
        QTest::addColumn<bool>("byPage");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QByteArray>("expected");
        // These two parts end every range that runs to page 5 or label V, so the rows share them.
        // Each part closes with its citation and an empty line, also at the end of the file.
        const QByteArray page4 = "Gamma.\r\n\r\nThe Velmoran p.4\r\n\r\n";
        // The blank note of Epsilon leaves no "Your Note:" line, so this text serves the rows with
        // notes and without.
        const QByteArray page5 = "Delta.\r\n\r\nEpsilon.\r\n\r\nThe Velmoran p.5\r\n\r\n";
        QTest::newRow("pages, no notes") << true << "3"
                                         << "5" << false
                                         << "Alpha.\r\n\r\nBeta.\r\n\r\nThe Velmoran p.3\r\n\r\n" + page4 + page5;
        // The blanks around 3 are dropped when the page number is read. Alpha carries the note
        // typed in the test and Beta the one from the book, whose line break is kept.
        QTest::newRow("pages, notes") << true << " 3 "
                                      << "5" << true
                                      << "Alpha.\r\nYour Note:\r\ntyped\r\n\r\nBeta.\r\nYour "
                                         "Note:\r\non\r\nBeta\r\n\r\nThe Velmoran p.3\r\n\r\n" +
                                             page4 + page5;
        // The range starts in the middle of page 3, so Alpha is left out while Beta keeps the
        // citation of that page. Delta, which has no label, is included because it lies between
        // the two ends.
        QTest::newRow("labels, any case") << false << "ii"
                                          << "v" << false << "Beta.\r\n\r\nThe Velmoran p.3\r\n\r\n" + page4 + page5;
        // From and To may be the same section. Notes are asked for, but Zeta has none, so no
        // heading for one appears.
        QTest::newRow("one section") << false << "VI"
                                     << "VI" << true << QByteArray("Zeta.\r\n\r\nThe Velmoran p.7\r\n\r\n");
    }
    void writesTheRangeAsText() {
        QFETCH(bool, byPage);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, notes);
        QFETCH(QByteArray, expected);
        output::frmPrintRange* window = openWindow(smallBook());
        QVERIFY(window);
        m_reader->note()->setFocus();
        // Typed into the note of the current section, Alpha, and not saved by the test. Rows with
        // notes must include it and rows without must leave it out.
        QTest::keyClicks(m_reader->note(), QStringLiteral("typed"));
        setRange(window, byPage, from, to);
        window->chkNotes->setChecked(notes);
        const QString path = m_dir->filePath(QStringLiteral("range.txt"));
        m_services.dialogs->saveAnswers.push_back(path);
        // The click runs the whole command before it returns, so the Save dialog's answer has to
        // be queued beforehand and the file can be read straight after.
        QTest::mouseClick(window->cmdText, Qt::LeftButton);

        QCOMPARE(m_services.dialogs->saveRequests.size(), std::size_t(1));
        QCOMPARE(m_services.dialogs->saveRequests[0].title, QStringLiteral("Save the range as text"));
        QCOMPARE(m_services.dialogs->saveRequests[0].filter, QStringLiteral("Text File (*.txt)"));
        QVERIFY(m_services.messages->shown.empty());
        QCOMPARE(readFile(path), expected);
        // Listing hidden files as well shows that no temporary file stays behind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("range.txt")});
    }

    // Printed, previewed and saved as PDF: the same sheets, a page of the book on each, its citation at its
    // end and "n of m" at its foot.
    void printsPreviewsAndSavesTheSameSheets() {
        output::frmPrintRange* window = openWindow(smallBook());
        QVERIFY(window);
        // Covers sections 2 to 6, on pages 3, 4, 5 and 7. Page 6 has no section and gets no sheet,
        // hence four sheets.
        setRange(window, false, QStringLiteral("II"), QStringLiteral("VI"));
        window->chkNotes->setChecked(true);
        // Given without an extension on purpose: the file must appear as range.pdf.
        const QString path = m_dir->filePath(QStringLiteral("range"));
        m_services.dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(window->cmdPdf, Qt::LeftButton);
        QCOMPARE(m_services.dialogs->saveRequests.at(0).title, QStringLiteral("Save the range as PDF"));
        const QString pdf = path + QStringLiteral(".pdf");
        QVERIFY(QFile::exists(pdf));

        // The saved PDF becomes the reference for the printed job and the preview further down.
        const QStringList sheets = sheetTexts(pdf);
        QCOMPARE(sheets.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(sheets[i].contains(QStringLiteral("%1 of 4").arg(i + 1)), qPrintable(sheets[i]));
        const QStringList expected{
            QStringLiteral("Beta. Your Note: on Beta The Velmoran p.3"), QStringLiteral("Gamma. The Velmoran p.4"),
            QStringLiteral("Delta. Epsilon. The Velmoran p.5"), QStringLiteral("Zeta. The Velmoran p.7")};
        // The sheet numbers were checked above and are taken off here, so that the rest can be
        // compared with the text of each page.
        const QStringList bare = sheetTextsWithoutNumbers(pdf);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(ink(bare[i]), ink(expected[i]));

        m_services.dialogs->printAnswers.push_back(1);
        QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
        QCOMPARE(m_services.printer->jobs.size(), std::size_t(1));
        QCOMPARE(sheetTexts(m_services.printer->jobs[0].pdfPath), sheets);

        // No entry is queued in previewPrints, so the preview closes without printing and the job
        // count stays at 1 for the last check.
        QTest::mouseClick(window->cmdPreview, Qt::LeftButton);
        QCOMPARE(m_services.dialogs->previews.size(), std::size_t(1));
        QCOMPARE(sheetTexts(m_services.dialogs->previews[0]), sheets);
        QVERIFY(m_services.messages->shown.empty());

        // A cancelled Print dialog prints nothing.
        QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
        // The one queued print answer was used by the first click on Print, so this second dialog
        // counts as cancelled and adds no job.
        QCOMPARE(m_services.printer->jobs.size(), std::size_t(1));
    }

    // The real preview opens at the size of the page's own preview, not at a part of the small window.
    void thePreviewOpensAtTheSizeOfThePagesPreview() {
        output::frmPrintRange* window = openWindow(smallBook());
        QVERIFY(window);
        // Makes the reader clearly larger than the range window, so that a preview sized after the
        // wrong one would show a different size.
        m_reader->widget()->resize(1000, 760);
        // From here on the real Qt dialogs are used. The recording ones open no window, so there
        // would be no size to measure.
        platform::services().dialogs = std::move(platform::makeQtServices()->dialogs);
        const QSize fromTheRange =
            test::previewSizeOf([window] { QTest::mouseClick(window->cmdPreview, Qt::LeftButton); });
        const QSize ofThePage = test::previewSizeOf([this] { output::previewPage(*m_reader); });
        // Two invalid sizes would compare equal, so this check keeps the comparison from passing
        // when no preview came up.
        QVERIFY(ofThePage.isValid());
        QCOMPARE(fromTheRange, ofThePage);
    }

    // A range the book does not hold is told, and nothing is asked or made; the window stays to mend it.
    void checksTheRangeAgainstTheBook_data() {
        QTest::addColumn<bool>("byPage");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Both pages exist, so only their order is wrong. The message names them as they were
        // typed, first From and then To.
        QTest::newRow("page after page")
            << true << "5"
            << "3"
            << "Page 5 comes after page 3. Please give the range from its first page to its last.";
        // Page 4 is good, so the message has to name the end that is at fault, here To. The next
        // row does the same for From.
        QTest::newRow("page past the book") << true << "4"
                                            << "9"
                                            << "The book has no page 9. Its pages run from 3 to 7.";
        QTest::newRow("page before the book") << true << "1"
                                              << "4"
                                              << "The book has no page 1. Its pages run from 3 to 7.";
        // Page 6 lies within 3 to 7, so checking against the first and last page is not enough. It
        // needs a message of its own.
        QTest::newRow("page no section has") << true << "6"
                                             << "7"
                                             << "The book has no section on page 6. Please choose a page that has one.";
        QTest::newRow("no page number") << true << "x"
                                        << "3"
                                        << "\"x\" is not a page number. Please type a page number in From.";
        // A field holding only a blank counts as empty and not as a wrong page number.
        QTest::newRow("From empty") << true << " "
                                    << "3"
                                    << "Please type the page of the range in From.";
        // The wording follows the choice made: a section label is asked for here, a page in the
        // row above.
        QTest::newRow("To empty") << false << "I"
                                  << ""
                                  << "Please type the section label of the range in To.";
        // The order is that of the sections in the book, where V is the fifth and II the second.
        QTest::newRow("label after label") << false << "V"
                                           << "II"
                                           << "Section V comes after section II in the book. Please give the range "
                                              "from its first section to its last.";
        QTest::newRow("From label missing") << false << "IX"
                                            << "V"
                                            << "The book has no section labelled IX.";
        QTest::newRow("To label missing") << false << "I"
                                          << "IX"
                                          << "The book has no section labelled IX.";
    }
    void checksTheRangeAgainstTheBook() {
        QFETCH(bool, byPage);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        output::frmPrintRange* window = openWindow(smallBook());
        QVERIFY(window);
        setRange(window, byPage, from, to);
        // This answer must stay unused. If a button skipped the check, it would let a file be
        // written, and the empty folder checked below would show it.
        m_services.dialogs->saveAnswers.push_back(m_dir->filePath(QStringLiteral("range.txt")));
        // Each of the four commands must make the check itself, so one bad range gives four equal
        // messages.
        for (QPushButton* button : {window->cmdText, window->cmdPdf, window->cmdPrint, window->cmdPreview})
            QTest::mouseClick(button, Qt::LeftButton);

        QCOMPARE(m_services.messages->shown.size(), std::size_t(4));
        for (const test::ShownMessage& shown : m_services.messages->shown) {
            QCOMPARE(shown.text, message);
            QCOMPARE(shown.icon, platform::Icon::Exclamation);
            QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        }
        QVERIFY(m_services.dialogs->saveRequests.empty());
        QCOMPARE(m_services.dialogs->printRequests, 0);
        QVERIFY(m_services.dialogs->previews.empty());
        QVERIFY(QDir(m_dir->path()).isEmpty());
        QVERIFY(window->isVisible());
        // The field keeps exactly what was typed, blanks included, ready to be corrected.
        QCOMPARE(window->txtFrom->text(), from);
    }

    // More than 10,000 sections are asked about first; No makes nothing, Yes makes them all. A range of
    // 10,000 is not asked about.
    void asksBeforeARangeOfMoreThanTenThousand() {
        std::vector<data::Section> rows;
        // One section more than the limit. Integer division puts sections 1 to 99 on page 1, the
        // next hundred on page 2 and so on, with 10000 and 10001 on page 101.
        for (int i = 1; i <= 10001; ++i)
            rows.push_back(test::section(i, 1 + i / 100, QString::number(i), QStringLiteral("S%1.").arg(i)));
        output::frmPrintRange* window = openWindow(rows);
        QVERIFY(window);
        const QString path = m_dir->filePath(QStringLiteral("range.txt"));
        // The last page is worked out as in the loop, 1 + 100 = 101, so the range by pages takes
        // in the whole book.
        setRange(window, true, QStringLiteral("1"), QString::number(1 + 10001 / 100));

        m_services.messages->answers.push_back(platform::Answer::No);
        QTest::mouseClick(window->cmdText, Qt::LeftButton);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Question);
        // The number is shown with the group separator of the user's locale, so the expected text
        // is built through QLocale too and not written out.
        QCOMPARE(m_services.messages->shown[0].text,
                 QStringLiteral("The range holds %1 sections, which takes a while to lay out. Go on?")
                     .arg(QLocale().toString(10001)));
        // The question comes before the Save dialog, so No ends the command before a file name is
        // asked for.
        QVERIFY(m_services.dialogs->saveRequests.empty());

        m_services.messages->answers.push_back(platform::Answer::Yes);
        m_services.dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(window->cmdText, Qt::LeftButton);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(2));
        // Read whole and checked at both ends, which shows that neither the first section nor the
        // one above the limit is lost.
        const QByteArray all = readFile(path);
        QVERIFY(all.startsWith("S1.\r\n\r\nS2.\r\n"));
        QVERIFY(all.endsWith("S10001.\r\n\r\nThe Velmoran p.101\r\n\r\n"));
        // One citation for each page from 1 to 101.
        QCOMPARE(all.count("The Velmoran p."), 101);

        // Sections 2 to 10001 are exactly 10,000, the largest range that goes through without the
        // question.
        setRange(window, false, QStringLiteral("2"), QStringLiteral("10001"));
        m_services.dialogs->saveAnswers.push_back(path);
        m_services.messages->answers.push_back(platform::Answer::Yes); // "File Exists. Overwrite it?"
        QTest::mouseClick(window->cmdText, Qt::LeftButton);
        // Two messages came from the size question before, so the third must be the overwrite
        // question alone. A size question here would take the queued Yes and show up as message 2
        // with a different text.
        QCOMPARE(m_services.messages->shown.size(), std::size_t(3));
        QCOMPARE(m_services.messages->shown[2].text, QStringLiteral("File Exists. Overwrite it?"));
        // Starting with S2 proves that the new range replaced the earlier file, which began with
        // S1.
        QVERIFY(readFile(path).startsWith("S2.\r\n\r\nS3.\r\n"));
    }
};

VELMO_TEST(PrintRangeTest)
#include "tst_printrange.moc"
