// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/NoteSection.h"

#include "platform/TextBox.h"
#include "reader/PageText.h"
#include "settings/MarkTints.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace velmo::reader {

namespace {

// How far the panel's section's tint goes from the page's colour towards the text's, at most and at least.
constexpr double kMostTint = 0.14;
constexpr double kLeastTint = 0.04;
// The contrast the page's text should keep on the tint, where the page's own colours reach it.
constexpr double kReadable = 4.5;

// A share of 0 gives back and 1 gives text: from 255 towards 0, a share of 0.14 gives 219.
QColor blend(const QColor& back, const QColor& text, double share) {
    const auto channel = [share](int b, int t) { return int(std::lround(b + (t - b) * share)); };
    const QColor b = back.toRgb();
    const QColor t = text.toRgb();
    return QColor(channel(b.red(), t.red()), channel(b.green(), t.green()), channel(b.blue(), t.blue()));
}

// The modifiers must be Alt alone, so Alt+Shift+Down does not match.
bool isAltArrow(const QKeyEvent* key) {
    return key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
}

} // namespace

// The page is the parent, so this object goes when the page goes. The drop-down lists must already
// be in the page's window by now: one added later gets no event filter.
NoteSection::NoteSection(data::BookCursor& cursor, QPlainTextEdit* page, QPlainTextEdit* note, QAction* below,
                         QAction* above)
    : QObject(page), m_cursor(cursor), m_page(page), m_note(note), m_below(below), m_above(above) {
    setObjectName(QStringLiteral("noteSection"));
    // A text widget's mouse presses arrive at its viewport, not at the widget itself.
    page->viewport()->installEventFilter(this);
    // Alt+Down and Alt+Up open a drop-down list's choices where one has the keys.
    for (QComboBox* list : page->window()->findChildren<QComboBox*>())
        list->installEventFilter(this);
    connect(note, &QPlainTextEdit::textChanged, this, &NoteSection::noteEdited);
    note->setAccessibleDescription(QStringLiteral(
        "Your own note on the section tinted on the page; Alt+Down and Alt+Up give it the section below or above"));
}

// The sections belong to the cursor's present row only while the first of them has the cursor's
// bookmark. Until pageShown brings the new list after a move, this is false, and choices, clicks
// and note edits leave the old list alone.
bool NoteSection::onShownPage() const {
    return !m_sections.empty() && m_sections.front().row == m_cursor.bookmark() && m_chosen < int(m_sections.size());
}

NoteSection::Mark NoteSection::row() const {
    return onShownPage() ? m_sections[std::size_t(m_chosen)].row : m_cursor.bookmark();
}

void NoteSection::pageShown(std::vector<Shown> sections) {
    // The cursor walks the page to draw it, so the section kept is told by the page's first row alone.
    const Mark before = m_chosen < int(m_sections.size()) ? m_sections[std::size_t(m_chosen)].row : -1;
    // The choice is carried over by row, not by index: if rows 10, 11, 12 with 12 chosen come back
    // as 10 and 12, the index goes from 2 to 1. Another page, or a row that is gone, starts at the
    // first section.
    const bool samePage = !m_sections.empty() && !sections.empty() && m_sections.front().row == sections.front().row;
    m_sections = std::move(sections);
    // A section that begins past the cut of a page too long to show is not on the page.
    std::erase_if(m_sections, [](const Shown& s) { return s.start > 0 && s.start >= kPageLimit; });
    const auto kept =
        std::find_if(m_sections.begin(), m_sections.end(), [before](const Shown& s) { return s.row == before; });
    m_chosen = samePage && kept != m_sections.end() ? int(kept - m_sections.begin()) : 0;
    draw();
    name();
}

void NoteSection::choose(int index) {
    if (!onShownPage() || index < 0 || index >= int(m_sections.size()) || index == m_chosen)
        return;
    // The note being left is written now, as it is when the cursor leaves its row; a
    // failure is told and the edit kept for the next flush.
    m_cursor.flushNoteAndContinue();
    m_chosen = index;
    draw();
    name();
    // Sent last, so that a listener finds row(), the page's tint and the two actions already at
    // the new section.
    emit chosenChanged();
}

QColor NoteSection::tint(const QColor& text, const QColor& back) {
    // Colours whose own contrast is below kReadable cannot be held to it, so there the goal is the
    // contrast they have.
    const double wanted = std::min(kReadable, settings::contrastRatio(text, back));
    double share = kMostTint;
    while (share > kLeastTint && settings::contrastRatio(text, blend(back, text, share)) < wanted)
        share -= 0.01;
    // Steps of 0.01 in floating point can end a little under kLeastTint, which max puts right.
    return blend(back, text, std::max(share, kLeastTint));
}

void NoteSection::draw() {
    QTextDocument* document = m_page->document();
    const QString text = platform::textbox::text(m_page);
    // characterCount() includes the last block's closing separator, so one less is the last
    // position a cursor can take.
    const int widgetEnd = int(document->characterCount()) - 1;
    const auto widgetAt = [&text](int offset) { return platform::textbox::toWidgetOffset(text, offset); };

    // The blocks of the panel's section, by where they begin in the widget.
    int chosenFrom = -1;
    // Left at -1, the two bounds match no block, and the loop below then clears every background.
    int chosenTo = -1;
    if (m_chosen < int(m_sections.size())) {
        const Shown& s = m_sections[std::size_t(m_chosen)];
        const int from = widgetAt(s.start);
        // A section that begins at the widget's end has no text there to tint, unless it is an
        // empty one.
        if (from < widgetEnd || (from == widgetEnd && s.length == 0)) {
            chosenFrom = document->findBlock(from).position();
            // Looks up the section's last character, not the position after it, which may already
            // lie in the next block. With widget offsets from 10 to 15 it is the block holding 14;
            // max keeps an empty section on its first block.
            chosenTo = document->findBlock(std::max(from, widgetAt(s.start + s.length) - 1)).position();
        }
    }
    const QPalette palette = m_page->palette();
    // The Active group is named so that the colours stay the same when the window loses the focus.
    const QColor textColour = palette.color(QPalette::Active, QPalette::Text);
    const QColor shade = tint(textColour, palette.color(QPalette::Active, QPalette::Base));

    QTextCursor edit(document);
    // Groups all the format changes below, so that the document is laid out and drawn once for
    // them.
    edit.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const bool chosen = block.position() >= chosenFrom && block.position() <= chosenTo;
        if (chosen)
            format.setBackground(shade);
        else
            format.clearBackground();
        QTextCursor(block).setBlockFormat(format);
    }
    // The first word of each section that holds a note, or its first character when it begins with no word.
    edit.select(QTextCursor::Document);
    // Wipes the underlines of the last drawing before the new ones are set. Any other character
    // format in the page's document goes with them.
    edit.setCharFormat(QTextCharFormat());
    QTextCharFormat noted;
    noted.setUnderlineStyle(QTextCharFormat::DotLine);
    noted.setUnderlineColor(textColour);
    noted.setToolTip(QStringLiteral("This section has a note"));
    for (const Shown& s : m_sections) {
        if (!s.noted)
            continue;
        // A section may run past the end of the text shown, so the search for its word stops
        // there.
        const int end = std::min(s.start + s.length, int(text.size()));
        int wordStart = s.start;
        while (wordStart < end && text[wordStart].isSpace())
            ++wordStart;
        int wordEnd = wordStart;
        while (wordEnd < end && !text[wordEnd].isSpace())
            ++wordEnd;
        if (wordEnd == wordStart)
            continue;
        QTextCursor word(document);
        // A cursor does not accept a position outside the document, so both ends are held to the
        // last valid one.
        word.setPosition(std::min(widgetAt(wordStart), widgetEnd));
        word.setPosition(std::min(widgetAt(wordEnd), widgetEnd), QTextCursor::KeepAnchor);
        word.setCharFormat(noted);
    }
    edit.endEditBlock();
}

void NoteSection::name() {
    QString which;
    if (m_chosen < int(m_sections.size())) {
        const Shown& s = m_sections[std::size_t(m_chosen)];
        // The label and page go in through one arg call, which fills both places at once, so a
        // "%2" inside a label stays as it is.
        which = s.label.isEmpty()
                    ? QStringLiteral("Note on the page's section %1 (page %2)").arg(m_chosen + 1).arg(s.page)
                    : QStringLiteral("Note on section %1 (page %2)").arg(s.label, s.page);
    } else {
        which = QStringLiteral("Note");
    }
    m_note->setAccessibleName(which);
    // Of three sections, the first allows only below, the middle one both and the last only above.
    m_below->setEnabled(m_chosen + 1 < int(m_sections.size()));
    m_above->setEnabled(m_chosen > 0);
}

void NoteSection::noteEdited() {
    if (!onShownPage())
        return;
    Shown& s = m_sections[std::size_t(m_chosen)];
    // A note of nothing but blanks and line ends counts as no note.
    const bool noted = !platform::textbox::text(m_note).trimmed().isEmpty();
    // Most keystrokes do not change whether there is a note, and this spares the page a redrawing
    // for each of them.
    if (noted == s.noted)
        return;
    s.noted = noted;
    draw();
}

bool NoteSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && onShownPage()) {
            const QString text = platform::textbox::text(m_page);
            // The widget's position must be turned into an offset in text(), the measure the
            // sections' start and length use; otherwise each CR LF above the click would put it
            // off by one.
            const int at = platform::textbox::fromWidgetOffset(
                text, m_page->cursorForPosition(mouse->position().toPoint()).position());
            // A section reaches to the line ends after it.
            for (std::size_t i = 0; i < m_sections.size(); ++i) {
                const Shown& s = m_sections[i];
                if (at >= s.start && at <= s.start + s.length + 2) {
                    choose(int(i));
                    break;
                }
            }
        }
    } else if (event->type() == QEvent::ShortcutOverride && qobject_cast<QComboBox*>(watched) &&
               isAltArrow(static_cast<QKeyEvent*>(event))) {
        // Accepting a ShortcutOverride tells Qt that the list wants the key itself, so it arrives
        // as an ordinary key press instead of setting off a shortcut.
        event->accept();
        return true;
    }
    // The mouse press is passed on too, so a click that chooses a section still places the caret.
    return QObject::eventFilter(watched, event);
}

} // namespace velmo::reader
