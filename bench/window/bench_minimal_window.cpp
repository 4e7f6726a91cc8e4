// SPDX-License-Identifier: GPL-3.0-or-later
// bench_minimal_window BOOK: the yardstick for the reader's start. A window that
// reads the first four sections of BOOK through SQLite, shows them in a text box
// and ends once that has been painted (see FirstPaint.h).

#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <cstdlib>

#include <sqlite3.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: bench_minimal_window BOOK\n", stderr);
        return 2;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    QString text;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT body FROM tblMain ORDER BY rowid LIMIT 4", -1, &rows, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench_minimal_window: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    while (sqlite3_step(rows) == SQLITE_ROW)
        text +=
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))) + QStringLiteral("\r\n\r\n");
    sqlite3_finalize(rows);
    sqlite3_close(db);

    QMainWindow window;
    auto* page = new QPlainTextEdit(&window);
    page->setObjectName(QStringLiteral("txtMain"));
    page->setReadOnly(true);
    page->setPlainText(text);
    window.setCentralWidget(page);
    window.setWindowTitle(QStringLiteral("The Velmoran"));
    window.resize(800, 600);
    velmo::bench::FirstPaint painted([] { std::_Exit(0); });
    window.show();
    return app.exec();
}
