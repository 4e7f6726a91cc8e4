// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Book.h"
#include "data/store/Marks.h"
#include "data/store/Section.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The list of My Notes: every section that holds a note or a mark, with the
// colours of its marks and when it last changed.
namespace velmo::output {

struct MyNote {
    data::Book::Key key = 0;
    data::Section section; // without its body
    QString label;         // the section's label without surrounding blanks
    QString firstLine;     // the note's first line that holds anything; empty for a section marked only
    // The colours of the section's marks, each once, in the order first used.
    std::vector<data::MarkColour> colours;
    QDateTime changed; // when its note or a mark last changed; invalid when neither has a date
    bool hasNote() const;
};

// In book order.
Result<std::vector<MyNote>> myNotes(const data::Book& book);
// Whether the section is listed under the filter: every word of it is found,
// without regard to case, in the note, the label or a colour of its marks, or is
// the page.
bool matchesFilter(const MyNote& note, const QStringList& words);
QStringList filterWords(const QString& filter);

} // namespace velmo::output
