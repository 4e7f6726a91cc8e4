// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QTimer>

namespace velmo::data {
class BookCursor;
class Criterion;
} // namespace velmo::data

namespace velmo::reader {

// The line under the page while a query narrows the book: "Query: love AND faith,
// 172 sections; UnQuery ends it". Without a query it is hidden. It follows the book
// cursor, a moment after each change of its record source, so that a query's
// first page is drawn before its sections are counted, and shows once the cursor
// has counted them.
class QueryLine final : public QLabel {
    Q_OBJECT

public:
    QueryLine(data::BookCursor& cursor, QWidget* frame);

    // The line for a query of that many sections: its texts as the reader typed
    // them, joined by their connectors.
    static QString lineText(const data::Criterion& query, int sections);

    // How high the line stands under the page, in twips; 0 while it is hidden.
    double heightTwips() const;

signals:
    // The line came or went: the page gives it room or takes the room back.
    void shownChanged();

private:
    void follow();

    data::BookCursor& m_cursor;
    QTimer m_follow;
};

} // namespace velmo::reader
