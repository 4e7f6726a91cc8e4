// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ExportFile.h"

namespace velmo::output {

namespace {
// Joins caption, page text and note into one string; line ends added here are CR LF, those inside
// the parts stay unchanged.
const QString kCrLf = QStringLiteral("\r\n");
}

QString exportFileText(const QString& caption, const QString& pageText, const QString& note) {
    QString text = caption + kCrLf + kCrLf + pageText + kCrLf;
    if (note.size() > 1)
        text += QStringLiteral("Your Note:") + kCrLf + note;
    return text + kCrLf;
}

} // namespace velmo::output
