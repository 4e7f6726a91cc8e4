// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Marks.h"
#include "output/ReaderWorkActions.h"
#include "output/SaveDialog.h"
#include "output/frmMyNotes.h"
#include "settings/MarkTints.h"
#include "support/FakeReader.h"
#include "support/Files.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTreeView>
#include <QtTest>

using namespace velmo;
using velmo::test::section;

namespace {

// The values are the column numbers of the list's model, so their order must follow the order of
// its columns.
enum Column { Label, Page, Note, Mark, Changed };

// Reads what the list shows at present, top to bottom, so a filter that is set narrows the result
// too.
QStringList column(const QTreeView* view, int c) {
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, c).data().toString();
    return texts;
}

// A section with a note alone, one marked alone, one with a note and marks of two
// colours (one of them twice), one with neither, and one marked whose note is blank.
std::vector<data::Section> rows() {
    // Section IV has neither note nor mark and is the one that must stay out of the list. The
    // blank note of V is two spaces, so V is listed for its mark alone.
    return {section(1, 1, QStringLiteral("I"), QStringLiteral("Alpha."), QStringLiteral("on alpha")),
            section(2, 1, QStringLiteral("II"), QStringLiteral("Beta.")),
            section(3, 2, QStringLiteral("III"), QStringLiteral("Gamma."), QStringLiteral("about gamma\r\nmore")),
            section(4, 2, QStringLiteral("IV"), QStringLiteral("Delta.")),
            section(5, 3, QStringLiteral("V"), QStringLiteral("Epsilon."), QStringLiteral("  "))};
}

// One fixed moment for all marks, so that sections with different marks must show the same date.
const QDateTime kMade(QDate(2026, 12, 24), QTime(18, 0), QTimeZone::utc());

} // namespace

// Tools › "My Notes…" on sections with notes, marks or both.
class MyNotesTest final : public test::FakeReaderTest {
    Q_OBJECT

    output::frmMyNotes* m_window = nullptr;

    // The hash is computed from the body handed in, so callers must repeat the section's text from
    // rows() exactly. A failed check returns from this helper only: the test is marked as failed,
    // but init() goes on with its next line.
    void mark(qint64 id, const QString& body, data::MarkColour colour) {
        const auto added = data::addPassageMark(*m_reader->book(), {0, id, 0, 2, colour, kMade, data::bodyHash(body)});
        QVERIFY2(added, qPrintable(added.error()));
    }
    // The row counts in the list as shown, not in the book. An entry without a picture gives a
    // null pixmap, which is how a section without marks is told from the others.
    QPixmap swatch(int row) const {
        return m_window->lstNotes->model()->index(row, Mark).data(Qt::DecorationRole).value<QPixmap>();
    }
    // The expected colour is looked up through the reader's settings, so the tests do not tie
    // themselves to fixed colour values. The enum value serves as the index into the tints.
    QColor tint(data::MarkColour colour) const {
        return settings::readerMarkTints(m_home->store.SettingsRecord())[std::size_t(colour)].back;
    }

private slots:
    void init() {
        test::FakeReaderTest::init();
        open(rows());
        // The marks are stored before the window opens, so the tests do not rely on an open window
        // following later changes.
        mark(2, QStringLiteral("Beta."), data::MarkColour::Yellow);
        mark(3, QStringLiteral("Gamma."), data::MarkColour::Green);
        mark(3, QStringLiteral("Gamma."), data::MarkColour::Blue);
        // Green comes a second time after Blue. The list has to name it once and keep it in first
        // place: "Green, Blue".
        mark(3, QStringLiteral("Gamma."), data::MarkColour::Green);
        mark(5, QStringLiteral("Epsilon."), data::MarkColour::Pink);
        output::showMyNotes(*m_reader);
        // The window is a child of the reader's widget, which owns it. The pointer is only
        // borrowed, so it is looked up again for every test.
        m_window = m_reader->widget()->findChild<output::frmMyNotes*>();
        QVERIFY(m_window);
    }
    void cleanup() { test::FakeReaderTest::cleanup(); }

    // Every section with a note or a mark, the colours of its marks each once, by name and in a swatch.
    void listsNotedAndMarkedSections() {
        QCOMPARE(column(m_window->lstNotes, Label), (QStringList{"I", "II", "III", "V"}));
        QCOMPARE(column(m_window->lstNotes, Page), (QStringList{"1", "1", "2", "3"}));
        // Of a note with several lines the first alone is shown, and the two blanks of section V
        // show as nothing.
        QCOMPARE(column(m_window->lstNotes, Note), (QStringList{"on alpha", "", "about gamma", ""}));
        QCOMPARE(column(m_window->lstNotes, Mark), (QStringList{"", "Yellow", "Green, Blue", "Pink"}));
        QCOMPARE(m_window->lstNotes->model()->headerData(Mark, Qt::Horizontal).toString(), QStringLiteral("Mark"));
        QCOMPARE(m_window->lblCount->text(), QStringLiteral("4 sections"));

        // Rows here are those of the list: 0 is section I, which has a note and no mark, 1 is II
        // and 2 is III.
        QVERIFY(swatch(0).isNull());
        const QImage one = swatch(1).toImage();
        const QImage two = swatch(2).toImage();
        QVERIFY(!one.isNull());
        QCOMPARE(QColor(one.pixel(one.width() / 2, one.height() / 2)), tint(data::MarkColour::Yellow));
        // Two squares side by side, in the order the colours were first used.
        QVERIFY(two.width() >= 2 * two.height());
        // Half the height is the middle of a square, so the two samples lie that far in from the
        // left and right ends. With a height of 16 they are taken at x = 8 and at 8 short of the
        // width, clear of edges and of a gap between the squares.
        QCOMPARE(QColor(two.pixel(two.height() / 2, two.height() / 2)), tint(data::MarkColour::Green));
        QCOMPARE(QColor(two.pixel(two.width() - two.height() / 2, two.height() / 2)), tint(data::MarkColour::Blue));

        // A note kept without a date shows none; the marks give theirs.
        const QStringList changed = column(m_window->lstNotes, Changed);
        QCOMPARE(changed[0], QString());
        // The wording of a date depends on format and time zone, so it is checked to be there and
        // then to be the same for sections II and III, whose marks share one moment.
        QVERIFY(!changed[1].isEmpty());
        QCOMPARE(changed[2], changed[1]);
    }

    void theFilterAndEnterTakeMarkedSections_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("labels");
        // The names of the mark colours are searched as well, and the second row shows that upper
        // and lower case do not matter.
        QTest::newRow("a colour") << "yellow" << QStringList{"II"};
        QTest::newRow("a colour of several") << "BLUE" << QStringList{"III"};
        // A label matches in part too: "II" is also found within "III", so both sections stay.
        QTest::newRow("a label") << "II" << QStringList{"II", "III"};
        QTest::newRow("a page") << "1" << QStringList{"I", "II"};
        // The words may be found in different columns, here "gamma" in the note and "green" among
        // the marks, but both must be found for a section to stay.
        QTest::newRow("note and colour") << "gamma green" << QStringList{"III"};
        QTest::newRow("a note") << "alpha" << QStringList{"I"};
        // "IV" contains the letter too, but section IV is not in the list to begin with, so V
        // stands alone.
        QTest::newRow("the blank note's label") << "V" << QStringList{"V"};
    }
    void theFilterAndEnterTakeMarkedSections() {
        QFETCH(QString, filter);
        QFETCH(QStringList, labels);
        QTest::keyClicks(m_window->txtFilter, filter);
        QCOMPARE(column(m_window->lstNotes, Label), labels);
        QTest::keyClick(m_window->txtFilter, Qt::Key_Return);
        // Enter goes to the first listed.
        QVERIFY(m_reader->currentSection());
        QCOMPARE(m_reader->currentSection()->roman, std::optional<QString>(labels.front()));
    }

    // Export writes the notes listed; a section marked only, or with a blank note, adds none.
    void exportWritesTheNotesAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mine.txt"));
        m_services.dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(m_window->cmdExport, Qt::LeftButton);
        // Section III is written with both lines of its note, although the list shows just the
        // first. II and V are listed for their marks and add nothing to the file.
        QCOMPARE(test::readFile(path),
                 QByteArray("Section I, page 1\r\non alpha\r\n\r\nSection III, page 2\r\nabout gamma\r\nmore\r\n\r\n"));

        // The filter leaves section II alone, which is marked and has no note. The export then has
        // nothing to write and must say so.
        QTest::keyClicks(m_window->txtFilter, QStringLiteral("yellow"));
        QTest::mouseClick(m_window->cmdExport, Qt::LeftButton);
        // Still the one request from the first export: the second was turned away before a dialog
        // opened, so no path had to be scripted for it.
        QCOMPARE(m_services.dialogs->saveRequests.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown.back().text,
                 QStringLiteral("No notes are listed, so there are none to export."));
    }
};

VELMO_TEST(MyNotesTest)
#include "tst_mynotes.moc"
