// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/QueryHighlight.h"

#include "data/finding/JetLike.h"
#include "platform/TextBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace velmo::search {

// Spans are [start, end) in the page text, grouped by pattern rather than sorted over the whole,
// and those of different patterns may overlap. A query with no pattern on the body gives none.
std::vector<std::pair<qsizetype, qsizetype>> queryMarks(const QString& pageText, const data::Criterion& query) {
    std::vector<std::pair<qsizetype, qsizetype>> marks;
    for (const QString& pattern : query.likePatterns(data::Field::Body)) {
        const auto spans = data::LikePattern(pattern).occurrences(pageText);
        marks.insert(marks.end(), spans.begin(), spans.end());
    }
    return marks;
}

namespace {
// Tells the find hit's mark from the query's among the page's extra selections.
constexpr int kFindHitProperty = QTextFormat::UserProperty + 1;

bool isFindHit(const QTextEdit::ExtraSelection& mark) {
    // A format without the property reads as false, so the query's and the reader's own marks
    // don't count as find hits.
    return mark.format.boolProperty(kFindHitProperty);
}

// The Active colours are asked for by name, so the marks look the same when the page has lost the
// focus.
QTextCharFormat markFormat(const QPlainTextEdit* page) {
    QTextCharFormat format;
    format.setBackground(page->palette().color(QPalette::Active, QPalette::Highlight));
    format.setForeground(page->palette().color(QPalette::Active, QPalette::HighlightedText));
    return format;
}
} // namespace

// Replaces the page's whole list, the find hit and the passage marks included, so those must be
// drawn after this. Without a query the list is emptied.
void markQueryTexts(QPlainTextEdit* page, const std::optional<data::Criterion>& query) {
    QList<QTextEdit::ExtraSelection> marks;
    if (query) {
        const QString text = platform::textbox::text(page);
        const QTextCharFormat format = markFormat(page);
        for (const auto& [start, end] : queryMarks(text, *query)) {
            QTextCursor cursor(page->document());
            cursor.setPosition(platform::textbox::toWidgetOffset(text, int(start)));
            cursor.setPosition(platform::textbox::toWidgetOffset(text, int(end)), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
    }
    page->setExtraSelections(marks);
}

void showFindHit(QPlainTextEdit* page, int start, int length) {
    // The selection comes first, because the mark below is made from the page's cursor.
    platform::textbox::select(page, start, length);
    QList<QTextEdit::ExtraSelection> marks = page->extraSelections();
    // The former hit goes before the new one is added, so that one find hit at most is marked.
    marks.removeIf(isFindHit);
    QTextCharFormat format = markFormat(page);
    // The lines above and below set the hit apart from the query's marks, which have the same
    // colours.
    format.setFontUnderline(true);
    format.setFontOverline(true);
    format.setProperty(kFindHitProperty, true);
    marks.append({page->textCursor(), format});
    page->setExtraSelections(marks);
}

// A find hit is stale once its span is no longer exactly what the page has selected; other marks
// are left alone.
void dropStaleFindHit(QPlainTextEdit* page) {
    QList<QTextEdit::ExtraSelection> marks = page->extraSelections();
    const QTextCursor selection = page->textCursor();
    const auto stale = [&selection](const QTextEdit::ExtraSelection& mark) {
        return isFindHit(mark) && (mark.cursor.selectionStart() != selection.selectionStart() ||
                                   mark.cursor.selectionEnd() != selection.selectionEnd());
    };
    // The list is set again only if something was removed, which spares the page needless work
    // when nothing was stale.
    if (marks.removeIf(stale) > 0)
        page->setExtraSelections(marks);
}

} // namespace velmo::search
