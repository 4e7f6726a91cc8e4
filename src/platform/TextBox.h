// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPlainTextEdit;

// A text box's text as the program built it, CR LF and all.
//
// Qt's text widgets store a CR LF as one line break, so every character offset
// after a line end would shift by one. The program keeps its own text (the page
// text, a note) and measures selections and finds in it; these functions map
// between that text and the widget at the boundary.
namespace velmo::platform::textbox {

// Shows text and remembers it as the box's text.
void setText(QPlainTextEdit* box, const QString& text);
// The box's text: the text last set while the reader has not changed it, otherwise
// what the reader sees with each line break written as CR LF.
QString text(const QPlainTextEdit* box);

// Selection start and length, in characters of text().
int selStart(const QPlainTextEdit* box);
int selLength(const QPlainTextEdit* box);
QString selText(const QPlainTextEdit* box);
// Selects length characters of text() from start (both clamped to the text).
void select(QPlainTextEdit* box, int start, int length);

// The text as the widget keeps it: a CR LF as a single line break, and a lone CR (a page
// cut between the two characters of a line end) as one too.
QString widgetForm(const QString& text);

// Offsets between a program text and the widget's own text of it.
int toWidgetOffset(const QString& text, int offset);
int fromWidgetOffset(const QString& text, int widgetOffset);

// A list box shows each entry on one line: a line end inside a section's text
// (CR LF, or a lone CR or LF) is shown as one blank.
QString singleLine(const QString& text);

} // namespace velmo::platform::textbox
