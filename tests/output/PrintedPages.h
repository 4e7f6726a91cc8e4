#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

// Looking at printed pages: the job's window image and the PDF that was printed from it.
namespace velmo::test::printed {
// The rows of the image that hold any dark pixel, gathered into bands (the printed lines).
inline QList<QPair<int, int>> inkBands(const QImage& image) {
    QList<QPair<int, int>> bands;
    int start = -1;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.append({start, y});
            start = -1;
        }
    }
    if (start >= 0)
        bands.append({start, image.height()});
    return bands;
}

// Renders the first page of a PDF to an image through poppler's pdftoppm; a null image when it is not there.
inline QImage renderPdf(const QString& pdf, const QString& outBase) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-singlefile"), pdf, outBase});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(outBase + QStringLiteral(".png"));
}

inline int pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}
} // namespace velmo::test::printed
