// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/BookCursor.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>
#include <vector>

// The real reader over a small book, for the search tools' tests.
namespace velmo::test {

// A dialog's own window counts as active whenever its owner is; this waits until
// the dialog itself is the active window.
inline bool becomesActive(QWidget* window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The ID of the section at the top of the page.
inline qint64 currentId(const reader::frmMain& main) {
    const data::Section* s = main.datMain->current();
    return s && s->id ? *s->id : -1;
}

// The window of this kind that is still open (a closed one waits for its deletion).
template <class Window> Window* openWindow(reader::frmMain& main) {
    for (Window* w : main.findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        if (w->isLoaded())
            return w;
    }
    return nullptr;
}

inline QString pageText(const reader::frmMain& main) {
    return platform::textbox::text(main.txtMain);
}

// The IDs of the cursor's rows (the book or the query's), read without redrawing.
inline std::vector<qint64> cursorIds(reader::frmMain& main) {
    std::vector<qint64> ids;
    data::BookCursor& cursor = *main.datMain;
    main.state().ScreenBusy = true;
    const auto mark = cursor.bookmark();
    for (cursor.moveFirst(); !cursor.eof(); cursor.moveNext())
        ids.push_back(cursor.current() && cursor.current()->id ? *cursor.current()->id : -1);
    cursor.setBookmark(mark);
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
