// SPDX-License-Identifier: GPL-3.0-or-later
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
// Edit, "Copy with &Reference": the selection, or the whole section under the caret when nothing
// is selected, with its reference ("The Velmoran p.3, XII") before or after it as the options set,
// as plain text and as simple HTML.
void copyWithReference(session::ReaderWindow& main);
// The reference of a run of sections: the citation of its first page, "-" and the last page when
// it ends on another, then ", " and the first section's label, "-" the last one's when they differ
// (no label part when the first has none).
QString sectionReference(const QString& fromPage, const QString& toPage, const QString& fromLabel,
                         const QString& toLabel);
// View, "&This text in new window...".
void showTempWindow(session::ReaderWindow& main);

// Puts selected on the clipboard as plain text, in the platform's line ends, in place of whatever it held, when
// it is longer than one character (a line end counts as its two characters);
// otherwise tells the reader refusal and leaves the clipboard alone.
void copyToClipboard(QWidget* parent, const QString& selected, const QString& refusal);

} // namespace velmo::navigation
