// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include <memory>

namespace velmo::data {
class Book;
class IndexBuilder;
} // namespace velmo::data

namespace velmo::reader {

// The line at the foot of the page while the book's find index is built in the
// background: "Preparing the book for quick finding: 45%", gone when it is done.
// Finds read the column meanwhile and ask the index once it is there. Closing
// the reader stops the build (the line, and with it the builder, goes with the
// page).
class IndexingLine final : public QLabel {
    Q_OBJECT

public:
    // Starts the build under page where the book can be written and its index is
    // missing or stale (not after a build that failed on a full disk, while
    // nothing has changed); nullptr where none is needed.
    static IndexingLine* startIfNeeded(QWidget* page, std::shared_ptr<data::Book> book);
    ~IndexingLine() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IndexingLine(QWidget* page, std::shared_ptr<data::Book> book);
    void place();

    std::shared_ptr<data::Book> m_book;
    std::unique_ptr<data::IndexBuilder> m_builder;
};

} // namespace velmo::reader
