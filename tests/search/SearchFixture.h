// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TextBox.h"
#include "search/FindBar.h"
#include "search/GoToBar.h"
#include "search/QueryBar.h"
#include "settings/Settings.h"
#include "support/FakeReader.h"
#include "support/ReaderHome.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"

#include <QApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>
#include <vector>

// The stand-in reader over a small book, with the find bar, the query bar and the
// go-to bar of the search tools placed in its window, as the reader places them.
namespace velmo::test {

// A dialog's own window counts as active whenever its owner is; this waits until
// the dialog itself is the active window.
inline bool becomesActive(QWidget* window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The reader and its bars over a home of its own that lasts as long as they do;
// used like a pointer to the reader. Empty when the book did not open.
class SearchReader final {
public:
    FakeReader* operator->() const { return reader.get(); }
    FakeReader& operator*() const { return *reader; }
    explicit operator bool() const { return reader != nullptr; }

    std::unique_ptr<ReaderHome> home;
    std::unique_ptr<FakeReader> reader; // after home, so that it goes first
    search::FindBar* findBar = nullptr;
    search::QueryBar* queryBar = nullptr;
    search::GoToBar* goToBar = nullptr;
};

// Opens the reader, shown and active, on a fresh book of these rows with
// sectionsPerPage sections to a page, in a home of its own.
inline SearchReader openSearchReader(const std::vector<data::Section>& rows, int sectionsPerPage = 4) {
    SearchReader opened;
    opened.home = std::make_unique<ReaderHome>();
    if (!opened.home->writeBook(rows))
        return {};
    opened.home->writeSettings(
        {QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=%1").arg(sectionsPerPage)});
    opened.home->store.LoadSettings();
    auto reader = std::make_unique<FakeReader>(opened.home->bookPath(), opened.home->state, opened.home->store);
    if (!reader->bookOpen())
        return {};
    QWidget* window = reader->widget();
    opened.findBar = new search::FindBar(*reader, window);
    opened.queryBar = new search::QueryBar(*reader, window);
    opened.goToBar = new search::GoToBar(*reader, window);
    for (QWidget* bar : std::initializer_list<QWidget*>{opened.findBar, opened.queryBar, opened.goToBar})
        window->layout()->addWidget(bar);
    // The parts' names, as the program's start puts them in the state.
    opened.home->state.PartName = {QString(), QStringLiteral("Part One"), QStringLiteral("Part Two")};
    opened.goToBar->load();
    reader->WriteTextToScreen();
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return {};
    opened.reader = std::move(reader);
    return opened;
}

// The ID of the section at the top of the page.
inline qint64 currentId(const session::ReaderWindow& main) {
    const data::Section* s = main.currentSection();
    return s && s->id ? *s->id : -1;
}

// The window of this kind that is still open (a closed one waits for its deletion).
template <class Window> Window* openWindow(session::ReaderWindow& main) {
    for (Window* w : main.widget()->findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        if (w->isLoaded())
            return w;
    }
    return nullptr;
}

inline QString pageText(const session::ReaderWindow& main) {
    return main.pageText();
}

// The IDs of the cursor's rows (the book or the query's), read without redrawing.
inline std::vector<qint64> cursorIds(session::ReaderWindow& main) {
    std::vector<qint64> ids;
    main.state().ScreenBusy = true;
    const auto key = main.currentKey();
    for (main.moveToFirstRow(); !main.pastLastRow(); main.moveToNextRow())
        ids.push_back(currentId(main));
    main.moveToKey(key);
    main.state().ScreenBusy = false;
    return ids;
}

inline std::vector<data::Section> numberedBook(int count, const QString& body = QStringLiteral("verse")) {
    std::vector<data::Section> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(section(i, 3 + (i - 1) / 4, QString(), body + QStringLiteral(" %1").arg(i)));
    return rows;
}

} // namespace velmo::test
