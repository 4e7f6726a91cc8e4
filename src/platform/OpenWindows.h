// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Placement.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <typeindex>

namespace velmo::platform {

// The windows a main window has open, at most one of each kind. The main window
// keeps them as a member, so a second main window keeps its own and none outlives
// its owner's record of it.
class OpenWindows final {
public:
    // The one window of its kind: while it is open it is brought to the front;
    // otherwise make() builds a fresh one, shown in front. A window that has been
    // closed (and waits to be deleted) counts as gone.
    template <class Window, class Make> Window* show(Make make) {
        QPointer<QWidget>& slot = m_windows[std::type_index(typeid(Window))];
        if (!slot || !slot->isVisible())
            slot = make();
        showInFront(slot);
        return static_cast<Window*>(slot.data());
    }

    // A fresh window of its kind in place of the one open, which goes at once.
    template <class Window, class Make> Window* replace(Make make) {
        QPointer<QWidget>& slot = m_windows[std::type_index(typeid(Window))];
        delete slot.data();
        slot = make();
        return static_cast<Window*>(slot.data());
    }

private:
    std::map<std::type_index, QPointer<QWidget>> m_windows;
};

} // namespace velmo::platform
