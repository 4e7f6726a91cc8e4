// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextBox.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVariant>

#include <algorithm>

namespace velmo::platform::textbox {

namespace {
// Keeps the program's own text in a dynamic property of the widget, beside the text the widget
// shows, and maps offsets between the two. setText writes both. text() compares them to choose its
// answer, and the selection functions measure on that answer, so their offsets count a CR LF as
// two characters where the widget counts one.
constexpr const char* kTextProperty = "velmoText";
} // namespace

QString widgetForm(const QString& text) {
    QString shown = text;
    // The pair goes first: otherwise the next step would make two line breaks of one CR LF.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void setText(QPlainTextEdit* box, const QString& text) {
    box->setProperty(kTextProperty, text);
    box->setPlainText(widgetForm(text));
}

QString text(const QPlainTextEdit* box) {
    const QString stored = box->property(kTextProperty).toString();
    const QString shown = box->toPlainText();
    // An edit is told by comparison alone, so typing a letter and deleting it brings the stored
    // text back, line ends included.
    if (shown == widgetForm(stored))
        return stored;
    QString typed = shown;
    typed.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return typed;
}

int toWidgetOffset(const QString& text, int offset) {
    offset = std::clamp(offset, 0, int(text.size()));
    int pairs = 0;
    // Counts the pairs that end before offset: in "a\r\nb" offset 3 gives 2, and offset 2, inside
    // the pair, also gives 2.
    for (int i = 0; i + 1 < offset; ++i) {
        if (text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n')) {
            ++pairs;
            ++i;
        }
    }
    return offset - pairs;
}

int fromWidgetOffset(const QString& text, int widgetOffset) {
    int w = 0;
    int i = 0;
    // In "a\r\nb" widget offset 2 gives 3. An offset past the end stops at the text's size.
    while (i < text.size() && w < widgetOffset) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            i += 2;
        else
            ++i;
        ++w;
    }
    return i;
}

int selStart(const QPlainTextEdit* box) {
    const QTextCursor c = box->textCursor();
    return fromWidgetOffset(text(box), c.selectionStart());
}

int selLength(const QPlainTextEdit* box) {
    const QTextCursor c = box->textCursor();
    const QString t = text(box);
    return fromWidgetOffset(t, c.selectionEnd()) - fromWidgetOffset(t, c.selectionStart());
}

QString selText(const QPlainTextEdit* box) {
    return text(box).mid(selStart(box), selLength(box));
}

void select(QPlainTextEdit* box, int start, int length) {
    const QString t = text(box);
    start = std::clamp(start, 0, int(t.size()));
    const int end = std::clamp(start + std::max(length, 0), start, int(t.size()));
    QTextCursor c = box->textCursor();
    c.setPosition(toWidgetOffset(t, start));
    // KeepAnchor leaves the anchor at start, so the caret ends up at the end.
    c.setPosition(toWidgetOffset(t, end), QTextCursor::KeepAnchor);
    box->setTextCursor(c);
}

QString singleLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace velmo::platform::textbox
