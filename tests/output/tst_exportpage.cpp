// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputActions.h"
#include "output/SaveDialog.h"
#include "support/FakeReader.h"
#include "support/Files.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using velmo::test::readFile;

// File, "&Export to Text File": the reader's caption, its page and its note in a text file.
class ExportTextTest final : public test::FakeReaderTest {
    Q_OBJECT

private slots:
    // This init() takes the place of the base class's for Qt Test, so the base has to be called by
    // hand, and before open(), which needs the reader it sets up.
    void init() {
        test::FakeReaderTest::init();
        // The notes cover the three cases of the layout: two lines with a blank at the end, no
        // note, and one character, which is too short to be written.
        open({test::section(1, 3, QStringLiteral("I"), QStringLiteral("Alpha."), QStringLiteral("My own\r\nnote ")),
              test::section(2, 5, QStringLiteral("II"), QStringLiteral("Beta.")),
              test::section(3, 5, QStringLiteral("III"), QStringLiteral("Gamma."), QStringLiteral("x"))});
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // The base's clean-up is called by hand for the same reason as its init(). The temporary
    // folder stays until the next init() replaces it.
    void cleanup() { test::FakeReaderTest::cleanup(); }

    void writesThePageCaptionAndNote_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("file");
        // The caption names the current section while the text runs on through the sections after
        // it. Each body brings an empty line, one more line end closes the page, and the note
        // keeps the blank at its end.
        QTest::newRow("with a note") << 0
                                     << QByteArray("I p.3\r\n\r\n"
                                                   "Alpha.\r\n\r\nBeta.\r\n\r\nGamma.\r\n\r\n\r\n"
                                                   "Your Note:\r\nMy own\r\nnote \r\n");
        // Four line ends follow "Gamma.": two belong to the section, one closes the page text, and
        // one stands where the note would have been.
        QTest::newRow("without a note") << 1
                                        << QByteArray("II p.5\r\n\r\n"
                                                      "Beta.\r\n\r\nGamma.\r\n\r\n\r\n\r\n");
        // The note "x" is left out with its heading, so the file ends just as it does without a
        // note.
        QTest::newRow("one-character note") << 2
                                            << QByteArray("III p.5\r\n\r\n"
                                                          "Gamma.\r\n\r\n\r\n\r\n");
    }
    // The book is opened anew for each data row, so the row number is also the count of steps from
    // the first section: row 2 takes two steps and exports section III.
    void writesThePageCaptionAndNote() {
        QFETCH(int, row);
        QFETCH(QByteArray, file);
        for (int i = 0; i < row; ++i)
            m_reader->moveToNextRow();
        const QString path = m_dir->filePath(QStringLiteral("page.txt"));
        m_services.dialogs->saveAnswers.push_back(path);
        output::ExportText(*m_reader);

        QCOMPARE(m_services.dialogs->saveRequests.size(), size_t(1));
        const platform::SaveRequest& request = m_services.dialogs->saveRequests[0];
        QCOMPARE(request.title, QStringLiteral("Save current page as text"));
        QCOMPARE(request.filter, QStringLiteral("Text File (*.txt)"));
        // Each data row saves a file and still the next one is offered the home folder and no
        // name, so the path remembered from a save must not outlive the reader that made it.
        QCOMPARE(request.initialFolder, QDir::homePath());
        QCOMPARE(request.suggestedName, QString());
        QVERIFY(m_services.messages->shown.empty());
        QCOMPARE(readFile(path), file);
    }

    // Three exports to one path in a row: the first creates the file, the second is refused at the
    // question, the third replaces it. Each builds on what the one before left, so their order
    // matters.
    void offersThePathChosenLastAndAsksBeforeReplacing() {
        const QString path = m_dir->filePath(QStringLiteral("mine.txt"));
        m_services.dialogs->saveAnswers.push_back(path);
        output::ExportText(*m_reader);
        const QByteArray first = readFile(path);
        QVERIFY(first.startsWith("I p.3"));

        // No keeps the old file as it was.
        m_reader->moveToNextRow();
        // Both the dialog and the question take their answers from queues, and each answer is used
        // up by one export. They are therefore scripted again before every call.
        m_services.dialogs->saveAnswers.push_back(path);
        m_services.messages->answers.push_back(platform::Answer::No);
        output::ExportText(*m_reader);
        // The same file is offered again, in its own folder rather than the home folder.
        QCOMPARE(m_services.dialogs->saveRequests.at(1).initialFolder, QDir(m_dir->path()).absolutePath());
        QCOMPARE(m_services.dialogs->saveRequests.at(1).suggestedName, QStringLiteral("mine.txt"));
        // The second export's question is the only message so far, since the first one met no file
        // at that path.
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Question);
        QCOMPARE(m_services.messages->shown[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(m_services.messages->shown[0].title, QStringLiteral("The Velmoran"));
        QCOMPARE(m_services.messages->shown[0].text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(readFile(path), first);

        // Yes replaces it whole: the shorter page leaves nothing of the longer one behind.
        m_services.dialogs->saveAnswers.push_back(path);
        m_services.messages->answers.push_back(platform::Answer::Yes);
        output::ExportText(*m_reader);
        // The first file is 67 bytes long and this one 33, so an overwrite without cutting the old
        // end would fail here.
        QCOMPARE(readFile(path), QByteArray("II p.5\r\n\r\nBeta.\r\n\r\nGamma.\r\n\r\n\r\n\r\n"));
        // Neither the refused export nor the two written ones may leave a helper file beside the
        // result.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.txt")});
    }

    void aCancelledDialogWritesNothing() {
        // No answer is queued, which the recorder takes as a cancelled dialog.
        output::ExportText(*m_reader);
        QCOMPARE(m_services.dialogs->saveRequests.size(), size_t(1));
        QVERIFY(m_services.messages->shown.empty());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // Two ways for a write to fail: the parent folder does not exist, or the path itself is a
    // folder.
    void aFileThatCannotBeWrittenIsReportedAndLeavesNoFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "missing/page.txt";
        QTest::newRow("a folder") << "folder.txt";
    }
    void aFileThatCannotBeWrittenIsReportedAndLeavesNoFile() {
        QFETCH(QString, name);
        // The folder is made for both rows, though just the second one aims at it, so that the
        // listing expected at the end is the same.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.txt")));
        const QString path = m_dir->filePath(name);
        m_services.dialogs->saveAnswers.push_back(path);
        output::ExportText(*m_reader);
        // The failure is the only message. A path that is a folder does not lead to the overwrite
        // question first.
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        const test::ShownMessage& shown = m_services.messages->shown[0];
        QCOMPARE(shown.icon, platform::Icon::Exclamation);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QVERIFY2(shown.text.startsWith(QStringLiteral("The page could not be saved to ") +
                                       QDir::toNativeSeparators(path) + QStringLiteral(".\n")),
                 qPrintable(shown.text));
        // The fixed words plus the path are the length of a message without a reason. Being longer
        // than that proves that some reason follows, whatever its wording on this system.
        QVERIFY(shown.text.size() > QStringLiteral("The page could not be saved to .\n").size() + path.size());
        // Folders are listed as well, so this also shows that the export did not create the folder
        // "missing" in order to write into it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("folder.txt")});
        // A helper file put inside the folder would escape the listing above, so its content is
        // checked apart.
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("folder.txt"))).isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

VELMO_TEST(ExportTextTest)
#include "tst_exportpage.moc"
