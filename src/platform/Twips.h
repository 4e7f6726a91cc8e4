// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include <cmath>

// Layout code computes in twips (1/1440 inch), as the book's reader always has;
// conversion to pixels happens only at the widget boundary.
namespace velmo::platform {

double dpi(); // the screen service's logical DPI

// The small face (Arial 8 pt) the windows' twips layouts were made for: their
// captions fit their controls whole in it.
QFont designFace();

inline int twipsToPx(double twips) {
    return static_cast<int>(std::lround(twips * dpi() / 1440.0));
}
inline double pxToTwips(int px) {
    return px * 1440.0 / dpi();
}
inline QRect twipsRect(double left, double top, double width, double height) {
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

// Colours are kept as 0x00BBGGRR values, red in the low byte.
inline QColor toQColor(qint64 bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
inline qint32 fromQColor(const QColor& c) {
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace velmo::platform
