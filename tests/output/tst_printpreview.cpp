// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputActions.h"
#include "output/PrintPreview.h"
#include "output/SaveDialog.h"
#include "platform/TextBox.h"
#include "settings/Settings.h"
#include "support/FakeReader.h"
#include "support/PrintedPages.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::printed;

namespace {

// Ten sections long enough that a page of them goes on over a second sheet.
std::vector<data::Section> longSections() {
    std::vector<data::Section> rows;
    // Each body runs to well over a thousand characters. Integer division puts sections 1 to 3 on
    // page 40, 4 to 7 on 41 and 8 to 10 on 42, so a page starting at section 1 is cited as p.40.
    for (int i = 1; i <= 10; ++i)
        rows.push_back(test::section(i, 40 + i / 4, QString::number(i),
                                     QStringLiteral("Section %1: ").arg(i) +
                                         QStringLiteral("words that fill the sheet line after line ").repeated(30)));
    return rows;
}

} // namespace

// File, "Print Pre&view…" and "Save as P&DF…": the sheets File, "&Print" prints, shown and saved.
class PrintPreviewTest final : public test::FakeReaderTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    void openLongPage() {
        open(longSections());
        // The book is already open when the setting changes, so the page has to be written again
        // to hold all ten sections. Without that the tests would work on the page as it was first
        // laid out.
        m_home->store.update([](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 10; });
        m_reader->WriteTextToScreen();
        // The test object lives on from one test to the next, so each call replaces the folder,
        // and the old one is deleted with its files. Tests that look for leftovers start from an
        // empty folder this way.
        m_dir = std::make_unique<QTemporaryDir>();
    }

private slots:
    void thePreviewShowsWhatPrintsAndPrintsIt() {
        openLongPage();
        // Answers the preview as if its own Print had been chosen. No print answer is queued yet,
        // so the job checked below comes from the preview alone.
        m_services.dialogs->previewPrints.push_back(true);
        output::previewPage(*m_reader);
        QCOMPARE(m_services.dialogs->previews.size(), std::size_t(1));
        QCOMPARE(m_services.printer->jobs.size(), std::size_t(1));
        const QStringList shown = sheetTexts(m_services.dialogs->previews[0]);
        QVERIFY(shown.size() > 1);
        QCOMPARE(sheetTexts(m_services.printer->jobs[0].pdfPath), shown);
        // The page on screen has neither sheet numbers nor the citation, so the numbers are taken
        // off the sheets and the citation is added to the screen text before the two are compared.
        QCOMPARE(ink(sheetTextsWithoutNumbers(m_services.dialogs->previews[0]).join(QString())),
                 ink(platform::textbox::text(m_reader->page()) + "The Velmoran p.40"));

        // File, "&Print" prints the very same sheets.
        m_services.dialogs->printAnswers.push_back(1);
        output::printPage(*m_reader);
        QCOMPARE(m_services.printer->jobs.size(), std::size_t(2));
        QCOMPARE(sheetTexts(m_services.printer->jobs[1].pdfPath), shown);
        QVERIFY(m_services.messages->shown.empty());
    }

    void closingThePreviewPrintsNothing() {
        openLongPage();
        // With no entry in previewPrints the preview is shown and closed without printing.
        output::previewPage(*m_reader);
        QCOMPARE(m_services.dialogs->previews.size(), std::size_t(1));
        QVERIFY(m_services.printer->jobs.empty());
        QCOMPARE(m_services.dialogs->printRequests, 0);
    }

    void savesTheSheetsOfThePreviewAsPdf() {
        openLongPage();
        // The page set up for printing is the PDF file's page.
        m_services.printer->setUp.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20)));
        // The layout is set before both the preview and the save, so the two PDF files are made
        // from the same page setup and can be compared.
        output::previewPage(*m_reader);
        const QString path = m_dir->filePath(QStringLiteral("page.pdf"));
        m_services.dialogs->saveAnswers.push_back(path);
        output::savePageAsPdf(*m_reader);

        QCOMPARE(m_services.dialogs->saveRequests.size(), std::size_t(1));
        QCOMPARE(m_services.dialogs->saveRequests[0].title, QStringLiteral("Save current page as PDF"));
        QCOMPARE(m_services.dialogs->saveRequests[0].filter, QStringLiteral("PDF File (*.pdf)"));
        QVERIFY(m_services.messages->shown.empty());
        const QString preview = m_services.dialogs->previews[0];
        QCOMPARE(sheetTexts(path), sheetTexts(preview));
        // A5 is 420 by 595 points upright. Landscape swaps the two, so the width comes first as
        // 595.
        QCOMPARE(pdfInfo(path, QStringLiteral("Page size")), QStringLiteral("595 x 420 pts (A5)"));
        // Equal text does not prove equal margins, so the place of the first line is compared as
        // well.
        QCOMPARE(printedLines(path).first().box, printedLines(preview).first().box);
        QVERIFY(m_services.printer->jobs.empty());
        // Hidden files are listed too, so a temporary file left beside the PDF would fail the
        // test.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.pdf")});
    }

    // A page of ten sections saved as PDF on A4 and on A5: the text runs down to the foot of each sheet but
    // the last, in the print face at its own size, the citation ends the last sheet and every sheet has
    // its number at its foot.
    void aTenSectionPageFillsEachSheet_data() {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::newRow("A4") << QPageSize::A4;
        QTest::newRow("A5") << QPageSize::A5;
    }
    void aTenSectionPageFillsEachSheet() {
        QFETCH(QPageSize::PageSizeId, paper);
        openLongPage();
        // In points, the unit QPageLayout takes by default, so it can be subtracted directly from
        // the height in points below.
        const double margin = 36;
        m_services.printer->setUp.setPageLayout(
            QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin)));
        const QString path = m_dir->filePath(QStringLiteral("page.pdf"));
        m_services.dialogs->saveAnswers.push_back(path);
        output::savePageAsPdf(*m_reader);
        QVERIFY(m_services.messages->shown.empty());

        const int sheets = pdfPages(path);
        QVERIFY(sheets > 1);
        // Measured from the top of the sheet: 842 - 36 = 806 for A4 and 595 - 36 = 559 for A5.
        const double foot = QPageSize(paper).size(QPageSize::Point).height() - margin;
        const QList<PrintedLine> lines = printedLines(path);
        for (int sheet = 0; sheet < sheets; ++sheet) {
            QList<PrintedLine> on;
            for (const PrintedLine& line : lines) {
                if (line.sheet == sheet)
                    on << line;
            }
            // Guards the indexes below and leaves at least two lines of text above the sheet
            // number to measure.
            QVERIFY(on.size() > 3);
            QCOMPARE(on.last().text, QStringLiteral("%1 of %2").arg(sheet + 1).arg(sheets));
            // The number must end on the foot or less than a line above it, with 1 point for
            // rounding: on A4 between 793 and 807.
            QVERIFY(on.last().box.bottom() > foot - 13 && on.last().box.bottom() <= foot + 1);
            const PrintedLine& text = on[on.size() - 2];
            // A full sheet may stop up to four lines short of the foot, 52 points, which on A4
            // means its text ends below 754. The last sheet ends wherever the text does, so there
            // only the citation is checked.
            if (sheet < sheets - 1)
                QVERIFY2(text.box.bottom() > foot - 4 * 13, qPrintable(QString::number(text.box.bottom())));
            else
                QCOMPARE(text.text, QStringLiteral("The Velmoran p.40"));
            // Stops before the sheet number, whose distance from the text depends on how full the
            // sheet is.
            for (int i = 1; i < on.size() - 1; ++i) {
                const double pitch = on[i].box.top() - on[i - 1].box.top();
                // Either the next line, 12.5 to 13.3 below, or one after a single empty line, 25.0
                // to 26.6 below. Type scaled to fit the paper would fall outside both ranges.
                QVERIFY2(qAbs(pitch - 12.9) < 0.4 || qAbs(pitch - 2 * 12.9) < 0.8, qPrintable(on[i].text));
            }
        }
    }

    void offersTheNameChosenLastAsPdf() {
        openLongPage();
        // The remembered path is split for the dialog: its folder becomes the starting folder, and
        // page3.txt is offered as page3.pdf.
        m_home->store.LastSavePath = m_dir->filePath(QStringLiteral("page3.txt"));
        output::savePageAsPdf(*m_reader); // cancelled
        QCOMPARE(m_services.dialogs->saveRequests[0].initialFolder, m_dir->path());
        QCOMPARE(m_services.dialogs->saveRequests[0].suggestedName, QStringLiteral("page3.pdf"));
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void asksBeforeReplacingAFile_data() {
        QTest::addColumn<platform::Answer>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("No keeps it") << platform::Answer::No << false;
        QTest::newRow("Yes replaces it") << platform::Answer::Yes << true;
    }
    void asksBeforeReplacingAFile() {
        QFETCH(platform::Answer, answer);
        QFETCH(bool, replaced);
        openLongPage();
        const QString path = m_dir->filePath(QStringLiteral("page.pdf"));
        {
            // The inner block ends the life of this QFile, which writes out its buffer and closes
            // it before the save looks at the same path.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        m_services.dialogs->saveAnswers.push_back(path);
        // Goes to the overwrite question, which comes after the Save dialog has returned the path.
        m_services.messages->answers.push_back(answer);
        output::savePageAsPdf(*m_reader);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Question);
        QCOMPARE(m_services.messages->shown[0].text, QStringLiteral("File Exists. Overwrite it?"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file starts with "%PDF" and the old content does not, so one comparison serves
        // both rows: true after Yes, false after No.
        QCOMPARE(file.readAll().startsWith("%PDF"), replaced);
    }

    void aFileThatCannotBeWrittenIsTold() {
        openLongPage();
        // The folder inside the path is never created, so the file cannot be opened for writing.
        const QString path = m_dir->filePath(QStringLiteral("no such folder/page.pdf"));
        m_services.dialogs->saveAnswers.push_back(path);
        output::savePageAsPdf(*m_reader);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Exclamation);
        // Only the first line of the message is compared. What follows the line break is left
        // open, and the whole text is printed if the check fails.
        QVERIFY2(m_services.messages->shown[0].text.startsWith(
                     QStringLiteral("The page could not be saved as PDF to %1.\n").arg(QDir::toNativeSeparators(path))),
                 qPrintable(m_services.messages->shown[0].text));
    }
};

VELMO_TEST(PrintPreviewTest)
#include "tst_printpreview.moc"
