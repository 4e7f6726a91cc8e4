// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeReader.h"

#include "data/store/Book.h"
#include "platform/TextBox.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace velmo::test {

// Stands in for the reader window in tests: a page box and a note box over a book cursor, with
// counters a test can read. When the cursor reports a move, repositioned() sorts out failed finds
// and empty results and otherwise lets WriteTextToScreen() fill both boxes. ScreenBusy in the
// shared state stops a redraw from starting inside another. The signals are connected before the
// book is opened, so moves made by opening are seen too. The fixture at the end opens a reader
// over a written book and takes it down again.
FakeReader::FakeReader(const QString& path, session::State& state, settings::Store& store)
    : m_state(state), m_store(store), m_page(new QPlainTextEdit(&m_window)), m_note(new QPlainTextEdit(&m_window)) {
    m_window.setObjectName(QStringLiteral("fakeReader"));
    m_page->setObjectName(QStringLiteral("page"));
    m_page->setReadOnly(true);
    m_note->setObjectName(QStringLiteral("note"));
    auto* layout = new QVBoxLayout(&m_window);
    layout->addWidget(m_page);
    layout->addWidget(m_note);
    m_window.resize(600, 400);
    // The note box is bound to the current section's note, as the reader's note panel is.
    QObject::connect(m_note, &QPlainTextEdit::textChanged, &m_window, [this] {
        // Filling the box in a redraw also fires textChanged; without the flag, the shown note
        // would go back to the cursor as an edit.
        if (!m_fillingNote)
            m_cursor.editNote(platform::textbox::text(m_note));
    });
    QObject::connect(&m_cursor, &data::BookCursor::repositioned, &m_window, [this] { repositioned(); });
    m_cursor.setDatabasePath(path);
    if (auto book = data::Book::open(path))
        m_cursor.open(std::move(*book));
}

FakeReader::~FakeReader() {
    // The windows opened over the reader go first, while the cursor they work on is there.
    for (QWidget* child : m_window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The two boxes stay, since m_page and m_note are still in use; the window deletes them as
        // its children.
        if (child != m_page && child != m_note)
            delete child;
    }
    m_cursor.close();
}

void FakeReader::showFindHit(int start, int length) {
    selectOnPage(start, length);
    findHit = std::pair(start, length);
}

void FakeReader::WriteTextToScreen() {
    if (m_state.ScreenBusy || !m_cursor.current())
        return;
    ++redraws;
    QString text;
    {
        const session::Raised assembling(m_state.ScreenBusy);
        // Reading the page moves the cursor on, so its place is kept and restored. The note and
        // title below then belong to the first section shown.
        const data::BookCursor::Mark first = m_cursor.bookmark();
        // Stops early at the end of the rows: with 4 sections a page and 2 left, the page shows 2.
        for (int i = 1; i <= m_store.SettingsRecord().ParagraphsPerPage && !m_cursor.eof(); ++i) {
            text += m_cursor.field(u"body").toString() + QStringLiteral("\r\n\r\n");
            m_cursor.moveNext();
        }
        m_cursor.setBookmark(first);
    }
    platform::textbox::setText(m_page, text);
    m_fillingNote = true;
    platform::textbox::setText(m_note, m_cursor.noteToShow().value_or(QString()));
    m_fillingNote = false;
    m_window.setWindowTitle(m_cursor.field(u"roman").toString() + QStringLiteral(" p.") +
                            m_cursor.field(u"page").toString());
}

void FakeReader::ApplyDisplaySettings() {
    ++displaySettingsApplied;
    WriteTextToScreen();
}

void FakeReader::repositioned() {
    m_state.RecordFound = true;
    if (m_cursor.noMatch()) {
        // During a page seek a miss is only passed on through RecordFound. Any other miss is
        // counted, and the page is still drawn.
        if (m_state.PageSeekActive) {
            m_state.RecordFound = false;
            return;
        }
        ++failedFinds;
    }
    // Being at both ends at once means there are no rows.
    if (m_cursor.eof() && m_cursor.bof() && !m_cursor.isTable()) {
        ++emptyQueries;
        showRows(std::nullopt);
        return;
    }
    if (m_cursor.eof() || m_cursor.bof())
        return;
    WriteTextToScreen();
}

// Settings must be written before LoadSettings() reads them. A failed check returns from this
// helper only, not from the test that called it.
void FakeReaderTest::open(const std::vector<data::Section>& rows, std::optional<int> sectionsPerPage) {
    QVERIFY(m_home->writeBook(rows));
    if (sectionsPerPage)
        m_home->writeSettings(
            {QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=%1").arg(*sectionsPerPage)});
    m_home->store.LoadSettings();
    m_reader = std::make_unique<FakeReader>(m_home->bookPath(), m_home->state, m_home->store);
    QVERIFY(m_reader->bookOpen());
    m_reader->WriteTextToScreen();
    m_reader->widget()->show();
    QApplication::setActiveWindow(m_reader->widget());
    QVERIFY(QTest::qWaitForWindowActive(m_reader->widget()));
}

void FakeReaderTest::init() {
    m_services = installRecordingServices();
    m_home = std::make_unique<ReaderHome>();
}

void FakeReaderTest::cleanup() {
    // The reader holds references to the state and store in m_home, so it must go first.
    m_reader.reset();
    // The windows the case left to be deleted go while the state they were opened over is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_home.reset();
}

} // namespace velmo::test
