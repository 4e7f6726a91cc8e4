// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/BookCursor.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QPlainTextEdit;

namespace velmo::reader {

// Which section of the page the note panel shows and edits. A page drawn afresh
// gives the panel its first section; a click in another section of the page, or
// View › "Note of the Section Below" / "Note of the Section Above" (Alt+Down,
// Alt+Up), gives it that one, and the page stays where it is. The panel's section
// is tinted on the page and every section that holds a note has its first word
// underlined with dots. Both are formats of the page's document, so that the
// marks of a find, a query and the reader's colours, which are drawn over the
// document, show above them.
class NoteSection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteSection)

public:
    using Mark = data::BookCursor::Mark;

    // One section of the page as drawn: its row, where its body stands in the page
    // text and how long it is, its label and page, and whether it holds a note.
    struct Shown {
        Mark row = -1;
        int start = 0;
        int length = 0;
        QString label;
        QString page;
        bool noted = false;
    };

    // below and above are the View menu's two items, enabled while there is a section that way; the window's
    // drop-down lists keep Alt+Down and Alt+Up for their choices.
    NoteSection(data::BookCursor& cursor, QPlainTextEdit* page, QPlainTextEdit* note, QAction* below, QAction* above);

    // The page has been drawn from these sections, the cursor on the first. The
    // panel keeps its section when the page begins where it began and still holds
    // it (a redraw in another size); otherwise it takes the first.
    void pageShown(std::vector<Shown> sections);
    // The row whose note the panel is to show: the section chosen while its page
    // is the one at the cursor, the cursor's row otherwise.
    Mark row() const;
    // The place on the page of the panel's section, from 0.
    int chosen() const { return m_chosen; }
    // Gives the panel section index of the page; the note being left is written first.
    void choose(int index);

    // The tint of the panel's section on a page of these colours: the page's own
    // colour a little towards the text's, no further than keeps the text as
    // readable as the reader's colours are, up to a contrast of 4.5.
    static QColor tint(const QColor& text, const QColor& back);

signals:
    // The panel is to show the note of row() now.
    void chosenChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onShownPage() const;
    void draw();
    void name();
    void noteEdited();

    data::BookCursor& m_cursor;
    QPlainTextEdit* m_page;
    QPlainTextEdit* m_note;
    QAction* m_below;
    QAction* m_above;
    std::vector<Shown> m_sections;
    int m_chosen = 0;
};

} // namespace velmo::reader
