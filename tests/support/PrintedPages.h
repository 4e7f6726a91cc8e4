// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// Reading printed jobs back from their PDF files through poppler's tools, as text and where it stands.
namespace velmo::test::printed {

// What a poppler tool wrote to its standard output; empty when it could not run.
inline QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each sheet, in order, as pdftotext reads it.
inline QStringList sheetTexts(const QString& pdf) {
    QStringList sheets = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\f');
    if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty())
        sheets.removeLast();
    return sheets;
}

// The text of each sheet without the number "n of m" a sheet of several has at its foot.
inline QStringList sheetTextsWithoutNumbers(const QString& pdf) {
    static const QRegularExpression number(QStringLiteral("\\s*\\d+ of \\d+\\s*$"));
    QStringList sheets = sheetTexts(pdf);
    for (QString& sheet : sheets)
        sheet.remove(number);
    return sheets;
}

// Text with all its white space taken out: what was printed, whatever the line breaks.
inline QString ink(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        if (!c.isSpace())
            kept += c;
    }
    return kept;
}

struct PrintedLine {
    int sheet = 0; // from 0
    QRectF box;    // in points from the sheet's top left corner
    QString text;  // its words, one blank between them
};

// Every printed line with its place on the sheet, as pdftotext lays them out.
inline QList<PrintedLine> printedLines(const QString& pdf) {
    QList<PrintedLine> lines;
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")}));
    int sheet = -1;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const auto number = [&xml](const char* name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
        if (xml.name() == u"page") {
            ++sheet;
        } else if (xml.name() == u"line") {
            lines.append({sheet,
                          QRectF(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax"))),
                          QString()});
        } else if (xml.name() == u"word" && !lines.isEmpty()) {
            QString& text = lines.last().text;
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + xml.readElementText();
        }
    }
    return lines;
}

// A line of pdfinfo's report ("Pages", "Page size"), without its name.
inline QString pdfInfo(const QString& pdf, const QString& name) {
    for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split(u'\n')) {
        if (line.startsWith(name + u':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

inline int pdfPages(const QString& pdf) {
    return pdfInfo(pdf, QStringLiteral("Pages")).toInt();
}

} // namespace velmo::test::printed
