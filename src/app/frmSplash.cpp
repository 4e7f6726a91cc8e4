// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frmSplash.h"

#include "platform/Placement.h"
#include "platform/Title.h"
#include "platform/Twips.h"

#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace velmo::app {

namespace {
// Holds the one splash window, empty until showSplash and again after closeSplash; being static
// inside the function, it is first made when first asked for.
std::unique_ptr<frmSplash>& current() {
    static std::unique_ptr<frmSplash> s;
    return s;
}

constexpr QRgb kPaper = 0xFFF4EEDC;
constexpr QRgb kInk = 0xFF1E2A5A;
} // namespace

QImage splashBanner() {
    // QPainter cannot paint on an indexed image, so the banner is drawn in 32 bits and reduced to
    // 256 colours after the painter has ended.
    QImage image(289, 30, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient band(0, 0, 289, 0);
    band.setColorAt(0, QColor(kInk));
    band.setColorAt(0.5, QColor(0x8C, 0x6A, 0x1E));
    band.setColorAt(1, QColor(kInk));
    p.fillRect(image.rect(), band);
    p.setPen(QColor(0xE8, 0xD0, 0x8A));
    p.drawLine(0, 3, 288, 3);
    p.drawLine(0, 26, 288, 26);
    // Centres run from x = 8 to 280 in steps of 16, which gives 18 circles, the last ending at
    // 283, inside the 289 pixels.
    for (int x = 8; x < 289; x += 16)
        p.drawEllipse(QPoint(x, 15), 3, 3);
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8);
}

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(platform::kTitle);
    setFixedSize(platform::twipsToPx(4635), platform::twipsToPx(1815));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // Leaves 105 twips free on the right as on the left: 4635 - 105 - 4425 = 105.
    Picture1->setGeometry(platform::twipsRect(105, 105, 4425, 1590));
    QPixmap picture(Picture1->size());
    picture.fill(QColor(kPaper));
    {
        // The block ends the painter before the label takes the pixmap.
        QPainter p(&picture);
        p.drawImage(QPoint(0, 0), splashBanner());
    }
    Picture1->setPixmap(picture);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblTitle = new QLabel(Picture1);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Measured from the corner of Picture1, its parent, not of the window.
    lblTitle->setGeometry(platform::twipsRect(105, 525, 4215, 960));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(18);
    lblTitle->setFont(font);
    lblTitle->setAlignment(Qt::AlignCenter);
    // A palette, not a style sheet: a sheet would bring the style sheet machinery
    // into the start for one colour.
    QPalette ink = lblTitle->palette();
    ink.setColor(QPalette::WindowText, QColor(kInk));
    lblTitle->setPalette(ink);

    // Comes last because it needs the window's final size and an existing lblTitle.
    Form_Load();
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load() {
    platform::CenterForm(this);
    lblTitle->setText(platform::kTitle);
}

void showSplash() {
    current() = std::make_unique<frmSplash>();
    current()->show();
}

void closeSplash() {
    // A repeated call does nothing. Pointers got earlier from splash() dangle after the reset.
    if (current()) {
        current()->close();
        current().reset();
    }
}

frmSplash* splash() {
    return current().get();
}

} // namespace velmo::app
