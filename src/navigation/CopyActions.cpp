#include "navigation/CopyActions.h"

#include "navigation/frmTempWindow.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "session/ReaderWindow.h"

#include <QPointer>

namespace velmo::navigation {

namespace {
// At most one temporary window exists at a time.
QPointer<frmTempWindow> openTempWindow;
} // namespace

void copyToClipboard(QWidget* parent, const QString& selected, const QString& refusal) {
    if (selected.size() > 1) {
        platform::ClipboardService& clipboard = *platform::services().clipboard;
        clipboard.clear();
        clipboard.setText(selected);
    } else {
        platform::message(parent, platform::Icon::Information, refusal);
    }
}

void copySelection(session::ReaderWindow& main) {
    copyToClipboard(main.widget(), platform::textbox::selText(main.pageText()),
                    QStringLiteral("Please highlight some text first"));
}

void showTempWindow(session::ReaderWindow& main) {
    // The old window goes at once, with any changes made in it.
    delete openTempWindow.data();
    openTempWindow = new frmTempWindow(main);
    openTempWindow->ScreenSetup();
    platform::showInFront(openTempWindow);
}

} // namespace velmo::navigation
