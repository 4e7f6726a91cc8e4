// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/FeastLayout.h"

namespace velmo::feast {

namespace {
// Builds the wizard's texts as plain strings, without touching a window or a file. Sections supply
// optional fields, and a missing one becomes empty text, so each line or block keeps its fixed
// wording. Lines inside the blocks, the saved file and the messages end in CR LF.
QString trimmedText(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}
QString number(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QString();
}
} // namespace

QString selectionLine(const data::Section& section) {
    // Trimmed before the cut, so leading blanks use up none of the 70 places. These count UTF-16
    // code units: a pair on units 70 and 71 is split by left(70), and the line then keeps 69.
    QString opening = trimmedText(section.body).left(70);
    // Never end the line on half of a character that needs two code units.
    if (!opening.isEmpty() && opening.back().isHighSurrogate())
        opening.chop(1);
    return QStringLiteral("Page: ") + number(section.page) + QStringLiteral("    ") + opening + QStringLiteral("...");
}

QString feastBlock(const QString& communityName, const QString& feastLabel, const data::Section& section) {
    // Only the roman is trimmed; the body goes in as stored, its own line breaks and indents
    // included.
    return communityName + QStringLiteral("  -  The Feast of ") + feastLabel + kCrLf + kCrLf +
           trimmedText(section.roman) + QStringLiteral("  ") + section.body.value_or(QString()) + kCrLf + kCrLf +
           QStringLiteral("The Velmoran p.") + number(section.page);
}

QString feastFileText(const QStringList& feastText) {
    QString text;
    // A list holding nothing beyond element 0 gives an empty text. The marker follows the last
    // writing too.
    for (qsizetype i = 1; i < feastText.size(); ++i)
        text += feastText[i] + kCrLf + kCrLf + kPageBreakMarker + kCrLf + kCrLf;
    return text;
}

QString shortResultQuestion(int found, int requested) {
    return QStringLiteral("Only") + QLatin1Char(' ') + QString::number(found) +
           QStringLiteral(" Writtings were found, while you requested ") + QLatin1Char(' ') +
           QString::number(requested) + kCrLf + kCrLf + QStringLiteral("Continue on?");
}

QString savedMessage(const QString& fullPath) {
    return QStringLiteral("Done. Now exit this program and go to your copy of Microsoft Word, or Lotus Word Pro, or "
                          "WordPerfect etc. and load the file: ") +
           kCrLf + kCrLf + fullPath + QStringLiteral(" to edit it.");
}

} // namespace velmo::feast
