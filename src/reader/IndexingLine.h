// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include <memory>

namespace velmo::data {
class Book;
class IndexBuilder;
} // namespace velmo::data

namespace velmo::reader {

// The line under the page while the book's find index is built in the
// background: "Preparing the book for quick finding: 45%", gone when it is done.
// It stands in the band under the page that the query line takes while a query is
// in force (the page gives that band up, so the line hides none of its text), and
// waits hidden while the query line is shown. Finds read the column meanwhile and
// ask the index once it is there. Closing the reader stops the build (the line,
// and with it the builder, goes with the page's frame).
class IndexingLine final : public QLabel {
    Q_OBJECT

public:
    // Starts the build, its line in frame (the main window places it), where the
    // book can be written and its index is missing or stale (not after a build that
    // failed on a full disk, while nothing has changed); nullptr where none is needed.
    static IndexingLine* startIfNeeded(QWidget* frame, std::shared_ptr<data::Book> book);
    ~IndexingLine() override;

    // How high the line stands under the page, in twips; 0 while it is hidden.
    double heightTwips() const;

private:
    IndexingLine(QWidget* frame, std::shared_ptr<data::Book> book);

    std::shared_ptr<data::Book> m_book;
    std::unique_ptr<data::IndexBuilder> m_builder;
};

} // namespace velmo::reader
