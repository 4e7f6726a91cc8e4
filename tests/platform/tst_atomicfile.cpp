// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextFile.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace velmo;

// The one writer of the program's files: the old file stays whole until the new one is whole on the disk.
class AtomicFileTest final : public QObject {
    Q_OBJECT

    static QStringList entries(const QTemporaryDir& dir) {
        // Hidden entries are listed too, so that a temporary file left behind under a dotted name
        // would be seen.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void aFullDiskLeavesTheOldFileByteForByte_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("past the limit at once") << 100000;
        // One byte more than the limit of 4096 set below, so the failure comes at the very end of
        // the writing.
        QTest::newRow("just past the limit") << 4097;
    }
    void aFullDiskLeavesTheOldFileByteForByte() {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velmo.ini"));
        const QByteArray old = "[Settings]\r\nFontSize=12\r\n";
        QVERIFY(test::writeFile(path, old));
        // Declared outside the block, so that the limit is lifted again before the checks read
        // files and report.
        Status written;
        {
            test::FileSizeLimit limit(4096);
            QVERIFY(limit.set());
            written = platform::writeFileAtomically(path, QByteArray(size, 'n'));
        }
        QVERIFY(!written.ok());
        // Writing past a process's file-size limit fails with EFBIG, and the caller gets the
        // system's own words for it.
        QCOMPARE(written.error(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(test::readFile(path), old);
        // The failed attempt leaves no half-written neighbour in the folder.
        QCOMPARE(entries(dir), QStringList{QStringLiteral("velmo.ini")});
    }

    void replacesTheFileWholeAndKeepsItsMode() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        // The old content is far longer than the new five bytes, so a remainder of it would show.
        QVERIFY(test::writeFile(path, QByteArray(5000, 'o')));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(platform::writeFileAtomically(path, "new\r\n").ok());
        QCOMPARE(test::readFile(path), QByteArray("new\r\n"));
        // 0x7000 masks the owner's three bits, and 0x0077 below those of the group and of others,
        // which must stay empty.
        QCOMPARE(QFile::permissions(path) & 0x7000, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFile::permissions(path) & 0x0077, QFile::Permissions());
        QCOMPARE(entries(dir), QStringList{QStringLiteral("notes.txt")});
    }

    void aNewFileTakesTheUsualMode() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.pdf"));
        // With the mask fixed at 022 a new file's usual 0666 becomes 0644, whatever the tester's
        // own setting. The mask belongs to the whole process, so it is put back before a check can
        // leave the function.
        const mode_t mask = ::umask(022);
        const Status written = platform::writeFileAtomically(path, "%PDF");
        ::umask(mask);
        QVERIFY(written.ok());
        struct stat made {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &made), 0);
        QCOMPARE(made.st_mode & 0777, mode_t(0644));
    }

    void aLinkIsFollowedAndStays() {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.txt"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(test::writeFile(real, "old"));
        QVERIFY(QFile::link(real, link));
        // Renaming a new file onto the link's path would replace the link itself; the link has to
        // be resolved first, so that its target is what changes.
        QVERIFY(platform::writeFileAtomically(link, "new").ok());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(test::readFile(real), QByteArray("new"));
    }

    void whatCannotBeWrittenIsLeftAndNamed() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
        const Status intoFolder = platform::writeFileAtomically(dir.filePath(QStringLiteral("folder.txt")), "x");
        QCOMPARE(intoFolder.error(), QString::fromLocal8Bit(std::strerror(EISDIR)));
        const Status missing = platform::writeFileAtomically(dir.filePath(QStringLiteral("missing/a.txt")), "x");
        QCOMPARE(missing.error(), QString::fromLocal8Bit(std::strerror(ENOENT)));
        QCOMPARE(entries(dir), QStringList{QStringLiteral("folder.txt")});
        // Permission bits do not hold root back, so the read-only case would prove nothing there.
        if (::geteuid() == 0)
            QSKIP("root may write a read-only file");
        const QString readOnly = dir.filePath(QStringLiteral("kept.txt"));
        QVERIFY(test::writeFile(readOnly, "kept"));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
        // Renaming over a file asks for rights on its folder alone, so the file's own mode has to
        // be respected separately.
        QCOMPARE(platform::writeFileAtomically(readOnly, "new").error(), QString::fromLocal8Bit(std::strerror(EACCES)));
        QCOMPARE(test::readFile(readOnly), QByteArray("kept"));
    }
};

VELMO_TEST(AtomicFileTest)
#include "tst_atomicfile.moc"
