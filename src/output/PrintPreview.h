// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace velmo::session {
class ReaderWindow;
}

// The print preview and PDF files of what the program prints: the same sheets,
// laid out by the same code on the printer set-up of the run.
namespace velmo::output {

// Shows the texts in the print preview exactly as PrintText prints them, and
// prints them from there when the reader asks.
void previewTexts(QWidget* parent, const QFont& face, const QStringList& texts);

// Writes the texts to a PDF file at path, on the page of the printer set-up, as
// PrintText prints them: made in memory, then written as every file is, so that a
// failure leaves the file at path as it was.
Status writePdf(const QString& path, const QFont& face, const QStringList& texts);

// File, "Print Pre&view…".
void previewPage(session::ReaderWindow& main);
// File, "Save as P&DF…".
void savePageAsPdf(session::ReaderWindow& main);

} // namespace velmo::output
