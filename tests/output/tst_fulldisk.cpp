// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/NotesExport.h"
#include "output/OutputActions.h"
#include "output/PrintPreview.h"
#include "output/SaveDialog.h"
#include "support/FakeReader.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace velmo;

namespace {
using Save = void (*)(session::ReaderWindow&);
// The data rows choose an action by its index here, so the order must stay in step with their
// "save" column: 0 is the page's text, 1 the notes, 2 the PDF.
const Save kSaves[] = {output::ExportText, output::exportNotes, output::savePageAsPdf};
} // namespace

// The page's text file, its PDF file and the notes, saved over a file of the reader's while the disk
// has no room for them: the old file stays byte for byte and the reader is told why.
class FullDiskTest final : public test::FakeReaderTest {
    Q_OBJECT

private slots:
    // In the expected messages %1 stands for the path and %2 for the system's reason. They are
    // filled in by the test, since the path is known only there.
    void aFileThatDoesNotFitLeavesTheOldOneAndIsTold_data() {
        QTest::addColumn<int>("save");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told");
        QTest::newRow("Export to Text File") << 0 << "page.txt"
                                             << "The page could not be saved to %1.\n%2";
        QTest::newRow("Export Notes") << 1 << "notes.txt"
                                      << "Your notes could not be saved to %1.\n%2";
        QTest::newRow("Save as PDF") << 2 << "page.pdf"
                                     << "The page could not be saved as PDF to %1.\n%2";
    }
    void aFileThatDoesNotFitLeavesTheOldOneAndIsTold() {
        QFETCH(int, save);
        QFETCH(QString, name);
        QFETCH(QString, told);
        const QString body = QStringLiteral("Words of the section, long enough to need more room than is left. ");
        // The sentence is 66 characters long, so each body has 2640 and each note 1980. The two
        // notes together come to 3960, which puts even the notes file well over the limit of 2048
        // bytes.
        open({test::section(1, 3, QStringLiteral("I"), body.repeated(40), body.repeated(30)),
              test::section(2, 4, QStringLiteral("II"), body.repeated(40), body.repeated(30))});
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // This makes 9600 bytes of known content, so a file that was cut short or partly
        // overwritten cannot pass for the old one.
        const QByteArray old = QByteArray("The reader's own file.\r\n").repeated(400);
        QVERIFY(test::writeFile(path, old));
        m_services.dialogs->saveAnswers.push_back(path);
        m_services.messages->answers.push_back(platform::Answer::Yes); // "File Exists. Overwrite it?"
        {
            // The limit holds for this block alone. The checks after it and the second save need
            // to be free of it.
            test::FileSizeLimit limit(2048);
            QVERIFY(limit.set());
            kSaves[save](*m_reader);
        }
        QCOMPARE(test::readFile(path), old);
        // Hidden files are listed too, so a temporary file left under a dotted name would be
        // found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        // The first message is the overwrite question, the second the failure.
        QCOMPARE(m_services.messages->shown.size(), std::size_t(2));
        QCOMPARE(m_services.messages->shown[1].icon, platform::Icon::Exclamation);
        // The reason is taken from the system, not spelled out, so the test holds in any language.
        // Both values go into one arg() call, which keeps a percent sign in the path from being
        // read as a place to fill.
        QCOMPARE(m_services.messages->shown[1].text,
                 told.arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))));

        // With room again the same save replaces the file.
        m_services.dialogs->saveAnswers.push_back(path);
        m_services.messages->answers.push_back(platform::Answer::Yes);
        kSaves[save](*m_reader);
        // The list of messages is not cleared in between: a third one means that the question came
        // again and no failure followed it.
        QCOMPARE(m_services.messages->shown.size(), std::size_t(3));
        QVERIFY(test::readFile(path) != old);
        // The finished file is larger than the limit, which proves that the first attempt really
        // had too little room.
        QVERIFY(test::readFile(path).size() > 2048);
    }
};

VELMO_TEST(FullDiskTest)
#include "tst_fulldisk.moc"
