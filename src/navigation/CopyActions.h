#pragma once

#include <QString>

class QWidget;

namespace velmo::session {
class ReaderWindow;
}

// Copy from the page and the temporary window.
namespace velmo::navigation {

// Edit, "&Copy".
void copySelection(session::ReaderWindow& main);
// View, "&This text in new window...".
void showTempWindow(session::ReaderWindow& main);

// Puts selected on the clipboard as plain text in place of whatever it held, when
// it is longer than one character (a line end counts as its two characters);
// otherwise tells the reader refusal and leaves the clipboard alone.
void copyToClipboard(QWidget* parent, const QString& selected, const QString& refusal);

} // namespace velmo::navigation
