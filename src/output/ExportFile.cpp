#include "output/ExportFile.h"

#include <QSaveFile>

namespace velmo::output {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString exportFileText(const QString& caption, const QString& pageText, const QString& note) {
    QString text = caption + kCrLf + kCrLf + pageText + kCrLf;
    if (note.size() > 1)
        text += QStringLiteral("Your Note:") + kCrLf + note;
    return text + kCrLf;
}

Status writeTextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Status::failure(reason);
    }
    if (!file.commit())
        return Status::failure(file.errorString());
    return {};
}

} // namespace velmo::output
