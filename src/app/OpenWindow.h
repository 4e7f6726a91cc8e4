// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace velmo::app {

// The window open on a book answers a later start of the program on the same book
// by coming forward (restored from the task bar, raised and activated), so that the
// later start can end without a word. They talk over a local socket named after
// the book's path (hashed, in the user's runtime folder).

// The socket's name for the book at bookPath.
QString openWindowServerName(const QString& bookPath);
// Asks the window open on the book to come forward; true when it said it did
// within timeoutMs.
bool bringOpenWindowForward(const QString& bookPath, int timeoutMs = 1000);
// Makes window answer such requests for the book at bookPath while it lives.
void answerLaterStarts(const QString& bookPath, QWidget* window);

} // namespace velmo::app
