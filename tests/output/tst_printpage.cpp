#include "PrintedPages.h"
#include "output/OutputActions.h"
#include "output/Print.h"
#include "reader/frmMain.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::printed;

// File, "&Print" on the real main window.
class PrintPageTest final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_services = test::installRecordingServices();
        output::PrintCopies = 1;
        m_home = std::make_unique<test::ReaderHome>();
        QVERIFY(m_home->writeBook({test::section(1, 45, QStringLiteral("I"), QStringLiteral("Alpha.")),
                                   test::section(2, 46, QStringLiteral("II"), QStringLiteral("Beta."))}));
        m_main = test::loadMainWindow();
        QVERIFY(m_main);
    }

    void cleanup() {
        m_main.reset();
        m_home.reset();
    }

    void printsThePageAndItsCitationToOneSheet() {
        QTemporaryDir dir;
        m_services.printer->pdfFolder = dir.path();
        m_services.dialogs->printAnswers.push_back(2);
        m_main->mnuFile[0]->trigger();

        QCOMPARE(m_services.dialogs->printRequests, 1);
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));
        const auto& job = m_services.printer->jobs.front();
        QCOMPARE(job.setup.copies, 2);
        QCOMPARE(output::PrintCopies, 2);
        // "Alpha.", "Beta.", then the citation "The Velmoran p.45" after the empty lines.
        const auto bands = inkBands(job.image);
        QCOMPARE(bands.size(), qsizetype(3));
        // One empty line between the two sections, three between the page and the citation.
        const int line = (bands[1].first - bands[0].first) / 2;
        QVERIFY(line > 0);
        QVERIFY(qAbs(bands[2].first - bands[1].first - 4 * line) <= 4);

        QCOMPARE(pdfPages(job.pdfPath), 1);
        const QImage page = renderPdf(job.pdfPath, dir.filePath(QStringLiteral("page")));
        QVERIFY(!page.isNull());
        QCOMPARE(inkBands(page).size(), qsizetype(3));
        QVERIFY(m_services.messages->shown.empty());
    }

    void aCancelledDialogPrintsNothing() {
        m_main->mnuFile[0]->trigger();
        QCOMPARE(m_services.dialogs->printRequests, 1);
        QVERIFY(m_services.printer->jobs.empty());
        QVERIFY(m_services.messages->shown.empty());
    }

    void aRefusedJobIsReported() {
        m_services.printer->pdfFolder = QStringLiteral("/nonexistent-folder/for/prints");
        m_services.dialogs->printAnswers.push_back(1);
        m_main->mnuFile[0]->trigger();
        QVERIFY(m_services.printer->jobs.empty());
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        const test::ShownMessage& shown = m_services.messages->shown[0];
        QCOMPARE(shown.icon, platform::Icon::Exclamation);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QCOMPARE(shown.text, QStringLiteral("The page could not be printed."));
    }

private:
    test::RecordingServices m_services;
    std::unique_ptr<test::ReaderHome> m_home;
    std::unique_ptr<reader::frmMain> m_main;
};

VELMO_TEST(PrintPageTest)
#include "tst_printpage.moc"
