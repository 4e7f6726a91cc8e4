#include "platform/Services.h"

#include "platform/Title.h"

namespace velmo::platform {

namespace {
std::unique_ptr<Services>& installed() {
    static std::unique_ptr<Services> s;
    return s;
}
} // namespace

Services& services() {
    auto& s = installed();
    if (!s)
        s = makeQtServices();
    return *s;
}

void install(std::unique_ptr<Services> s) {
    installed() = std::move(s);
}

Answer message(QWidget* parent, Icon icon, const QString& text, Buttons buttons) {
    return services().messages->show(parent, icon, buttons, platform::kTitle, text);
}

} // namespace velmo::platform
