// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/Print.h"

#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Title.h"
#include "settings/Settings.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmo::output {

namespace {

// The lines of one sheet, placed on its printable area.
using Sheet = std::vector<QTextLine>;

struct Sheets {
    QFont font; // the print face, at the device's resolution
    QSizeF area;
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    std::vector<Sheet> sheets;
    double footer = 0; // the foot kept free for the sheet's number, when there is more than one sheet
};

// Lays every text out in areas of the given height, line by line as a text box does: each text begins a
// sheet, and a line that would cross the area's foot begins the next.
void layOut(const QStringList& texts, QPaintDevice& device, double height, Sheets& out) {
    // A word longer than the line is broken rather than cut off at the edge.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.paragraphs.clear();
    out.sheets.clear();
    for (const QString& text : texts) {
        out.sheets.emplace_back();
        double y = 0;
        for (const QString& paragraph : platform::textbox::widgetForm(text).split(u'\n')) {
            auto& layout = out.paragraphs.emplace_back(std::make_unique<QTextLayout>(paragraph, out.font, &device));
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(out.area.width());
                if (y > 0 && y + line.height() > height) {
                    out.sheets.emplace_back();
                    y = 0;
                }
                line.setPosition(QPointF(0, y));
                y += line.height();
                out.sheets.back().push_back(line);
            }
            layout->endLayout();
        }
    }
}

Sheets layOutSheets(const QFont& face, const QStringList& texts, QPaintDevice& device) {
    Sheets out;
    out.font = QFont(face, &device);
    out.area = QSizeF(device.width(), device.height());
    layOut(texts, device, out.area.height(), out);
    if (out.sheets.size() > 1) {
        // One empty line and the number: the text is laid out again above them.
        out.footer = 2 * QFontMetricsF(out.font, &device).height();
        layOut(texts, device, std::max(1.0, out.area.height() - out.footer), out);
    }
    return out;
}

// Paints the sheets by their indexes, in that order, each on a page of its own, on a painter begun on device.
bool paintSheets(QPainter& painter, QPagedPaintDevice& device, const Sheets& laid, const std::vector<int>& order) {
    const int count = int(laid.sheets.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        painter.setPen(Qt::black);
        for (const QTextLine& line : laid.sheets[order[i]])
            line.draw(&painter, QPointF(0, 0));
        if (count > 1) {
            painter.setFont(laid.font);
            painter.drawText(QRectF(0, laid.area.height() - laid.footer, laid.area.width(), laid.footer),
                             Qt::AlignHCenter | Qt::AlignBottom,
                             QStringLiteral("%1 of %2").arg(order[i] + 1).arg(count));
        }
    }
    return painter.end();
}

} // namespace

QFont printFont(const settings::SettingsRecordType& s) {
    if (s.PrintInDisplayFont && !s.FontName.isEmpty() && s.FontSize > 0) {
        QFont font(s.FontName);
        font.setPointSize(s.FontSize);
        font.setBold(s.FontBold != 0);
        font.setItalic(s.FontItalic != 0);
        return font;
    }
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

bool printOnSheets(QPrinter& printer, const QFont& face, const QStringList& texts) {
    const Sheets laid = layOutSheets(face, texts, printer);
    // The sheets of the range the reader chose in the Print dialog, numbered from 1; a range that goes
    // past the last sheet prints the sheets it holds.
    std::vector<int> chosen;
    const bool ranged = printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty();
    for (int sheet = 0; sheet < int(laid.sheets.size()); ++sheet) {
        if (!ranged || printer.pageRanges().contains(sheet + 1))
            chosen.push_back(sheet);
    }
    // A printer that makes no copies itself (a PDF file among them) is given each copy here.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    std::vector<int> order;
    for (int set = 0; set < (collate ? copies : 1); ++set) {
        for (const int sheet : chosen)
            order.insert(order.end(), collate ? 1 : copies, sheet);
    }
    // A range that holds none of the sheets is no job: a begun one would come out as a blank sheet.
    if (order.empty())
        return true;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    return paintSheets(painter, printer, laid, order);
}

Result<QByteArray> pdfSheets(const QPageLayout& page, const QFont& face, const QStringList& texts) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(1200);
    pdf.setPageLayout(page);
    pdf.setTitle(platform::kTitle);
    pdf.setCreator(platform::kTitle);
    const Sheets laid = layOutSheets(face, texts, pdf);
    std::vector<int> order(laid.sheets.size());
    for (int sheet = 0; sheet < int(order.size()); ++sheet)
        order[sheet] = sheet;
    QPainter painter;
    if (!painter.begin(&pdf) || !paintSheets(painter, pdf, laid, order))
        return Result<QByteArray>::failure(QStringLiteral("the PDF file could not be made"));
    return bytes;
}

bool PrintText(const QFont& face, const QStringList& texts) {
    if (texts.isEmpty())
        return true;
    return platform::services().printer->print([&](QPrinter& printer) { return printOnSheets(printer, face, texts); });
}

QString printedPageText(const QString& pageText, const QString& page) {
    // The page text ends in the empty line after its last section; the citation follows one empty line.
    qsizetype end = pageText.size();
    while (end > 0 && (pageText[end - 1] == QLatin1Char('\r') || pageText[end - 1] == QLatin1Char('\n')))
        --end;
    return pageText.left(end) + QStringLiteral("\r\n\r\n") + platform::pageCitation(page);
}

} // namespace velmo::output
