// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/BookCursor.h"
#include "data/store/Section.h"
#include "session/ReaderWindow.h"
#include "support/ReaderHome.h"
#include "support/RecordingServices.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPlainTextEdit;

namespace velmo::test {

// A reader for the tests of the windows it opens, in place of the main window: a
// real book cursor over a real book file, and a plain window holding a page box
// and a note box. Its redraw puts the sections of a page (the settings' number of
// them from the current one, each body followed by two line ends) in the page box,
// the current section's note in the note box and its label and page in the
// caption ("XII p.40"). A move of the cursor raises
// RecordFound, lowers it when a find fails while a page is probed, gives a query
// without rows up for the whole book, and redraws unless the screen is busy. What the windows ask of it beyond that is
// counted.
class FakeReader final : public session::ReaderWindow {
public:
    // Opens the book at path over state and store; bookOpen() is false when it could not be opened.
    FakeReader(const QString& path, session::State& state, settings::Store& store);
    ~FakeReader() override;
    FakeReader(const FakeReader&) = delete;
    FakeReader& operator=(const FakeReader&) = delete;

    QWidget* widget() override { return &m_window; }
    QString caption() const override { return m_window.windowTitle(); }
    void showFindHit(int start, int length) override;
    void setFindText(const QString& text) override { findText = text; }
    void WriteTextToScreen() override;
    void ApplyDisplaySettings() override;
    void checkParagraphsPerPage(int k) override { checkedParagraphsPerPage = k; }
    void bookmarksChanged() override { ++bookmarkChanges; }
    session::State& state() override { return m_state; }
    platform::OpenWindows& openWindows() override { return m_openWindows; }
    settings::Store& store() override { return m_store; }

    // The parts the operations work on, for the test to type in and look at.
    QPlainTextEdit* page() const { return m_page; }
    QPlainTextEdit* note() const { return m_note; }
    data::BookCursor& cursor() { return m_cursor; }

    // What the windows asked of the reader.
    QString findText;
    std::optional<std::pair<int, int>> findHit; // start and length of the last find hit shown
    int checkedParagraphsPerPage = 0;
    int bookmarkChanges = 0;
    int redraws = 0;
    int displaySettingsApplied = 0;
    int failedFinds = 0;  // finds that found nothing outside a page probe
    int emptyQueries = 0; // queries that found no row, given up for the whole book

protected:
    data::BookCursor& bookCursor() override { return m_cursor; }
    const data::BookCursor& bookCursor() const override { return m_cursor; }
    QPlainTextEdit* pageBox() const override { return m_page; }
    QPlainTextEdit* noteBox() const override { return m_note; }

private:
    void repositioned();

    session::State& m_state;
    settings::Store& m_store;
    data::BookCursor m_cursor; // before the window, so that it outlives the windows opened over it
    QWidget m_window;
    QPlainTextEdit* m_page;
    QPlainTextEdit* m_note;
    bool m_fillingNote = false;
    platform::OpenWindows m_openWindows; // after the window, so that it goes before the windows it holds
};

// The frame of a test case on a window of its own: fresh recording services, a
// home of its own and the fake reader over the rows it opens, shown and active.
// A case whose frame holds more calls init() and cleanup() from its own.
class FakeReaderTest : public QObject {
    Q_OBJECT

protected:
    // Writes the rows as the home's book, loads the settings file (with
    // sectionsPerPage sections to a page when given) and opens the reader on it.
    void open(const std::vector<data::Section>& rows, std::optional<int> sectionsPerPage = std::nullopt);

    RecordingServices m_services;
    std::unique_ptr<ReaderHome> m_home;
    std::unique_ptr<FakeReader> m_reader;

protected slots:
    void init();
    void cleanup();
};

} // namespace velmo::test
