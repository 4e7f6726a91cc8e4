// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"
#include "support/Files.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

using namespace velmo::settings;
using velmo::test::readFile;
using velmo::test::writeFile;

namespace {

// Runs the settings Store against a real INI file in a temporary config folder. Most tests follow
// one path: put a file in place or leave it missing, call LoadSettings, change values, save, then
// compare the bytes on disk or load them into a new Store. forgetEverything() stands for a
// restart, so what is seen after it and a load can only come from the file or the defaults. The
// default text here and defaultFile() are compared byte for byte, so a change to a key, its order
// or a default value must be made in them too.
const char* const kDefaultFile = "[Settings]\n"
                                 "ForeColor=16777215\n"
                                 "BackColor=16711680\n"
                                 "FontName=Times New Roman\n"
                                 "FontSize=12\n"
                                 "FontBold=0\n"
                                 "FontItalic=0\n"
                                 "ParagraphsPerPage=4\n"
                                 "NoteHeight=500\n"
                                 "ViewNote=True\n"
                                 "PrintInDisplayFont=False\n"
                                 "Communityname=\"The Local Spiritual Assembly of the Tessarins of \"\n";

// Builds the whole file that saving untouched defaults must give. The slot number is the outer
// loop, so the four keys of bookmark 0 come before those of bookmark 1. An empty value still gets
// its line, such as "BookMarkText0=".
QByteArray defaultFile() {
    QByteArray bytes(kDefaultFile);
    for (int n = 0; n < 10; ++n) {
        for (const char* base : {"BookMarkText", "BookMarkSection", "BookMarkPage", "BookMarkID"})
            bytes += base + QByteArray::number(n) + "=\n";
    }
    return bytes + "OpenWhereLeftOff=True\nLastSectionID=\nWindowLeft=0\nWindowTop=0\nWindowWidth=0\nWindowHeight=0\n"
                   "WindowMaximized=False\nCopyReferenceAfter=True\n";
}

} // namespace

// Each test, and each row of a data-driven one, gets its own folder, path and Store from init(),
// so no file or value passes from one case to the next.
class SettingsStoreTest final : public QObject {
    Q_OBJECT

private:
    // Owns the folder on disk: resetting or replacing it deletes the folder and the settings file
    // in it.
    std::unique_ptr<QTemporaryDir> m_config;
    // Worked out once in init(), after the environment points to the new folder.
    QString m_path;
    std::unique_ptr<Store> m_store;

    // The store of a fresh process before LoadSettings: everything zero or empty.
    void forgetEverything() { m_store = std::make_unique<Store>(); }

private slots:
    // The order matters: settingsFilePath() goes by XDG_CONFIG_HOME, so the folder must exist and
    // the variable be set before the path is asked for. Otherwise the tests would read and write
    // the settings of whoever runs them.
    void init() {
        velmo::test::installRecordingServices();
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
        m_path = settingsFilePath();
        forgetEverything();
    }

    void cleanup() { m_config.reset(); }

    void theFileLivesUnderTheConfigFolder() {
        QCOMPARE(m_path, m_config->path() + QStringLiteral("/velmo/velmo.ini"));
        // The value is kept so that it can be put back after the fallback under the home folder is
        // checked. Nothing is written while the variable is unset; only the path is compared.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(settingsFilePath(), QDir::homePath() + QStringLiteral("/.config/velmo/velmo.ini"));
        qputenv("XDG_CONFIG_HOME", saved);
    }

    // With no file at all, each value comes from the defaults, the same ones that kDefaultFile
    // spells out. The bookmarks have no default text and come back empty.
    void aFirstRunGivesTheDefaults() {
        m_store->LoadSettings();
        QCOMPARE(m_store->SettingsRecord().FontName, QStringLiteral("Times New Roman"));
        QCOMPARE(m_store->SettingsRecord().FontSize, qint16(12));
        QCOMPARE(m_store->SettingsRecord().FontBold, qint16(0));
        QCOMPARE(m_store->SettingsRecord().FontItalic, qint16(0));
        QCOMPARE(m_store->SettingsRecord().ParagraphsPerPage, qint16(4));
        QCOMPARE(m_store->SettingsRecord().ForeColor, 16777215);
        QCOMPARE(m_store->SettingsRecord().BackColor, 16711680);
        QCOMPARE(m_store->SettingsRecord().NoteHeight, qint16(500));
        QCOMPARE(m_store->SettingsRecord().ViewNote, true);
        QCOMPARE(m_store->CommunityName, QStringLiteral("The Local Spiritual Assembly of the Tessarins of "));
        for (int n = 0; n < 10; ++n) {
            QVERIFY(m_store->BookMarks[n].text.isEmpty());
            QVERIFY(m_store->BookMarks[n].section.isEmpty());
            QVERIFY(m_store->BookMarks[n].page.isEmpty());
            QVERIFY(m_store->BookMarks[n].id.isEmpty());
        }
        QVERIFY2(!QFile::exists(m_path), "reading must not create the file");
    }

    // A file that is there but has no section or keys must act like a missing one, not leave the
    // zeros and empty texts of a new Store.
    void anEmptyFileGivesTheDefaultsToo() {
        QVERIFY(writeFile(m_path, ""));
        m_store->LoadSettings();
        QCOMPARE(m_store->SettingsRecord().ParagraphsPerPage, qint16(4));
        QCOMPARE(m_store->SettingsRecord().ViewNote, true);
        QCOMPARE(m_store->CommunityName, QStringLiteral("The Local Spiritual Assembly of the Tessarins of "));
    }

    // Loading first matters: a new Store holds zeros and empty texts, and saving those would not
    // give the default file.
    void everyKeyIsWrittenEveryTimeInItsOrder() {
        m_store->LoadSettings();
        QVERIFY(m_store->SaveSettings());
        QCOMPARE(readFile(m_path), defaultFile());
        // Saving again changes nothing: the keys are replaced, not added.
        QVERIFY(m_store->SaveSettings());
        QCOMPARE(readFile(m_path), defaultFile());
    }

    // Takes values through a full round trip: change, save, check the spelling in the file, drop
    // the Store, load, compare. The texts are picked to be hard to hold on one INI line: outer
    // blanks, a semicolon, quotes, a line break, a tab and a backslash must all come back as they
    // were.
    void valuesComeBackThroughTheKeysTheyAreReadUnder() {
        m_store->LoadSettings();
        // Fields of the record are changed through update(), while the community name and the
        // bookmarks are set directly on the Store.
        m_store->update([&](SettingsRecordType& s) {
            s.ForeColor = 255;
            s.BackColor = 0;
            s.FontName = QStringLiteral("DejaVu Sans");
            s.FontSize = 30;
            s.FontBold = -1;
            s.FontItalic = -1;
            s.ParagraphsPerPage = 10;
            s.NoteHeight = 700;
            s.ViewNote = false;
        });
        m_store->CommunityName = QStringLiteral("The Assembly of Örn; \"north\" ");
        m_store->BookMarks[0].text = QStringLiteral("  spaced out  ");
        m_store->BookMarks[4].text = QStringLiteral("two\r\nlines\tand a \\ back");
        m_store->BookMarks[4].section = QStringLiteral("iv.");
        m_store->BookMarks[4].page = QStringLiteral("12");
        m_store->BookMarks[4].id = QStringLiteral("345");
        m_store->BookMarks[9].id = QStringLiteral("\"quoted\"");
        // These three are copies, not references, because forgetEverything() destroys the Store
        // they are taken from.
        const SettingsRecordType record = m_store->SettingsRecord();
        const auto bookmarks = m_store->BookMarks;
        const QString community = m_store->CommunityName;

        QVERIFY(m_store->SaveSettings());
        const QByteArray bytes = readFile(m_path);
        // The line breaks at both ends make each check cover a whole line: "BackColor=0" cannot
        // pass as the start of a longer value or the tail of a longer key.
        for (const char* line :
             {"\nForeColor=255\n", "\nFontBold=-1\n", "\nViewNote=False\n", "\nBackColor=0\n", "\nBookMarkID4=345\n"})
            QVERIFY2(bytes.contains(line), line);
        // This search minds letter case. The file must hold one fixed spelling of each key,
        // "ForeColor" and "Communityname", whatever other spellings loading accepts.
        QVERIFY(!bytes.contains("Forecolor"));
        QVERIFY(bytes.contains("\nCommunityname="));
        QVERIFY(!bytes.contains("CommunityName"));

        forgetEverything();
        m_store->LoadSettings();
        QCOMPARE(m_store->SettingsRecord(), record);
        QCOMPARE(m_store->SettingsRecord().FontBold, qint16(-1));
        QCOMPARE(m_store->SettingsRecord().ViewNote, false);
        QCOMPARE(m_store->CommunityName, community);
        QCOMPARE(m_store->BookMarks, bookmarks);
    }

    void keysAreMatchedWithoutRegardToCase_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("as written") << QByteArray("[Settings]\nForeColor=255\nCommunityname=Ours\n");
        QTest::newRow("as read") << QByteArray("[Settings]\nForecolor=255\nCommunityName=Ours\n");
        QTest::newRow("any case") << QByteArray("[SETTINGS]\nFORECOLOR=255\ncommunityNAME=Ours\n");
        // Starts with a UTF-8 byte order mark and a comment line, and has blanks inside the
        // section brackets and around the equals signs. None of these may end up in a key or a
        // value.
        QTest::newRow("spaces and CR LF") << QByteArray("\xEF\xBB\xBF; kept by hand\r\n[ settings ]\r\n"
                                                        "  forecolor = 255 \r\n\r\nCOMMUNITYNAME = Ours\r\n");
    }
    void keysAreMatchedWithoutRegardToCase() {
        QFETCH(QByteArray, file);
        QVERIFY(writeFile(m_path, file));
        m_store->LoadSettings();
        QCOMPARE(m_store->SettingsRecord().ForeColor, 255);
        QCOMPARE(m_store->CommunityName, QStringLiteral("Ours"));
        QCOMPARE(m_store->SettingsRecord().BackColor, 16711680); // the others keep their defaults
    }

    // Each of the four parts of a bookmark is read on its own: a missing page or id stays empty
    // and does not discard the text and section that are there. Slot 2 shows that nothing slips
    // into a neighbour.
    void aBookmarkTextWithoutItsIdGivesAnEmptyId() {
        QVERIFY(writeFile(m_path, "[Settings]\nBookMarkText3=The opening\nBookMarkSection3=Part One\n"));
        m_store->LoadSettings();
        QCOMPARE(m_store->BookMarks[3].text, QStringLiteral("The opening"));
        QCOMPARE(m_store->BookMarks[3].section, QStringLiteral("Part One"));
        QCOMPARE(m_store->BookMarks[3].page, QString());
        QCOMPARE(m_store->BookMarks[3].id, QString());
        QCOMPARE(m_store->BookMarks[2].text, QString());
    }

    // The expected column is qint64 so that one table can serve the 16-bit fields, the 32-bit
    // colours and the bool, which counts as 0 or 1.
    void aValueThatDoesNotConvertFallsBackToTheDefault_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("size in words") << QByteArray("FontSize=big") << "FontSize" << qint64(12);
        QTest::newRow("size with a fraction") << QByteArray("FontSize=12.5") << "FontSize" << qint64(12);
        QTest::newRow("size empty") << QByteArray("FontSize=") << "FontSize" << qint64(12);
        // 40000 is above 32767, the largest qint16. It must give the default 0 and not wrap round
        // to -25536.
        QTest::newRow("bold beyond 16 bits") << QByteArray("FontBold=40000") << "FontBold" << qint64(0);
        QTest::newRow("pages with trailing text")
            << QByteArray("ParagraphsPerPage=7x") << "ParagraphsPerPage" << qint64(4);
        // A page holds at least one section; a count above the menu's ten is still used.
        QTest::newRow("no sections a page") << QByteArray("ParagraphsPerPage=0") << "ParagraphsPerPage" << qint64(4);
        QTest::newRow("negative sections a page")
            << QByteArray("ParagraphsPerPage=-3") << "ParagraphsPerPage" << qint64(4);
        QTest::newRow("more sections than the menu offers")
            << QByteArray("ParagraphsPerPage=12") << "ParagraphsPerPage" << qint64(12);
        // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. Cut down to 32 bits
        // it would read as 0, so the default shows that the range is checked.
        QTest::newRow("colour beyond 32 bits") << QByteArray("ForeColor=4294967296") << "ForeColor" << qint64(16777215);
        QTest::newRow("colour as hex") << QByteArray("BackColor=0xFF") << "BackColor" << qint64(16711680);
        QTest::newRow("view maybe") << QByteArray("ViewNote=maybe") << "ViewNote" << qint64(1);
        QTest::newRow("view empty") << QByteArray("ViewNote=") << "ViewNote" << qint64(1);
        // Readable forms that are not ours still count.
        QTest::newRow("view lower case false") << QByteArray("ViewNote=false") << "ViewNote" << qint64(0);
        QTest::newRow("view as zero") << QByteArray("ViewNote=0") << "ViewNote" << qint64(0);
        // Not all numbers are held to a range: a negative note height is taken as it stands,
        // unlike a negative font size or page count.
        QTest::newRow("negative size") << QByteArray("NoteHeight=-20") << "NoteHeight" << qint64(-20);
        QTest::newRow("plus sign") << QByteArray("FontSize=+14") << "FontSize" << qint64(14);
        // The reading font is kept between 6 and 72 points, whatever the file says.
        QTest::newRow("size past the largest") << QByteArray("FontSize=500") << "FontSize" << qint64(72);
        // A positive size outside the range moves to the nearer end, so 2 becomes 6 and 500
        // becomes 72, and neither falls back to 12.
        QTest::newRow("size below the smallest") << QByteArray("FontSize=2") << "FontSize" << qint64(6);
        QTest::newRow("size at the ends") << QByteArray("FontSize=72") << "FontSize" << qint64(72);
        // Zero and negative sizes count as no size at all: they give the default 12, not the lower
        // end 6.
        QTest::newRow("no size") << QByteArray("FontSize=0") << "FontSize" << qint64(12);
        QTest::newRow("negative font size") << QByteArray("FontSize=-12") << "FontSize" << qint64(12);
    }
    void aValueThatDoesNotConvertFallsBackToTheDefault() {
        QFETCH(QByteArray, line);
        QFETCH(QString, field);
        QFETCH(qint64, expected);
        // The line under test stands between two good ones, so the checks below show that reading
        // goes on after a bad value.
        QVERIFY(writeFile(m_path, "[Settings]\nFontName=Arial\n" + line + "\nFontItalic=-1\n"));
        m_store->LoadSettings();
        const SettingsRecordType& s = m_store->SettingsRecord();
        // Lets a row name its field by text. A field used in a new row must be listed here too,
        // since at() throws for a name it does not find.
        const std::map<QString, qint64> fields{
            {"FontSize", s.FontSize},   {"FontBold", s.FontBold},     {"ParagraphsPerPage", s.ParagraphsPerPage},
            {"ForeColor", s.ForeColor}, {"BackColor", s.BackColor},   {"NoteHeight", s.NoteHeight},
            {"ViewNote", s.ViewNote},   {"FontItalic", s.FontItalic},
        };
        QCOMPARE(fields.at(field), expected);
        // The neighbours of a bad value are read as usual.
        QCOMPARE(s.FontName, QStringLiteral("Arial"));
        QCOMPARE(s.FontItalic, qint16(-1));
    }

    // Saving works on the file that is there: comments, other sections and unknown keys stay, and
    // the section header keeps its own spelling "[settings]". Our keys are rewritten in their
    // fixed order and spelling.
    void whatTheFileHoldsBesidesOurKeysIsKept() {
        QVERIFY(writeFile(m_path, "; the reader's own notes\n"
                                  "[Window]\nGeometry=1,2,3\n\n"
                                  "[settings]\n"
                                  "Forecolor=255\n"
                                  "FORECOLOR=65280\n"
                                  "Extra=keep me\n"
                                  "communityname=Old\n"
                                  "\n"
                                  "[Other]\nA=b\n"));
        m_store->LoadSettings();
        QCOMPARE(m_store->SettingsRecord().ForeColor, 65280); // the last of two spellings counts
        QCOMPARE(m_store->CommunityName, QStringLiteral("Old"));
        QVERIFY(m_store->SaveSettings());
        const QString text = QString::fromUtf8(readFile(m_path));
        // Our keys come first in the section, straight after its header, though the old file had
        // them spread around "Extra".
        QVERIFY(text.startsWith(QStringLiteral("; the reader's own notes\n[Window]\nGeometry=1,2,3\n\n[settings]\n"
                                               "ForeColor=65280\nBackColor=16711680\n")));
        // "Extra" now follows the last of our keys, and the blank line before "[Other]" is still
        // in its place.
        QVERIFY(text.contains(QStringLiteral("\nCopyReferenceAfter=True\nExtra=keep me\n\n[Other]\nA=b\n")));
        // One line for ForeColor and one for BackColor: both old spellings of the first were
        // removed, not just the one whose value counted.
        QCOMPARE(text.count(QStringLiteral("olor="), Qt::CaseInsensitive), 2);
        QCOMPARE(text.count(QStringLiteral("communityname="), Qt::CaseInsensitive), 1);
        QVERIFY(text.contains(QStringLiteral("\nCommunityname=Old\n")));
    }

    // SaveCommunityName() must write its one key and nothing else. The font size and bookmark
    // changed beforehand are there to show up in the file if it writes more.
    void theCommunityNameIsWrittenAloneAndAtOnce() {
        m_store->LoadSettings();
        m_store->update([&](SettingsRecordType& s) { s.FontSize = 30; });
        m_store->BookMarks[1].text = QStringLiteral("not yet");
        m_store->CommunityName = QStringLiteral("The Assembly of Tessa");
        QVERIFY(m_store->SaveCommunityName());
        // mid(1) drops the leading line break, so the file must begin with the section header
        // itself.
        QCOMPARE(readFile(m_path), QByteArray("\n[Settings]\nCommunityname=The Assembly of Tessa\n").mid(1));

        // Into a saved file: that one line changes, in its place.
        forgetEverything();
        m_store->LoadSettings();
        QCOMPARE(m_store->CommunityName, QStringLiteral("The Assembly of Tessa"));
        // The size of 30 was set but not saved, so the new Store finds no FontSize in the file and
        // takes the default.
        QCOMPARE(m_store->SettingsRecord().FontSize, qint16(12));
        QVERIFY(m_store->SaveSettings());
        m_store->CommunityName = QStringLiteral("Another");
        // Another unsaved change: if 17 reached the file, the comparison with the default text
        // would fail.
        m_store->update([&](SettingsRecordType& s) { s.FontSize = 17; });
        QVERIFY(m_store->SaveCommunityName());
        QByteArray expected = defaultFile();
        // The quotes go along with the old name. They kept its closing blank, and "Another" has
        // none to keep.
        expected.replace("Communityname=\"The Local Spiritual Assembly of the Tessarins of \"",
                         "Communityname=Another");
        QCOMPARE(readFile(m_path), expected);
    }

    // A file far past the room left, and one just past it, which a buffered write takes whole and only
    // its flush finds too large.
    void aFailedWriteIsReportedAndLeavesTheOldFileWhole_data() {
        // The length goes into the text of each bookmark. The default file is about 1000 bytes, so
        // ten texts of 340 bring it to about 4400, just over the 4096 allowed below, while ten of
        // 2000 bring it to about 21000.
        QTest::addColumn<int>("bookmarkLength");
        QTest::newRow("far past the room") << 2000;
        QTest::newRow("just past the room") << 340;
    }
    void aFailedWriteIsReportedAndLeavesTheOldFileWhole() {
        QFETCH(int, bookmarkLength);
        m_store->LoadSettings();
        QVERIFY(m_store->SaveSettings());
        const QByteArray before = readFile(m_path);

        for (Bookmark& slot : m_store->BookMarks)
            slot.text = QString(bookmarkLength, u'x');
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with EFBIG, the error the Store has to report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const velmo::Status saved = m_store->SaveSettings();
        // Limit and signal handler are put back before the result is checked: a failed QVERIFY
        // returns at once and would leave the limit on for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);

        QVERIFY(!saved);
        // The message has to name the file and end with the system's own text for the error, so
        // the cause must survive until the message is built.
        QVERIFY2(saved.error().contains(QDir::toNativeSeparators(m_path)), qPrintable(saved.error()));
        QVERIFY2(saved.error().endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(saved.error()));
        QCOMPARE(readFile(m_path), before);
        // Hidden files are listed too, so a half-written temporary file left beside the settings
        // would be noticed.
        QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("velmo.ini")});
    }

    // With a folder in the file's place, loading still gives the defaults, while both ways of
    // saving must report failure and leave the folder there.
    void aPlaceThatCannotHoldTheFileIsReported() {
        QVERIFY(QDir().mkpath(m_path)); // a folder where the file should be
        m_store->LoadSettings();
        QCOMPARE(m_store->SettingsRecord().FontSize, qint16(12));
        QVERIFY(!m_store->SaveSettings());
        QVERIFY(!m_store->SaveCommunityName());
        QVERIFY(QFileInfo(m_path).isDir());
    }
};

VELMO_TEST(SettingsStoreTest)
#include "tst_settings.moc"
