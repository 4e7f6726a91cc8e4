// SPDX-License-Identifier: GPL-3.0-or-later
// bench_my_notes: Tools › My Notes on a book of 30,000 sections of which 10,000
// hold a note (each with its date) and 5,000 a mark (half of them beside a note,
// some of those in two colours), in one run: the window filled from the book,
// the filter narrowing the list at each key typed, and the filter cleared; beside
// them, as the yardstick, the read that Export Notes makes of the same notes.
// Prints one line per case, the median and the best of its runs in milliseconds,
// and each case's ratio to the yardstick.

#include "data/finding/BookCursor.h"
#include "data/store/Book.h"
#include "data/store/Marks.h"
#include "data/store/Notes.h"
#include "data/store/ReaderWork.h"
#include "output/frmMyNotes.h"
#include "session/ReaderWindow.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSections = 30000;
constexpr int kEvery = 3;       // one section in three holds a note
constexpr int kMarkEvery = 12;  // of twelve sections, one with a note and one without are marked
constexpr int kSecondEvery = 5; // one marked section in five has a second mark of another colour
constexpr int kRuns = 11;

struct Figure {
    double median;
    double best;
};

Figure measure(const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// All My Notes asks of the reader: its cursor and a parent.
class Reader final : public session::ReaderWindow {
public:
    explicit Reader(data::BookCursor& cursor) : m_cursor(cursor) {}
    QWidget* widget() override { return &m_widget; }
    QString caption() const override { return {}; }
    void showFindHit(int, int) override {}
    void setFindText(const QString&) override {}
    void WriteTextToScreen() override {}
    void ApplyDisplaySettings() override {}
    void checkParagraphsPerPage(int) override {}
    void bookmarksChanged() override {}
    session::State& state() override { return m_state; }
    platform::OpenWindows& openWindows() override { return m_openWindows; }
    settings::Store& store() override { return m_store; }

private:
    data::BookCursor& bookCursor() override { return m_cursor; }
    const data::BookCursor& bookCursor() const override { return m_cursor; }
    QPlainTextEdit* pageBox() const override { return nullptr; }
    QPlainTextEdit* noteBox() const override { return nullptr; }

    data::BookCursor& m_cursor;
    QWidget m_widget;
    session::State m_state;
    platform::OpenWindows m_openWindows;
    settings::Store m_store;
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmo.mdb"));
    std::vector<data::Section> rows;
    for (int i = 1; i <= kSections; ++i) {
        data::Section row;
        row.id = i;
        row.page = 1 + i / 4;
        row.roman = QStringLiteral("S%1").arg(i);
        row.body = QStringLiteral("The body of section %1, a line or two of the book's own text.").arg(i);
        rows.push_back(std::move(row));
    }
    if (!data::Book::create(path, rows)) {
        std::fprintf(stderr, "bench_my_notes: the book cannot be made\n");
        return 2;
    }
    data::BookCursor cursor;
    cursor.setDatabasePath(path);
    if (!cursor.open()) {
        std::fprintf(stderr, "bench_my_notes: the book cannot be opened\n");
        return 2;
    }
    // The notes written as the reader writes them, so that each has its date.
    std::vector<data::Book::NoteChange> notes;
    int n = 0;
    for (auto key = cursor.book()->first(); key; key = cursor.book()->after(*key)) {
        if (n++ % kEvery == 0)
            notes.push_back({*key, std::nullopt,
                             QStringLiteral("Note %1 on love and fire\r\nwith a second line of thoughts").arg(n)});
    }
    if (!cursor.book()->writeNotes(notes)) {
        std::fprintf(stderr, "bench_my_notes: the notes cannot be written\n");
        return 2;
    }
    // The marks made in one transaction, as a merge of a notes file makes them.
    int marks = 0;
    const Status marked = data::writeOwnTables(
        *cursor.book(),
        [&]() -> Status {
            const QDateTime made = QDateTime::currentDateTimeUtc();
            for (int id = 1; id <= kSections; ++id) {
                // Sections 1, 13, 25, ... hold a note and 2, 14, 26, ... none.
                if ((id - 1) % kMarkEvery != 0 && (id - 2) % kMarkEvery != 0)
                    continue;
                const QString body =
                    QStringLiteral("The body of section %1, a line or two of the book's own text.").arg(id);
                const auto colour = data::kMarkColours[std::size_t(id % 5)];
                const auto second = data::kMarkColours[std::size_t((id + 1) % 5)];
                for (const auto c : {colour, second}) {
                    if (c == second && id % kSecondEvery != 0)
                        break;
                    if (const auto key =
                            data::addPassageMark(*cursor.book(), {0, id, 4, 4, c, made, data::bodyHash(body)});
                        !key)
                        return Status::failure(key.error());
                    ++marks;
                }
            }
            return {};
        },
        [](const QString& reason) { return reason; });
    if (!marked) {
        std::fprintf(stderr, "bench_my_notes: the marks cannot be made: %s\n", qPrintable(marked.error()));
        return 2;
    }
    Reader reader(cursor);
    output::frmMyNotes window(reader);
    window.show();

    const Figure yardstick = measure([&] { (void)data::notedSections(*cursor.book()); });
    const Figure load = measure([&] { window.load(); });
    const QString typed = QStringLiteral("note 12");
    const Figure narrow = measure([&] {
        window.txtFilter->clear();
        for (const QChar c : typed)
            window.txtFilter->setText(window.txtFilter->text() + c);
    });
    const Figure clear = measure([&] {
        window.txtFilter->setText(QStringLiteral("note 12"));
        window.txtFilter->clear();
    });
    const int listed = window.lstNotes->model()->rowCount();

    std::printf("My Notes on %d sections, %zu notes, %d marks (%d listed after clearing):\n", kSections, notes.size(),
                marks, listed);
    const auto line = [&](const char* what, Figure f, double keys) {
        std::printf("  %-50s %9.3f ms  (best %.3f)  %5.2f x the yardstick\n", what, f.median, f.best,
                    f.median / yardstick.median);
        if (keys > 1)
            std::printf("  %-50s %9.3f ms\n", "  of it each key typed", f.median / keys);
    };
    line("yardstick: the notes read as Export Notes reads them", yardstick, 1);
    line("the window filled from the book", load, 1);
    line("\"note 12\" typed into the filter, key by key", narrow, double(typed.size() + 1));
    line("a filter typed and cleared", clear, 2);
    return 0;
}
