// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputActions.h"
#include "support/FakeReader.h"
#include "support/PrintedPages.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::printed;

// File, "&Print": the page printed, read back from the PDF.
class PrintPageTest final : public test::FakeReaderTest {
    Q_OBJECT

private slots:
    void aNormalPageHasOneEmptyLineBeforeTheCitation() {
        open({test::section(1, 45, QStringLiteral("I"), QStringLiteral("Alpha.")),
              test::section(2, 46, QStringLiteral("II"), QStringLiteral("Beta."))});
        // The number pushed here answers the Print dialog and is the copy count the job must
        // carry. With nothing queued the dialog counts as cancelled, which
        // aCancelledDialogPrintsNothing relies on.
        m_services.dialogs->printAnswers.push_back(3);
        output::printPage(*m_reader);

        QCOMPARE(m_services.dialogs->printRequests, 1);
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const auto& job = m_services.printer->jobs.front();
        QCOMPARE(job.copies, 3);
        QCOMPARE(pdfPages(job.pdfPath), 3); // a PDF file holds the copies itself
        QList<PrintedLine> lines;
        // Three copies repeat the same three lines on three sheets, so the count below holds for
        // one sheet alone. Sheets are numbered from 0.
        for (const PrintedLine& line : printedLines(job.pdfPath)) {
            if (line.sheet == 0)
                lines << line;
        }
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].text, QStringLiteral("Alpha."));
        QCOMPARE(lines[1].text, QStringLiteral("Beta."));
        // The citation names the page of the first section, 45, although Beta stands on page 46.
        QCOMPARE(lines[2].text, QStringLiteral("The Velmoran p.45"));
        // One empty line between the sections, and one before the citation.
        const double betweenSections = lines[1].box.top() - lines[0].box.top();
        // Lines in the print face stand about 12.9 apart, so direct neighbours would give about 13
        // and one empty line between them about 25.8. The limit of 20 tells the two apart.
        QVERIFY(betweenSections > 20);
        QVERIFY(qAbs(lines[2].box.top() - lines[1].box.top() - betweenSections) < 0.5);
        QVERIFY(m_services.messages->shown.empty());
    }

    void aPageOfTenSectionsPrintsWholeWithTheCitationLast() {
        std::vector<data::Section> rows;
        QString expected;
        // Sections 11 and 12 go into the book but not into the expected text, so printing past the
        // page fails the comparison. Integer division puts sections 1 to 3 on page 45, 4 to 7 on
        // 46, 8 to 11 on 47 and 12 on 48.
        for (int i = 1; i <= 12; ++i) {
            const QString body =
                QStringLiteral("Section %1 opens here. ").arg(i) +
                QStringLiteral("Its words run on over several lines of the printed sheet. ").repeated(14) +
                QStringLiteral("Section %1 ends here.").arg(i);
            rows.push_back(test::section(i, 45 + i / 4, QStringLiteral("R%1").arg(i), body));
            if (i <= 10)
                expected += body;
        }
        // Written before the book is opened, so the first page shown already holds ten sections.
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=10")});
        open(rows);
        m_services.dialogs->printAnswers.push_back(1);
        output::printPage(*m_reader);

        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const QString pdf = m_services.printer->jobs.front().pdfPath;
        const int sheets = pdfPages(pdf);
        QVERIFY(sheets > 1);
        // The expected text has no line breaks and no gap before the citation, so both sides go
        // through ink() to compare the words and not the layout.
        QCOMPARE(ink(sheetTextsWithoutNumbers(pdf).join(QString())),
                 ink(expected + QStringLiteral("The Velmoran p.45")));
        const QList<PrintedLine> lines = printedLines(pdf);
        // A single arg() fills both places of %1, giving for example "3 of 3". The sheet number is
        // the last line, so the citation is the one before it.
        QCOMPARE(lines.last().text, QStringLiteral("%1 of %1").arg(sheets));
        QCOMPARE(lines[lines.size() - 2].text, QStringLiteral("The Velmoran p.45"));
        QCOMPARE(lines[lines.size() - 2].sheet, sheets - 1);
    }

    void aCancelledDialogPrintsNothing() {
        open({test::section(1, 45, QStringLiteral("I"), QStringLiteral("Alpha."))});
        output::printPage(*m_reader);
        QCOMPARE(m_services.dialogs->printRequests, 1);
        QVERIFY(m_services.printer->jobs.empty());
        QVERIFY(m_services.messages->shown.empty());
    }

    void aRefusedJobIsReported() {
        open({test::section(1, 45, QStringLiteral("I"), QStringLiteral("Alpha."))});
        m_services.printer->pdfFolder = QStringLiteral("/nonexistent-folder/for/prints");
        // The answer is needed to get past the dialog: without it the job would be cancelled and
        // never reach the missing folder.
        m_services.dialogs->printAnswers.push_back(1);
        output::printPage(*m_reader);
        QVERIFY(m_services.printer->jobs.empty());
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        const test::ShownMessage& shown = m_services.messages->shown[0];
        QCOMPARE(shown.icon, platform::Icon::Exclamation);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QCOMPARE(shown.text, QStringLiteral("The page could not be printed."));
    }
};

VELMO_TEST(PrintPageTest)
#include "tst_printpage.moc"
