// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/CopyActions.h"
#include "settings/Settings.h"
#include "support/FakeReader.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QtTest>

using namespace velmo;

namespace {
// Three sections a page: the first holds a line end of its own, the last has no label.
const QString kPage = QStringLiteral("In the beginning.\r\nThe first light.\r\n\r\n"
                                     "And then & now.\r\n\r\n"
                                     "The third.\r\n\r\n");
// The first section takes 17 characters, a line end of 2 and 16 more, which makes 35; the 4
// characters of the empty line bring it to 39.
constexpr int kSecond = 39; // where "And then & now." begins
// 39 plus the 15 characters of the second section and the 4 of the line ends after it.
constexpr int kThird = 58;  // where "The third." begins
} // namespace

// Edit, "Copy with &Reference".
class CopyReferenceTest final : public test::FakeReaderTest {
    Q_OBJECT

private slots:
    void init() {
        test::FakeReaderTest::init();
        // With three sections a page, the fourth falls on the next page and must never show up in
        // a copy.
        open({test::section(1, 1, QStringLiteral("I"), QStringLiteral("In the beginning.\r\nThe first light.")),
              test::section(2, 2, QStringLiteral("II"), QStringLiteral("And then & now.")),
              test::section(3, 2, QString(), QStringLiteral("The third.")),
              test::section(4, 3, QStringLiteral("IV"), QStringLiteral("Not on the page."))},
             3);
        // Every start and length below counts characters of this exact text, line ends included,
        // so a different page would make the rows meaningless.
        QCOMPARE(m_reader->pageText(), kPage);
    }
    void cleanup() { test::FakeReaderTest::cleanup(); }

    // A length of 0 is a bare caret and copies the whole section around it; otherwise just the
    // selected text is copied.
    void copies_data() {
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("copied"); // as the clipboard gets it on Linux and macOS
        QTest::addColumn<QString>("html");
        QTest::newRow("caret in the first section, reference after")
            << true << 5 << 0 << QStringLiteral("In the beginning.\nThe first light.\n\nThe Velmoran p.1, I")
            << QStringLiteral("<p>In the beginning.<br>The first light.</p><p><cite>The Velmoran p.1, I</cite></p>");
        QTest::newRow("caret in the first section, reference before")
            << false << 5 << 0 << QStringLiteral("The Velmoran p.1, I\n\nIn the beginning.\nThe first light.")
            << QStringLiteral("<p><cite>The Velmoran p.1, I</cite></p><p>In the beginning.<br>The first light.</p>");
        // Position 42 lies inside the second section. The ampersand is escaped in the HTML but not
        // in the plain text.
        QTest::newRow("caret in the second section")
            << true << kSecond + 3 << 0 << QStringLiteral("And then & now.\n\nThe Velmoran p.2, II")
            << QStringLiteral("<p>And then &amp; now.</p><p><cite>The Velmoran p.2, II</cite></p>");
        // The caret stands right before the section's first character, which already belongs to
        // it. Without a label the reference ends after the page, with no comma.
        QTest::newRow("caret in a section without a label")
            << false << kThird << 0 << QStringLiteral("The Velmoran p.2\n\nThe third.")
            << QStringLiteral("<p><cite>The Velmoran p.2</cite></p><p>The third.</p>");
        QTest::newRow("selection within a section, after")
            << true << 7 << 9 << QStringLiteral("beginning\n\nThe Velmoran p.1, I")
            << QStringLiteral("<p>beginning</p><p><cite>The Velmoran p.1, I</cite></p>");
        QTest::newRow("selection within a section, before")
            << false << kSecond << 8 << QStringLiteral("The Velmoran p.2, II\n\nAnd then")
            << QStringLiteral("<p><cite>The Velmoran p.2, II</cite></p><p>And then</p>");
        // Characters 29 to 41 run from "light." over the empty line to "And". The sections differ
        // in page and label, so both become ranges and "p." becomes "pp.".
        QTest::newRow("selection across sections and pages")
            << false << 29 << 13 << QStringLiteral("The Velmoran pp.1-2, I-II\n\nlight.\n\nAnd")
            << QStringLiteral("<p><cite>The Velmoran pp.1-2, I-II</cite></p><p>light.<br><br>And</p>");
        // The 19 characters are the 15 of the text and the 4 of its line ends, stopping just
        // before the third section. The line ends are cut off and the reference names one section
        // only.
        QTest::newRow("selection ending in the empty line after a section")
            << true << kSecond << 19 << QStringLiteral("And then & now.\n\nThe Velmoran p.2, II")
            << QStringLiteral("<p>And then &amp; now.</p><p><cite>The Velmoran p.2, II</cite></p>");
    }

    void copies() {
        QFETCH(bool, after);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, copied);
        QFETCH(QString, html);
#ifdef Q_OS_WIN
        // The rows hold bare line feeds, but plain text on the Windows clipboard uses CR LF. The
        // HTML is the same everywhere.
        copied.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
#endif
        // This setting alone decides whether the reference goes before or after the text.
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ReferenceAfter = after; });
        m_services.clipboard->text = QStringLiteral("held before");
        m_reader->selectOnPage(start, length);
        navigation::copyWithReference(*m_reader);
        // The full list is compared, so the order counts: one clear, then the plain text, then the
        // HTML, and nothing else.
        QCOMPARE(m_services.clipboard->operations,
                 (QStringList{QStringLiteral("clear"), "text:" + copied, "html:" + html}));
        QVERIFY(m_services.messages->shown.empty());
        // The page stays as it was, on its first section, with its selection.
        QCOMPARE(m_reader->pageText(), kPage);
        // Holds even when the copy came from the second or third section: finding the labels must
        // not move the reader.
        QCOMPARE(m_reader->currentField(u"ID").toLongLong(), 1);
        QCOMPARE(m_reader->pageSelectionStart(), start);
        QCOMPARE(m_reader->pageSelectionLength(), length);
    }
};

VELMO_TEST(CopyReferenceTest)
#include "tst_copyreference.moc"
