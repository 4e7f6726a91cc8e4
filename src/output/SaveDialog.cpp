#include "output/SaveDialog.h"

#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>

namespace velmo::output {

std::optional<QString> saveTextFileAs(QWidget* parent, const QString& title) {
    platform::SaveRequest request;
    request.title = title;
    request.filter = QStringLiteral("Text File (*.txt)");
    request.initialFolder = QDir::homePath();
    if (!LastSavePath.isEmpty()) {
        const QFileInfo last(LastSavePath);
        request.initialFolder = last.absolutePath();
        request.suggestedName = last.fileName();
    }
    const std::optional<QString> chosen = platform::services().dialogs->saveAs(parent, request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    LastSavePath = QFileInfo(*chosen).absoluteFilePath();
    return chosen;
}

} // namespace velmo::output
