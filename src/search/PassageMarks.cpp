// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/PassageMarks.h"

#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"
#include "settings/MarkTints.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace velmo::search {

namespace {

// Tells the reader's marks from the find's and the query's among the page's extra selections.
constexpr int kPassageMarkProperty = QTextFormat::UserProperty + 2;

} // namespace

PassageMarks::PassageMarks(session::ReaderWindow& main, QPlainTextEdit* page, QObject* parent)
    : QObject(parent), m_main(main), m_page(page) {}

// The sections are kept because mark and removeMark draw again later without being handed them.
// Their starts must fit the text now in the page.
void PassageMarks::pageShown(std::vector<PageSection> sections) {
    m_sections = std::move(sections);
    draw();
}

// Draws from what the book holds, not from what was drawn before, so mark and removeMark change
// the book first and then call this.
void PassageMarks::draw() {
    QPlainTextEdit* page = m_page;
    QList<QTextEdit::ExtraSelection> marks = page->extraSelections();
    // The page has one list of extra selections for all kinds of marks. Only those with this
    // property are taken out; the others are put back at the end.
    marks.removeIf([](const QTextEdit::ExtraSelection& m) { return m.format.boolProperty(kPassageMarkProperty); });
    // Filled again below with the places drawn; removeMark finds its marks by these.
    m_shown.clear();
    const auto book = m_main.book();
    QList<qint64> ids;
    for (const PageSection& s : m_sections) {
        if (s.id)
            ids << *s.id;
    }
    // Without a book there are simply no marks, so the drawing goes on and the old ones are
    // cleared.
    const auto stored = book ? data::passageMarksOf(*book, ids)
                             : Result<std::vector<data::PassageMark>>(std::vector<data::PassageMark>{});
    if (!stored) {
        platform::message(page, platform::Icon::Exclamation, stored.error());
        return;
    }
    const QString text = platform::textbox::text(page);
    const auto tints = settings::readerMarkTints(m_main.store().SettingsRecord());
    QList<QTextEdit::ExtraSelection> drawn;
    for (const data::PassageMark& mark : *stored) {
        // A section shown twice on the page gets its marks in both places, so one key can stand
        // more than once in m_shown.
        for (const PageSection& s : m_sections) {
            if (s.id != mark.id)
                continue;
            const auto [from, to] = data::markSpan(mark, s.body);
            // The span counts from the section's body and is moved to the page text, then cut at
            // its end: 10 to 25 in a section starting at 200 is 210 to 225, or 210 to 220 in a
            // page of 220 characters.
            const int start = std::min(s.start + from, int(text.size()));
            const int end = std::min(s.start + to, int(text.size()));
            if (end <= start)
                continue;
            m_shown.push_back({mark.key, start, end});
            QTextCursor cursor(page->document());
            // Offsets in the page text are turned into the widget's own before the cursor uses
            // them; KeepAnchor makes the second move a selection.
            cursor.setPosition(platform::textbox::toWidgetOffset(text, start));
            cursor.setPosition(platform::textbox::toWidgetOffset(text, end), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            // The colour's value is the index, so the tints must stand in the order of
            // data::MarkColour.
            const settings::MarkTint& tint = tints[std::size_t(mark.colour)];
            format.setBackground(tint.back);
            format.setForeground(tint.text);
            format.setProperty(kPassageMarkProperty, true);
            drawn.append({cursor, format});
        }
    }
    // Drawn first, so that the query's and the find's marks show over them.
    page->setExtraSelections(drawn + marks);
}

void PassageMarks::mark(data::MarkColour colour) {
    QPlainTextEdit* page = m_page;
    const auto book = m_main.book();
    if (!book)
        return;
    if (book->isReadOnly()) {
        // The refusal comes from the book, which says why.
        const auto refused = data::addPassageMark(*book, {});
        platform::message(page, platform::Icon::Exclamation, refused.error());
        return;
    }
    const int selStart = platform::textbox::selStart(page);
    const int selEnd = selStart + platform::textbox::selLength(page);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<data::PassageMark> made;
    for (const PageSection& s : m_sections) {
        if (!s.id)
            continue;
        const int bodyEnd = s.start + int(s.body.size());
        data::PassageMark m;
        m.id = *s.id;
        m.colour = colour;
        m.made = now;
        m.hash = data::bodyHash(s.body);
        if (selEnd > selStart) {
            // A selection from 180 to 250 over a section starting at 200 gives start 0 and length
            // 50. A section wholly outside the selection comes out with a length of zero or less
            // and is dropped below.
            m.start = std::max(selStart, s.start) - s.start;
            m.length = std::min(selEnd, bodyEnd) - s.start - m.start;
        } else if (selStart >= s.start && selStart <= bodyEnd + 2) {
            // The caret anywhere in the section, or on the line ends after it: all of it.
            m.length = int(s.body.size());
        }
        if (m.length > 0)
            made.push_back(m);
    }
    if (made.empty()) {
        platform::message(page, platform::Icon::Information,
                          QStringLiteral("Select text in the page, or put the caret in a section, to mark it."));
        return;
    }
    // One mark is stored per section. The first refusal ends the loop, but marks already added
    // stay in the book, and draw shows them.
    for (const data::PassageMark& m : made) {
        if (const auto added = data::addPassageMark(*book, m); !added) {
            platform::message(page, platform::Icon::Exclamation, added.error());
            break;
        }
    }
    draw();
}

void PassageMarks::removeMark() {
    QPlainTextEdit* page = m_page;
    const auto book = m_main.book();
    if (!book)
        return;
    const int selStart = platform::textbox::selStart(page);
    const int selEnd = selStart + platform::textbox::selLength(page);
    std::vector<qint64> keys;
    for (const Shown& shown : m_shown) {
        // A selection must overlap the mark, while a caret may also touch either end. For a mark
        // from 210 to 225, a selection from 225 to 230 misses it, but a caret at 225 is on it.
        const bool under = selEnd > selStart ? shown.start < selEnd && selStart < shown.end
                                             : shown.start <= selStart && selStart <= shown.end;
        // A mark drawn in two places is still handed over once.
        if (under && std::find(keys.begin(), keys.end(), shown.key) == keys.end())
            keys.push_back(shown.key);
    }
    if (keys.empty()) {
        platform::message(page, platform::Icon::Information,
                          QStringLiteral("There is no mark under the caret or the selection to remove."));
        return;
    }
    if (const Status removed = data::removePassageMarks(*book, keys); !removed)
        platform::message(page, platform::Icon::Exclamation, removed.error());
    // Drawn after a failure too, so that the page shows what the book still holds.
    draw();
}

} // namespace velmo::search
