// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace velmo::platform {

// Every file the program writes goes through writeFileAtomically: velmo.ini, the page's text file and
// PDF, the notes, the feast writings and the backups.
//
//     if (const Status written = platform::writeFileAtomically(path, bytes); !written)
//         platform::message(parent, Icon::Exclamation,
//                           QStringLiteral("The ... could not be saved to %1.\n%2").arg(shownPath, written.error()));
//
// The bytes go to a new hidden file beside path (".name-velmo-PID-N"), which is written, flushed and
// synced to the disk, checked to hold every byte, and only then renamed over path; the folder is synced
// after the rename. On any failure (a full disk, a file-size limit, a folder that cannot be written, a
// path that is a folder or a read-only file) the hidden file is removed, the file at path stays byte for
// byte as it was (or absent), and the error, e.g. "No space left on device", is the reason to show the
// reader. A symbolic link at path is followed: the file it names is replaced, and the link stays. A new
// file gets the usual mode of the reader's files (the umask); a file replaced keeps its mode.
// Make the bytes whole first (a PDF rendered into memory), so that nothing half made is ever written.
Status writeFileAtomically(const QString& path, const QByteArray& bytes);

// The text in UTF-8, written as writeFileAtomically writes.
Status writeTextFile(const QString& path, const QString& text);

} // namespace velmo::platform
