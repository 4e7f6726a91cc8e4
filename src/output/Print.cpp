#include "output/Print.h"

#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Title.h"

#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmo::output {

namespace {

double twipsToDevice(double twips, int resolution) {
    return twips * resolution / 1440.0;
}

// The lines of one sheet, placed in its frame.
using Sheet = std::vector<QTextLine>;

// Lays a text out in frames of the given size at the printer's resolution, line by line as a text box
// does, and adds its sheets: a line that would cross the frame's foot begins the next sheet.
void layOut(const QString& text, QPrinter& printer, const QSizeF& frame,
            std::vector<std::unique_ptr<QTextLayout>>& paragraphs, std::vector<Sheet>& sheets) {
    // As in the print window's box: a word longer than the line is broken rather than cut off at the edge.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    sheets.emplace_back();
    double y = 0;
    for (const QString& paragraph : platform::textbox::widgetForm(text).split(u'\n')) {
        auto& layout = paragraphs.emplace_back(std::make_unique<QTextLayout>(paragraph, printFont(), &printer));
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(frame.width());
            if (y > 0 && y + line.height() > frame.height()) {
                sheets.emplace_back();
                y = 0;
            }
            line.setPosition(QPointF(0, y));
            y += line.height();
            sheets.back().push_back(line);
        }
        layout->endLayout();
    }
}

} // namespace

QFont printFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

bool printOnSheets(QPrinter& printer, const QStringList& texts) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int resolution = printer.resolution();
    const QSizeF frame(twipsToDevice(kPrintFrameTwips.width(), resolution),
                       twipsToDevice(kPrintFrameTwips.height(), resolution));
    // The painter's origin is the top left corner inside the margins the reader set up.
    const QRect page = painter.viewport();
    const double scale = std::min({1.0, page.width() / frame.width(), page.height() / frame.height()});

    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    std::vector<Sheet> sheets;
    for (const QString& text : texts)
        layOut(text, printer, frame, paragraphs, sheets);

    // A printer that makes no copies itself (a PDF file among them) is given each copy here.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    std::vector<const Sheet*> order;
    for (int set = 0; set < (collate ? copies : 1); ++set) {
        for (const Sheet& sheet : sheets)
            order.insert(order.end(), collate ? 1 : copies, &sheet);
    }

    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        painter.setPen(Qt::black);
        for (const QTextLine& line : *order[i])
            line.draw(&painter, QPointF(0, 0));
        painter.restore();
    }
    return painter.end();
}

bool PrintText(const QStringList& texts) {
    if (texts.isEmpty())
        return true;
    return platform::services().printer->print([&texts](QPrinter& printer) { return printOnSheets(printer, texts); });
}

QString printedPageText(const QString& pageText, const QString& page) {
    // The page text ends in the empty line after its last section; the citation follows one empty line.
    qsizetype end = pageText.size();
    while (end > 0 && (pageText[end - 1] == QLatin1Char('\r') || pageText[end - 1] == QLatin1Char('\n')))
        --end;
    return pageText.left(end) + QStringLiteral("\r\n\r\n") + platform::kTitle + QStringLiteral(" p.") + page;
}

} // namespace velmo::output
