// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/NotesExport.h"
#include "output/OutputActions.h"
#include "output/PrintPreview.h"
#include "output/SaveDialog.h"
#include "support/FakeReader.h"
#include "support/Files.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

// What the Save As dialogs of the page, its PDF file and the notes offer: the folder chosen last, and a
// name of the kind of file being saved, so that Enter never writes text over a PDF file or the reverse.
class SaveDialogTest final : public test::FakeReaderTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    void openNoted() {
        open({test::section(1, 3, QStringLiteral("I"), QStringLiteral("Alpha."), QStringLiteral("A note.")),
              test::section(2, 4, QStringLiteral("II"), QStringLiteral("Beta."))});
        m_dir = std::make_unique<QTemporaryDir>();
    }

    const platform::SaveRequest& lastRequest() const { return m_services.dialogs->saveRequests.back(); }

private slots:
    void eachSaveOffersANameOfItsOwnKind() {
        openNoted();
        const QString pdf = m_dir->filePath(QStringLiteral("x.pdf"));
        m_services.dialogs->saveAnswers.push_back(pdf);
        output::savePageAsPdf(*m_reader);
        QVERIFY(test::readFile(pdf).startsWith("%PDF"));

        output::exportNotes(*m_reader); // cancelled
        QCOMPARE(lastRequest().filter, QStringLiteral("Text File (*.txt)"));
        QCOMPARE(lastRequest().initialFolder, m_dir->path());
        QCOMPARE(lastRequest().suggestedName, QStringLiteral("x.txt"));
        output::ExportText(*m_reader); // cancelled
        QCOMPARE(lastRequest().suggestedName, QStringLiteral("x.txt"));

        const QString text = m_dir->filePath(QStringLiteral("page.txt"));
        m_services.dialogs->saveAnswers.push_back(text);
        output::ExportText(*m_reader);
        output::savePageAsPdf(*m_reader); // cancelled
        QCOMPARE(lastRequest().filter, QStringLiteral("PDF File (*.pdf)"));
        QCOMPARE(lastRequest().suggestedName, QStringLiteral("page.pdf"));
        QVERIFY(test::readFile(pdf).startsWith("%PDF"));
        QVERIFY(m_services.messages->shown.empty());
    }

    // A name chosen without an ending gets the filter's, whatever the desktop's dialog added.
    void aNameWithoutAnEndingGetsTheFilters_data() {
        QTest::addColumn<int>("save");
        QTest::addColumn<QString>("written");
        QTest::newRow("Export to Text File") << 0 << "chosen.txt";
        QTest::newRow("Export Notes") << 1 << "chosen.txt";
        QTest::newRow("Save as PDF") << 2 << "chosen.pdf";
    }
    void aNameWithoutAnEndingGetsTheFilters() {
        QFETCH(int, save);
        QFETCH(QString, written);
        openNoted();
        m_services.dialogs->saveAnswers.push_back(m_dir->filePath(QStringLiteral("chosen")));
        using Save = void (*)(session::ReaderWindow&);
        const Save saves[] = {output::ExportText, output::exportNotes, output::savePageAsPdf};
        saves[save](*m_reader);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(m_home->store.LastSavePath, m_dir->filePath(written));
        QVERIFY(m_services.messages->shown.empty());
    }
};

VELMO_TEST(SaveDialogTest)
#include "tst_savedialog.moc"
