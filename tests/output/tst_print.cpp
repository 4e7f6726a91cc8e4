#include "PrintedPages.h"
#include "output/Print.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::printed;

class PrintTextTest final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_services = test::installRecordingServices();
        output::PrintCopies = 1;
    }

    void theCitationFollowsThePageTextAfterOneEmptyLine() {
        QCOMPARE(output::printedPageText(QStringLiteral("Body.\r\n\r\n"), QStringLiteral("45")),
                 QStringLiteral("Body.\r\n\r\n\r\n\r\nThe Velmoran p.45"));
    }

    void printerSettingsCarryTheCopyCount() {
        output::PrintCopies = 3;
        const platform::PrinterSetup setup = output::SetupPrinter();
        QCOMPARE(setup.fontName, QStringLiteral("arial"));
        QCOMPARE(setup.fontSize, 12);
        QCOMPARE(setup.copies, 3);
        QCOMPARE(setup.orientation, 1);
        QCOMPARE(setup.scaleMode, 4);
    }

    void printsTheWindowImageAsOneJob() {
        QTemporaryDir dir;
        m_services.printer->pdfFolder = dir.path();
        QVERIFY(output::PrintText(QStringLiteral("First line of the page.\r\n\r\n\r\n\r\nThe Velmoran p.45")));
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const auto& job = m_services.printer->jobs.front();
        // The print window is 11400 x 8775 twips: 760 x 585 pixels at 96 dpi.
        QCOMPARE(job.image.size(), QSize(760, 585));
        // Two printed lines, the citation three line heights below the text.
        const auto bands = inkBands(job.image);
        QCOMPARE(bands.size(), qsizetype(2));
        const int lineHeight = bands[1].second - bands[0].second;
        QVERIFY(lineHeight > 0);

        QVERIFY(QFile::exists(job.pdfPath));
        QCOMPARE(pdfPages(job.pdfPath), 1);
        const QImage page = renderPdf(job.pdfPath, dir.filePath(QStringLiteral("page")));
        QVERIFY(!page.isNull());
        QCOMPARE(inkBands(page).size(), qsizetype(2));
    }

    void aLongTextPrintsOnlyWhatFitsInTheBoxOnOneSheet() {
        QTemporaryDir dir;
        m_services.printer->pdfFolder = dir.path();
        QStringList lines;
        for (int i = 1; i <= 200; ++i)
            lines << QStringLiteral("Line %1 of a page far longer than one sheet.").arg(i);
        QVERIFY(output::PrintText(lines.join(QStringLiteral("\r\n"))));
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const auto& job = m_services.printer->jobs.front();
        const auto bands = inkBands(job.image);
        QVERIFY(bands.size() > 20);
        QVERIFY(bands.size() < 200);
        // Nothing below the text box (105 + 8100 twips from the top: 547 pixels).
        QVERIFY(bands.last().second <= 547);
        QCOMPARE(pdfPages(job.pdfPath), 1);
    }

    void aRefusedJobIsReported() {
        m_services.printer->pdfFolder = QStringLiteral("/nonexistent-folder/for/prints");
        QVERIFY(!output::PrintText(QStringLiteral("text")));
        QVERIFY(m_services.messages->shown.empty());
    }

private:
    test::RecordingServices m_services;
};

VELMO_TEST(PrintTextTest)
#include "tst_print.moc"
