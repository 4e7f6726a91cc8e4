// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Controls of one kind that belong together form a control array: every element
// carries the array's name as its objectName and its place in the "index"
// property, in every window alike ("cmdFind" index 2 is the find bar's First).
namespace velmo::platform {

inline void nameElement(QObject* element, const QString& arrayName, int index) {
    element->setObjectName(arrayName);
    element->setProperty("index", index);
}

// Element index of the array arrayName among parent's descendants; nullptr when there is none.
template <class T> T* element(const QObject* parent, const QString& arrayName, int index) {
    for (T* candidate : parent->findChildren<T*>(arrayName)) {
        if (candidate->property("index").toInt() == index)
            return candidate;
    }
    return nullptr;
}

} // namespace velmo::platform
