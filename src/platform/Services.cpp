// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Services.h"

#include "platform/Title.h"

namespace velmo::platform {

namespace {
// One slot holds the services in force for the whole program; the message shorthands look it up on
// every call, so a newly installed set answers from the next call on.
std::unique_ptr<Services>& installed() {
    static std::unique_ptr<Services> s;
    return s;
}
} // namespace

Services& services() {
    auto& s = installed();
    // Also true after install(nullptr), which thus brings the Qt services back on the next call.
    if (!s)
        s = makeQtServices();
    return *s;
}

// Destroys the set held before, so a reference kept from services() must not be used afterwards.
void install(std::unique_ptr<Services> s) {
    installed() = std::move(s);
}

QString clipboardLineEnds(const QString& text) {
#ifdef Q_OS_WIN
    const QString lineEnd = QStringLiteral("\r\n");
#else
    const QString lineEnd = QStringLiteral("\n");
#endif
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            // Steps over the LF of a pair so that it counts once: "a\r\n\rb" gives two line ends,
            // not three.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += lineEnd;
        } else if (c == QLatin1Char('\n')) {
            out += lineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

Answer message(QWidget* parent, Icon icon, const QString& text, Buttons buttons) {
    return services().messages->show(parent, icon, buttons, platform::kTitle, text);
}

std::optional<int> choose(QWidget* parent, Icon icon, const QString& text, const QStringList& buttons) {
    return services().messages->choose(parent, icon, platform::kTitle, text, buttons);
}

} // namespace velmo::platform
