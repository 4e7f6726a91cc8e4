// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/NotesExport.h"
#include "output/SaveDialog.h"
#include "platform/TextBox.h"
#include "support/FakeReader.h"
#include "support/Files.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using velmo::test::readFile;
using velmo::test::writeFile;

// File, "Export &Notes…": every note of the book in a text file.
class ExportNotesTest final : public test::FakeReaderTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Of the three sections just the second has a note to export: the first has none and the
    // third's is a single blank. The second also has no label, which brings out the other form of
    // heading, "Page 5" instead of "Section I, page 3".
    void openNotedBook() {
        open({test::section(1, 3, QStringLiteral("I"), QStringLiteral("Alpha.")),
              test::section(2, 5, QString(), QStringLiteral("Beta."), QStringLiteral("on\r\nBeta")),
              test::section(3, 5, QStringLiteral("III"), QStringLiteral("Gamma."), QStringLiteral(" "))});
        // The test object lives through all the tests, so this assignment also deletes the folder
        // of the test before, together with its files.
        m_dir = std::make_unique<QTemporaryDir>();
    }

private slots:
    // The first section starts without a note and nothing here saves explicitly, so "typed just
    // now" can reach the file only if the export takes in the text still standing in the note box.
    void writesEveryNoteTheOneBeingTypedToo() {
        openNotedBook();
        m_reader->note()->setFocus();
        QTest::keyClicks(m_reader->note(), QStringLiteral("typed just now"));
        const QString path = m_dir->filePath(QStringLiteral("notes.txt"));
        // The dialog is answered from this queue while exportNotes() runs, so the path has to be
        // scripted before the call.
        m_services.dialogs->saveAnswers.push_back(path);
        output::exportNotes(*m_reader);

        QCOMPARE(m_services.dialogs->saveRequests.size(), std::size_t(1));
        QCOMPARE(m_services.dialogs->saveRequests[0].title, QStringLiteral("Save your notes as text"));
        QCOMPARE(m_services.dialogs->saveRequests[0].filter, QStringLiteral("Text File (*.txt)"));
        // The path is new, so no overwrite question is asked, and a successful export shows no
        // message of its own.
        QVERIFY(m_services.messages->shown.empty());
        // Each note stands under its heading and is followed by an empty line. The blank note of
        // the third section gives neither heading nor text.
        QCOMPARE(readFile(path), QByteArray("Section I, page 3\r\ntyped just now\r\n\r\n"
                                            "Page 5\r\non\r\nBeta\r\n\r\n"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
    }

    void asksBeforeReplacingAFile_data() {
        QTest::addColumn<platform::Answer>("answer");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("No keeps it") << platform::Answer::No << QByteArray("older");
        // Nothing is typed in this test, so the new file holds the second section's note alone.
        QTest::newRow("Yes replaces it") << platform::Answer::Yes << QByteArray("Page 5\r\non\r\nBeta\r\n\r\n");
    }
    void asksBeforeReplacingAFile() {
        QFETCH(platform::Answer, answer);
        QFETCH(QByteArray, after);
        openNotedBook();
        const QString path = m_dir->filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(path, "older"));
        m_services.dialogs->saveAnswers.push_back(path);
        // This answers the overwrite question, which comes after the dialog has given a path that
        // already exists.
        m_services.messages->answers.push_back(answer);
        output::exportNotes(*m_reader);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Question);
        QCOMPARE(m_services.messages->shown[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(m_services.messages->shown[0].text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(readFile(path), after);
    }

    void cancelWritesNothing() {
        openNotedBook();
        output::exportNotes(*m_reader); // no answer scripted: the dialog is cancelled
        // One request shows that the export got as far as the dialog, so the empty folder comes
        // from the cancelling and not from a lack of notes.
        QCOMPARE(m_services.dialogs->saveRequests.size(), std::size_t(1));
        QVERIFY(m_services.messages->shown.empty());
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
    }

    // A note of one blank counts as no note. The check comes before the dialog, so the reader is
    // not asked for a path that would have no use.
    void saysSoWhenThereAreNoNotes() {
        open({test::section(1, 3, QStringLiteral("I"), QStringLiteral("Alpha."), QStringLiteral(" "))});
        output::exportNotes(*m_reader);
        QVERIFY(m_services.dialogs->saveRequests.empty());
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Information);
        QCOMPARE(m_services.messages->shown[0].text,
                 QStringLiteral("The book holds no notes yet, so there are none to export."));
    }

    void saysSoWhenTheFileCannotBeWritten() {
        openNotedBook();
        const QString folder = m_dir->filePath(QStringLiteral("folder.txt"));
        // A folder stands where the file should go, so the write must fail. It raises no overwrite
        // question either: the one message expected below is the failure itself.
        QVERIFY(QDir().mkdir(folder));
        m_services.dialogs->saveAnswers.push_back(folder);
        output::exportNotes(*m_reader);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Exclamation);
        // Just the beginning is compared, because the reason after the line end depends on the
        // system. The path is shown with the platform's own separators.
        QVERIFY2(m_services.messages->shown[0].text.startsWith(
                     QStringLiteral("Your notes could not be saved to %1.\n").arg(QDir::toNativeSeparators(folder))),
                 qPrintable(m_services.messages->shown[0].text));
    }
};

VELMO_TEST(ExportNotesTest)
#include "tst_exportnotes.moc"
