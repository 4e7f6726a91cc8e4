#pragma once

#include <QString>

#include <optional>

class QWidget;

// The Save As dialogs of the page's export, its PDF file, the notes and the feast writings.
namespace velmo::output {

// The full path last chosen in a Save As dialog of this run, offered again by the next one.
inline QString LastSavePath;

// A Save As dialog for a text file under the title, starting at LastSavePath (at first in the home
// folder); the path chosen becomes LastSavePath. Empty when the reader cancelled.
std::optional<QString> saveTextFileAs(QWidget* parent, const QString& title);
// The same for a PDF file; the name last chosen is offered with the ending ".pdf".
std::optional<QString> savePdfFileAs(QWidget* parent, const QString& title);
// Whether the file chosen may be written: it does not exist yet, or the reader answered
// Yes to "File Exists. Overwrite it?".
bool overwriteAgreed(QWidget* parent, const QString& path);

} // namespace velmo::output
