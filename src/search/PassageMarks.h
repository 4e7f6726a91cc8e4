// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Marks.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QMenu;
class QPlainTextEdit;

namespace velmo::session {
class ReaderWindow;
}

// The reader's marks in colour on the page: Edit › "&Mark" and "Remove Mark", and
// the marks drawn under the find's and the query's marks.
namespace velmo::search {

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& a, const QColor& b);

// How a mark of each colour is drawn on a page of the reader's colours: pale tints
// on a light page, deep ones on a dark page, the text in the reader's own colour
// where it reads well on the tint (a contrast of 4.5 or more), else in black or
// white, whichever reads better.
struct MarkTint {
    QColor back;
    QColor text;
};
std::array<MarkTint, 5> markTints(const QColor& fore, const QColor& back);

// One section of the page as it is shown: its ID and where its body begins in the page text.
struct PageSection {
    std::optional<qint64> id;
    int start = 0;
    QString body;
};

class PassageMarks final : public QObject {
    Q_OBJECT

public:
    // page is the reader's page text, on which the marks are drawn.
    PassageMarks(session::ReaderWindow& main, QPlainTextEdit* page, QObject* parent);

    // Adds "&Mark" (a submenu of the five colours) and "Remove Mark" to the Edit menu.
    void addMenuItems(QMenu* edit);
    // The page has been drawn anew from these sections: their marks are drawn on it.
    void pageShown(std::vector<PageSection> sections);

    // Marks the selection in the page (each section it touches), or the caret's section.
    void mark(data::MarkColour colour);
    // Takes off the marks under the selection or the caret.
    void removeMark();

private:
    struct Shown {
        qint64 key = 0;
        int start = 0; // in the page text
        int end = 0;
    };
    void draw();

    session::ReaderWindow& m_main;
    QPlainTextEdit* m_page;
    std::vector<PageSection> m_sections;
    std::vector<Shown> m_shown;
};

} // namespace velmo::search
