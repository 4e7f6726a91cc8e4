// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Settings.h"

#include <QString>

#include <optional>

class QWidget;

// The Save As dialogs of the page's export, its PDF file, the notes and the feast writings.
namespace velmo::output {

// A Save As dialog for a text file under the title, in the folder of the store's LastSavePath (at first the home
// folder), offering its name with the ending ".txt"; a name chosen without an ending gets ".txt". The
// path chosen becomes LastSavePath. Empty when the reader cancelled.
std::optional<QString> saveTextFileAs(settings::Store& store, QWidget* parent, const QString& title);
// The same for a PDF file, with the ending ".pdf".
std::optional<QString> savePdfFileAs(settings::Store& store, QWidget* parent, const QString& title);
// Whether the file chosen may be written: it does not exist yet, or the reader answered
// Yes to "File Exists. Overwrite it?".
bool overwriteAgreed(QWidget* parent, const QString& path);

} // namespace velmo::output
