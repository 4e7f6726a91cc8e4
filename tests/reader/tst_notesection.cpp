// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "data/store/Book.h"
#include "platform/ControlArray.h"
#include "platform/TextBox.h"
#include "reader/NoteSection.h"
#include "reader/frmMain.h"
#include "settings/MarkTints.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

using namespace velmo;
using test::notesInFile;
using test::section;

namespace {

// Two pages of four; the first and third sections hold notes, the second runs over two lines.
std::vector<data::Section> twoPages() {
    return {section(1, 1, QStringLiteral("I"), QStringLiteral("Alpha one"), QStringLiteral("first note")),
            section(2, 1, QStringLiteral("II"), QStringLiteral("Beta two\r\nBeta line"), std::nullopt),
            section(3, 1, QStringLiteral("III"), QStringLiteral("Gamma three"), QStringLiteral("third old")),
            section(4, 1, {}, QStringLiteral("Delta four")),
            section(5, 2, QStringLiteral("V"), QStringLiteral("Epsilon five"), QStringLiteral("fifth")),
            section(6, 2, QStringLiteral("VI"), QStringLiteral("Zeta six")),
            section(7, 2, QStringLiteral("VII"), QStringLiteral("Eta seven")),
            section(8, 2, QStringLiteral("VIII"), QStringLiteral("Theta eight"))};
}

} // namespace

class NoteSectionTest final : public test::ReaderTest {
    Q_OBJECT

    QPlainTextEdit* page() { return m_main->findChild<QPlainTextEdit*>(QStringLiteral("txtMain")); }
    QPlainTextEdit* panel() { return m_main->findChild<QPlainTextEdit*>(QStringLiteral("txtNote")); }
    QString note() { return platform::textbox::text(panel()); }
    QAction* item(const char* name) { return m_main->findChild<QAction*>(QString::fromLatin1(name)); }

    // A click on the page in the section whose body begins with these words.
    void clickIn(const QString& words) {
        const QString text = platform::textbox::text(page());
        const int at = int(text.indexOf(words));
        QVERIFY2(at >= 0, qPrintable(words));
        QTextCursor cursor(page()->document());
        cursor.setPosition(platform::textbox::toWidgetOffset(text, at) + 2);
        QTest::mouseClick(page()->viewport(), Qt::LeftButton, {}, page()->cursorRect(cursor).center());
    }
    void typeNote(const QString& text) {
        panel()->setFocus();
        panel()->moveCursor(QTextCursor::End);
        QTest::keyClicks(panel(), text);
    }
    void altKey(QWidget* to, Qt::Key key) { QTest::keyClick(to, key, Qt::AltModifier); }

    // The page's blocks that carry a background of their own.
    QStringList tintedBlocks() {
        QStringList tinted;
        for (QTextBlock b = page()->document()->begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().hasProperty(QTextFormat::BackgroundBrush))
                tinted << b.text();
        }
        return tinted;
    }
    // The page's words marked as holding a note.
    QStringList noteMarks() {
        QStringList marked;
        for (QTextBlock b = page()->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().underlineStyle() == QTextCharFormat::DotLine)
                    marked << fragment.text();
            }
        }
        return marked;
    }

private slots:
    void init() { ReaderTest::init(); }
    void cleanup() { ReaderTest::cleanup(); }

    // The reader writes on the third section of the page without paging; another
    // program's change to that note is still asked about, and the first section's
    // note stays as it was.
    void theThirdSectionsNoteIsWrittenWithoutPaging() {
        open(twoPages());
        const QString pageBefore = platform::textbox::text(page());
        const QString caption = m_main->windowTitle();
        QCOMPARE(note(), QStringLiteral("first note"));
        QCOMPARE(panel()->accessibleName(), QStringLiteral("Note on section I (page 1)"));

        clickIn(QStringLiteral("Gamma three"));
        QCOMPARE(note(), QStringLiteral("third old"));
        QCOMPARE(panel()->accessibleName(), QStringLiteral("Note on section III (page 1)"));
        QCOMPARE(platform::textbox::text(page()), pageBefore);
        QCOMPARE(m_main->windowTitle(), caption);
        QCOMPARE(*ui().cursor().current()->id, 1);

        // A second copy of the program writes the note the reader is looking at.
        const auto other = *data::Book::open(m_home->bookPath());
        const data::Book::Key third = *other->after(*other->after(*other->first()));
        QCOMPARE(*other->writeNote(third, QStringLiteral("theirs"), other->read(third)->note),
                 data::NoteWrite::Written);
        typeNote(QStringLiteral(", mine"));
        QCOMPARE(note(), QStringLiteral("third old, mine"));
        m_services.messages->answers = {platform::Answer::Yes};
        altKey(panel(), Qt::Key_Down);

        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].buttons, platform::Buttons::YesNo);
        QVERIFY(m_services.messages->shown[0].text.startsWith(
            QStringLiteral("Another program changed the note on the section with ID 3 in the book")));
        QVERIFY(m_services.messages->shown[0].text.contains(QStringLiteral("theirs")));
        const auto notes = notesInFile(m_home->bookPath());
        QCOMPARE(notes[0], QStringLiteral("first note"));
        QCOMPARE(notes[2], QStringLiteral("third old, mine"));
        QCOMPARE(notes[3], std::nullopt);
        // Alt+Down gave the panel the fourth section, a section without a label.
        QCOMPARE(note(), QString());
        QCOMPARE(panel()->accessibleName(), QStringLiteral("Note on the page's section 4 (page 1)"));
        QCOMPARE(platform::textbox::text(page()), pageBefore);
        QCOMPARE(*ui().cursor().current()->id, 1);
    }

    // Answered No, the other program's note stays, in the file and in the panel.
    void aNoteChangedElsewhereIsKeptOnNo() {
        open(twoPages());
        altKey(page(), Qt::Key_Down);
        altKey(page(), Qt::Key_Down);
        QCOMPARE(note(), QStringLiteral("third old"));
        const auto other = *data::Book::open(m_home->bookPath());
        const data::Book::Key third = *other->after(*other->after(*other->first()));
        QCOMPARE(*other->writeNote(third, QStringLiteral("theirs"), other->read(third)->note),
                 data::NoteWrite::Written);
        typeNote(QStringLiteral("!"));
        m_services.messages->answers = {platform::Answer::No};
        clickIn(QStringLiteral("Alpha one"));
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(notesInFile(m_home->bookPath())[2], QStringLiteral("theirs"));
        QCOMPARE(note(), QStringLiteral("first note"));
        clickIn(QStringLiteral("Gamma three"));
        QCOMPARE(note(), QStringLiteral("theirs"));
    }

    // The keys step through the page and stop at its ends; a redraw of the same page keeps
    // the section, another page gives the panel its first; a drop-down list keeps Alt+Down.
    void theKeysStepThroughThePage() {
        open(twoPages());
        QCOMPARE(item("mnuViewNoteBelow")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));
        QCOMPARE(item("mnuViewNoteAbove")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up));
        QVERIFY(!item("mnuViewNoteAbove")->isEnabled());
        for (int i = 0; i < 5; ++i)
            altKey(page(), Qt::Key_Down);
        QCOMPARE(tintedBlocks(), QStringList{QStringLiteral("Delta four")});
        QVERIFY(!item("mnuViewNoteBelow")->isEnabled());
        altKey(page(), Qt::Key_Up);
        QCOMPARE(note(), QStringLiteral("third old"));

        item("mnuViewZoomIn")->trigger();
        QCOMPARE(tintedBlocks(), QStringList{QStringLiteral("Gamma three")});
        QCOMPARE(note(), QStringLiteral("third old"));

        item("mnuViewNextPage")->trigger();
        QCOMPARE(*ui().cursor().current()->id, 5);
        QCOMPARE(note(), QStringLiteral("fifth"));
        QCOMPARE(tintedBlocks(), QStringList{QStringLiteral("Epsilon five")});
        QCOMPARE(panel()->accessibleName(), QStringLiteral("Note on section V (page 2)"));

        auto* list = m_main->findChild<QComboBox*>(QStringLiteral("cmbGoto"));
        QVERIFY(list);
        list->setFocus();
        altKey(list, Qt::Key_Down);
        QTRY_VERIFY(list->view()->isVisible());
        list->hidePopup();
        QCOMPARE(note(), QStringLiteral("fifth"));
    }

    // A page cut at its limit shows only the sections that begin before the cut, and the
    // keys reach no further.
    void aSectionCutFromThePageIsNotReached() {
        open({section(1, 1, QStringLiteral("I"), QString(31000, u'a')),
              section(2, 1, QStringLiteral("II"), QString(600, u'b')),
              section(3, 1, QStringLiteral("III"), QStringLiteral("cut off"), QStringLiteral("unseen"))});
        QVERIFY(platform::textbox::text(page()).contains(QStringLiteral("truncated")));
        altKey(page(), Qt::Key_Down);
        altKey(page(), Qt::Key_Down);
        QCOMPARE(panel()->accessibleName(), QStringLiteral("Note on section II (page 1)"));
        QVERIFY(!item("mnuViewNoteBelow")->isEnabled());
        QCOMPARE(note(), QString());
    }

    // The panel's section is tinted block by block in the page's own formats, and the
    // first word of each section with a note is underlined with dots; the marks of a
    // find stay on the page, drawn over them.
    void theMarksShowInThePagesFormats() {
        open(twoPages());
        QCOMPARE(tintedBlocks(), QStringList{QStringLiteral("Alpha one")});
        QCOMPARE(noteMarks(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));

        clickIn(QStringLiteral("Beta two"));
        QCOMPARE(tintedBlocks(), (QStringList{QStringLiteral("Beta two"), QStringLiteral("Beta line")}));
        const QColor shade = page()->document()->findBlockByNumber(2).blockFormat().background().color();
        const QPalette colours = page()->palette();
        QCOMPARE(shade, reader::NoteSection::tint(colours.color(QPalette::Text), colours.color(QPalette::Base)));
        QVERIFY(shade != colours.color(QPalette::Base));

        typeNote(QStringLiteral("a note"));
        QCOMPARE(noteMarks(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
        panel()->selectAll();
        QTest::keyClick(panel(), Qt::Key_Delete);
        QCOMPARE(noteMarks(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));

        auto* find = m_main->findChild<QLineEdit*>(QStringLiteral("txtFind"));
        find->setText(QStringLiteral("line"));
        QTest::keyClick(find, Qt::Key_Return);
        const int hits = int(page()->extraSelections().size());
        QVERIFY(hits > 0);
        QCOMPARE(page()->textCursor().selectedText(), QStringLiteral("line"));
        altKey(find, Qt::Key_Down);
        QCOMPARE(int(page()->extraSelections().size()), hits);
        QCOMPARE(tintedBlocks(), QStringList{QStringLiteral("Gamma three")});
    }

    // The tint reads on the reader's colours: the text on it keeps a contrast of 4.5 where
    // the reader's own colours have it, and the tint is never the page's colour itself.
    void theTintReadsOnTheReadersColours_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("back");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("navy on cream") << QColor(0x1a, 0x23, 0x7e) << QColor(0xff, 0xf8, 0xe1);
        QTest::newRow("grey on grey, just readable") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white);
    }
    void theTintReadsOnTheReadersColours() {
        QFETCH(QColor, text);
        QFETCH(QColor, back);
        const QColor shade = reader::NoteSection::tint(text, back);
        QVERIFY(shade != back);
        const double wanted = std::min(4.5, settings::contrastRatio(text, back));
        QVERIFY2(settings::contrastRatio(text, shade) >= wanted - 0.3,
                 qPrintable(QString::number(settings::contrastRatio(text, shade))));
    }
};

VELMO_TEST(NoteSectionTest)
#include "tst_notesection.moc"
