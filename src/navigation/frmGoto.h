// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

class QComboBox;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::data {
class Book;
}

namespace velmo::navigation {

// The first and last printed page that the book's sections carry (3 and 257 in the standard book, which
// stand also where no book or no page number is to be had).
struct BookPages {
    qint64 first = 3;
    qint64 last = 257;
    friend bool operator==(const BookPages&, const BookPages&) = default;
};
BookPages bookPages(const data::Book* book);

// "Go to page...": moves the reader to the first section of a printed page, or of
// the next page within ten that some section carries. Modeless, but it keeps
// itself in front of the program's other windows while it is open.
class frmGoto final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmGoto)

public:
    explicit frmGoto(session::ReaderWindow& main);

    QComboBox* cmbPage = nullptr;
    std::array<QPushButton*, 2> cmdGoto{}; // 0 "&Go!", 1 "&Cancel"

    void cmdGoto_Click(int index);

protected:
    void reject() override;

private:
    void pageJump();

    session::ReaderWindow& m_main;
    BookPages m_pages;
};

} // namespace velmo::navigation
