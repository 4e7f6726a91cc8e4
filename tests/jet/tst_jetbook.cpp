// SPDX-License-Identifier: GPL-3.0-or-later
#include "JetFixtures.h"
#include "data/interchange/JetBook.h"
#include "support/Files.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::jet;
using velmo::test::checksum;
using velmo::test::readFile;
using velmo::test::writeFile;

namespace {

// Checks the reading of Access books. readJetBook must give the rows of the Jet 3 and Jet 4
// samples just as their TSV form has them, and must refuse damaged copies with a message that
// names the file and leaves it untouched; isJetFile must judge by the header. Most tests read a
// fixture into memory, change some bytes, write the result into a temporary folder and read it
// from there. The path is quoted here in the form the messages use, so that expected texts can be
// compared directly.
QString shown(const QString& path) {
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

// Long texts are cut to 40 characters but keep their full length in brackets, so rows that differ
// only further on may still be told apart. NULL stands without quotes, an empty text as ''(0).
QString describe(const data::Section& s) {
    const auto text = [](const std::optional<QString>& t) {
        return t ? QStringLiteral("'%1'(%2)").arg(t->left(40)).arg(t->size()) : QStringLiteral("NULL");
    };
    return QStringLiteral("ID %1 page %2 roman %3 body %4 note %5")
        .arg(s.id ? QString::number(*s.id) : QStringLiteral("NULL"),
             s.page ? QString::number(*s.page) : QStringLiteral("NULL"), text(s.roman), text(s.body), text(s.note));
}

} // namespace

class JetBookTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The fixture itself is only read; the damage is done to the bytes in memory. An empty damage
    // is skipped, because calling an empty std::function throws. An empty path returned means that
    // the copy could not be written.
    QString copyOf(const QString& fixture, const QString& name, const Damage& damage = {}) {
        QByteArray bytes = readFile(fixture);
        if (damage)
            damage(bytes);
        const QString path = m_dir->filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }

private slots:
    // Qt Test calls this before each test and again before each data row. Every row thus gets a
    // new, empty folder and can name its copy velmo.mdb without meeting an earlier one.
    void init() {
        velmo::test::installRecordingServices();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void readsEveryRowOfTheSampleBook_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("Jet 4") << jet4Fixture();
        QTest::newRow("Jet 3") << jet3Fixture();
    }

    void readsEveryRowOfTheSampleBook() {
        QFETCH(QString, path);
        const std::vector<data::Section> expected = tsvRows(tsvFixture());
        // The fixed count guards the yardstick itself: tsvRows returns no rows at all when a line
        // does not have five fields, and the comparison below would then be made against an empty
        // list.
        QCOMPARE(expected.size(), std::size_t(2499));

        const auto rows = data::readJetBook(path);
        QVERIFY2(rows.ok(), qPrintable(rows.error()));
        QCOMPARE(rows->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!((*rows)[i] == expected[i]))
                QFAIL(qPrintable(QStringLiteral("row %1 differs:\n  read     %2\n  expected %3")
                                     .arg(i)
                                     .arg(describe((*rows)[i]), describe(expected[i]))));
        }

        // What a careless reader would lose: the memos beyond mdbtools' bind size,
        // NULL told from empty, and the accented letters.
        const auto longest = [&](auto member) {
            qsizetype most = 0;
            for (const auto& row : *rows)
                most = qMax(most, (row.*member) ? (row.*member)->size() : 0);
            return most;
        };
        QCOMPARE(longest(&data::Section::body), qsizetype(37004));
        QCOMPARE(longest(&data::Section::note), qsizetype(5000));
        const auto count = [&](auto pred) { return std::count_if(rows->begin(), rows->end(), pred); };
        QVERIFY(count([](const data::Section& s) { return !s.roman; }) > 0);
        QVERIFY(count([](const data::Section& s) { return s.roman && s.roman->isEmpty(); }) > 0);
        // The dash, the curly quotes, the euro sign and the ellipsis are missing from Latin-1. A
        // reader that took one-byte text for Latin-1 would still pass on é, ü and ß but fail on
        // these.
        for (const QString& accent :
             {QStringLiteral("é"), QStringLiteral("ü"), QStringLiteral("ß"), QStringLiteral("—"), QStringLiteral("’"),
              QStringLiteral("“"), QStringLiteral("”"), QStringLiteral("€"), QStringLiteral("…")}) {
            QVERIFY2(count([&](const data::Section& s) { return s.body && s.body->contains(accent); }) > 0,
                     qPrintable(accent));
        }
    }

    void matchesTableAndColumnsWithoutRegardToCase_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("Jet 4") << jet4Fixture();
        QTest::newRow("Jet 3") << jet3Fixture();
    }

    void matchesTableAndColumnsWithoutRegardToCase() {
        QFETCH(QString, path);
        int patched = 0;
        const QString copy = copyOf(path, QStringLiteral("velmo.mdb"), [&](QByteArray& bytes) {
            patched += patchOnPages(bytes, 1, "tblMain", "TBLMAIN");
            patched += patchOnPages(bytes, 2, "roman", "ROMAN");
            patched += patchOnPages(bytes, 2, "page", "Page");
            patched += patchOnPages(bytes, 2, "note", "NoTe");
        });
        // Four replacements are required in all. If the names were not found, the copy would equal
        // the original and the test would compare like with like. The new names are as long as the
        // old ones, so nothing in the file moves.
        QCOMPARE(patched, 4);
        const auto original = data::readJetBook(path);
        const auto renamed = data::readJetBook(copy);
        QVERIFY2(renamed.ok(), qPrintable(renamed.error()));
        QVERIFY(original.ok());
        QVERIFY(*renamed == *original);
    }

    void tellsAccessFilesByTheirHeader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("jet");
        const QByteArray jet4 = readFile(jet4Fixture());
        // The length 21 is given because the literal contains zero bytes: 4 leading bytes, 15
        // letters of the name, a zero at offset 19 and the version byte at offset 20, which is
        // 0x14. Zeros then fill it up to three pages of 4096 bytes.
        QByteArray jet = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21) + QByteArray(4096 * 3 - 21, '\0');
        QByteArray ace = jet;
        ace.replace(4, 15, "Standard ACE DB");
        ace[0x14] = 0x02;
        QTest::newRow("Jet 4 header") << jet << true;
        // The newer format counts as an Access file here, although readJetBook refuses it; this
        // way it can be given a message of its own, checked in refusesBadInput.
        QTest::newRow("ACE header") << ace << true;
        QTest::newRow("SQLite book") << QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0') << false;
        QTest::newRow("TSV") << QByteArray("ID\tpage\troman\tbody\tnote\n1\t3\tI\tx\t\\N\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("header cut short") << jet.left(12) << false;
        QTest::newRow("signature changed") << QByteArray(jet).replace(4, 8, "Standart") << false;
    }

    void tellsAccessFilesByTheirHeader() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, jet);
        // The name ends in .txt for every row, so the answer can come only from the content.
        const QString path = m_dir->filePath(QStringLiteral("book.txt"));
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(data::isJetFile(path), jet);
    }

    void tellsNoFileAndNoFolderForAnAccessFile() {
        QVERIFY(!data::isJetFile(m_dir->filePath(QStringLiteral("nothing.mdb"))));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("velmo.mdb")));
        QVERIFY(!data::isJetFile(m_dir->filePath(QStringLiteral("velmo.mdb"))));
        QVERIFY(!data::isJetFile(QString()));
    }

    void refusesBadInput_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("message"); // %1 is the file, as shown

        for (const auto& [version, fixture] : {std::pair{"Jet 4", jet4Fixture()}, std::pair{"Jet 3", jet3Fixture()}}) {
            // Starts a row with the version in its name and the fixture already filled in; the
            // caller streams in the two remaining columns, damage and message, in that order.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", version, name) << fixture;
            };
            row("no tblMain") << Damage([](QByteArray& b) { patchOnPages(b, 1, "tblMain", "tblMaix"); })
                              << QStringLiteral("The book %1 has no table named tblMain, so it holds no book.");
            row("no note column") << Damage([](QByteArray& b) { patchOnPages(b, 2, "note", "notx"); })
                                  << QStringLiteral("The table tblMain in the book %1 lacks the column note.");
            row("no roman or body") << Damage([](QByteArray& b) {
                patchOnPages(b, 2, "roman", "roxan");
                patchOnPages(b, 2, "body", "bodx");
            }) << QStringLiteral("The table tblMain in the book %1 lacks the columns roman, body.");
            // The extra 100 bytes keep the cut off a page boundary: half the size is either a
            // whole number of pages or lies half a page further, and 100 more fits neither.
            row("cut in the middle of a page") << Damage([](QByteArray& b) { b.truncate(b.size() / 2 + 100); })
                                               << QStringLiteral("The book %1 is damaged: the file is cut short");
            row("cut after the header page") << Damage([](QByteArray& b) { b.truncate(pageSizeOf(b)); })
                                             << QStringLiteral("The book %1 is damaged: the file is cut short");
            // Cut at a page boundary, the file still reads as far as it goes; its tables name the pages it lacks.
            row("cut at a page boundary")
                << Damage([](QByteArray& b) { b.truncate(b.size() / pageSizeOf(b) / 2 * pageSizeOf(b)); })
                << QStringLiteral("The book %1 is damaged: the file is cut short (");
            // Pages 0, 1 and 2 remain, so the catalog can be read but the pages it leads to are
            // gone.
            row("cut after the list of tables") << Damage([](QByteArray& b) { b.truncate(3 * pageSizeOf(b)); })
                                                << QStringLiteral("The book %1 is damaged: the file is cut short (");
            row("signature changed") << Damage([](QByteArray& b) { b[6] = 'X'; })
                                     << QStringLiteral("The book %1 is not a Microsoft Access database.");
            row("first byte changed") << Damage([](QByteArray& b) { b[0] = 0x7f; })
                                      << QStringLiteral("The book %1 is not a Microsoft Access database.");
            row("unknown version") << Damage([](QByteArray& b) {
                b[0x14] = 0x09;
            }) << QStringLiteral("The book %1 is an Access database of a version that cannot be read.");
            row("ACE header") << Damage([](QByteArray& b) {
                b.replace(4, 15, "Standard ACE DB");
                b[0x14] = 0x03;
            })
                              << QStringLiteral(
                                     "The book %1 is an Access 2007 or later database (.accdb), which cannot be read. "
                                     "Open it in Microsoft Access and save it as an Access 2002-2003 database (.mdb).");
            row("catalog page cleared") << Damage([](QByteArray& b) {
                const int size = pageSizeOf(b);
                b.replace(2 * size, size, QByteArray(size, '\0'));
            }) << QStringLiteral("The book %1 is damaged: ");
            row("table description cleared") << Damage([](QByteArray& b) {
                const int size = pageSizeOf(b);
                // Jet 3 keeps the column name in one-byte form, Jet 4 in UCS-2. The form that is
                // absent gives -1, so qMax picks the one found. Dividing by the page size and
                // multiplying again gives the start of its page: 9000 with pages of 4096 becomes
                // 8192.
                const qsizetype at = qMax(b.indexOf("roman"), b.indexOf(QByteArray("r\0o\0m\0a\0n\0", 10)));
                b.replace(at / size * size, size, QByteArray(size, '\0'));
            }) << QStringLiteral("The book %1 is damaged: ");
        }
        // The row count kept in tblMain's description, against the rows found.
        const auto setRowCount = [](QByteArray& b, quint32 count) {
            const int size = pageSizeOf(b);
            const qsizetype at = qMax(b.indexOf("roman"), b.indexOf(QByteArray("r\0o\0m\0a\0n\0", 10)));
            // The count sits at offset 16 of the table's page in Jet 4 and at offset 12 in Jet 3.
            // It is written low byte first: 2500, or 0x9c4, becomes c4 09 00 00.
            const qsizetype countAt = at / size * size + (size == 4096 ? 16 : 12);
            for (int i = 0; i < 4; ++i)
                b[countAt + i] = char((count >> (8 * i)) & 0xff);
        };
        for (const auto& [version, fixture] : {std::pair{"Jet 4", jet4Fixture()}, std::pair{"Jet 3", jet3Fixture()}}) {
            // The damage runs only after this function has returned, so setRowCount must be
            // captured by copy; a reference to the local would dangle. The count of 2500 is one
            // more than the 2499 rows present, the smallest loss that can occur.
            QTest::addRow("%s, a section lost", version)
                << fixture << Damage([=](QByteArray& b) { setRowCount(b, 2500); })
                << QStringLiteral("The book %1 is damaged: its table tblMain should hold 2500 sections, but 2499 could "
                                  "be read.");
            // This count, over four thousand million, must be refused as impossible in itself,
            // with a different message from the one for a missing row.
            QTest::addRow("%s, an impossible row count", version)
                << fixture << Damage([=](QByteArray& b) { setRowCount(b, 0xfffffff0u); })
                << QStringLiteral("The book %1 is damaged: its table tblMain claims more sections than the file can "
                                  "hold.");
        }
        QTest::newRow("empty file") << jet4Fixture() << Damage([](QByteArray& b) { b.clear(); })
                                    << QStringLiteral("The book %1 is not a Microsoft Access database.");
    }

    void refusesBadInput() {
        QFETCH(QString, fixture);
        QFETCH(Damage, damage);
        QFETCH(QString, message);
        const QString path = copyOf(fixture, QStringLiteral("velmo.mdb"), damage);
        QVERIFY(!path.isEmpty());
        const QByteArray before = checksum(path);

        const auto rows = data::readJetBook(path);
        QVERIFY(!rows.ok());
        // Only the beginning is compared, since several of the expected messages stop where the
        // details of the damage would follow.
        QVERIFY2(rows.error().startsWith(message.arg(shown(path))), qPrintable(rows.error()));
        QCOMPARE(checksum(path), before);
        // Reading must leave nothing beside the book either, such as a lock file or a temporary
        // copy, hidden ones included.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("velmo.mdb")});
    }

    // Damage anywhere past the header: reading may succeed with altered text or
    // fail with a message naming the file, but it never crashes, hangs or writes.
    void survivesBytesDamagedAnywhere_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("Jet 4") << jet4Fixture();
        QTest::newRow("Jet 3") << jet3Fixture();
    }

    void survivesBytesDamagedAnywhere() {
        QFETCH(QString, fixture);
        const QByteArray original = readFile(fixture);
        const int pageSize = pageSizeOf(original);
        // The seed is fixed so that each run does the same damage and a failing round can be
        // repeated.
        QRandomGenerator random(20260321);
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        for (int round = 0; round < 84; ++round) {
            QByteArray bytes = original;
            // Some rounds fill one of the first pages (where the system tables and
            // their page maps are) with one byte value, some spoil one page
            // thoroughly, others sprinkle bytes over the file.
            if (round < 24) {
                // The first 24 rounds pair each of pages 1 to 6 with each of the four fill bytes.
                // Round 13, for example, gives page 1 + 13 / 4 = 4 and the fill at index 1, which
                // is 0x01.
                const int page = 1 + round / 4;
                const char fill = "\x00\x01\x05\xff"[round % 4];
                bytes.replace(page * pageSize, pageSize, QByteArray(pageSize, fill));
            } else if (round % 2 == 0) {
                // For n pages, bounded(n - 1) gives 0 to n - 2, and adding 1 makes that 1 to n -
                // 1, so the header page is never picked.
                const int page = 1 + int(random.bounded(quint32(bytes.size() / pageSize - 1)));
                for (int i = 0; i < 200; ++i)
                    bytes[page * pageSize + int(random.bounded(quint32(pageSize)))] = char(random.generate());
            } else {
                // Starting at 0x80 spares the signature and the version byte, so the reader gets
                // past the header check.
                for (int i = 0; i < 40; ++i)
                    bytes[0x80 + int(random.bounded(quint32(bytes.size() - 0x80)))] = char(random.generate());
            }
            QVERIFY(writeFile(path, bytes));
            const QByteArray before = checksum(path);
            const auto rows = data::readJetBook(path);
            // A successful read is accepted whatever the rows contain. A refusal must begin with
            // one of the two forms that name the file.
            if (!rows.ok())
                QVERIFY2(
                    rows.error().startsWith(QStringLiteral("The book %1").arg(shown(path))) ||
                        rows.error().startsWith(QStringLiteral("The table tblMain in the book %1").arg(shown(path))),
                    qPrintable(rows.error()));
            QCOMPARE(checksum(path), before);
        }
    }

    void refusesAFileItCannotRead() {
        const QString fixture = jet4Fixture();
        const QString path = copyOf(fixture, QStringLiteral("velmo.mdb"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QFile probe(path);
        // Some users, such as root, can open the file without any permission bits. The refusal
        // cannot be brought about then, so the test is skipped and not failed.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("This user can read any file, so a locked book cannot be shown here.");
        const auto rows = data::readJetBook(path);
        QVERIFY(!rows.ok());
        QVERIFY2(rows.error().startsWith(QStringLiteral("The book %1 cannot be read: ").arg(shown(path))),
                 qPrintable(rows.error()));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

VELMO_TEST(JetBookTest)
#include "tst_jetbook.moc"
