#include "search/QueryHighlight.h"

#include "data/JetLike.h"
#include "platform/TextBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace velmo::search {

std::vector<std::pair<qsizetype, qsizetype>> queryMarks(const QString& pageText, const data::Criterion& query) {
    std::vector<std::pair<qsizetype, qsizetype>> marks;
    for (const QString& pattern : query.likePatterns(data::Field::Body)) {
        const auto spans = data::LikePattern(pattern).occurrences(pageText);
        marks.insert(marks.end(), spans.begin(), spans.end());
    }
    return marks;
}

void markQueryTexts(QPlainTextEdit* page, const std::optional<data::Criterion>& query) {
    QList<QTextEdit::ExtraSelection> marks;
    if (query) {
        const QString text = platform::textbox::text(page);
        QTextCharFormat format;
        format.setBackground(page->palette().color(QPalette::Active, QPalette::Highlight));
        format.setForeground(page->palette().color(QPalette::Active, QPalette::HighlightedText));
        for (const auto& [start, end] : queryMarks(text, *query)) {
            QTextCursor cursor(page->document());
            cursor.setPosition(platform::textbox::toWidgetOffset(text, int(start)));
            cursor.setPosition(platform::textbox::toWidgetOffset(text, int(end)), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
    }
    page->setExtraSelections(marks);
}

} // namespace velmo::search
