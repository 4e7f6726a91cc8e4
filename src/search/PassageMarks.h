// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Marks.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QPlainTextEdit;

namespace velmo::session {
class ReaderWindow;
}

// The reader's marks in colour on the page: Edit › "&Mark" and "Remove Mark", and
// the marks drawn under the find's and the query's marks.
namespace velmo::search {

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
