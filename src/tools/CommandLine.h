// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/BookLock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>

// What the commands of velmo-book share: their usage, their messages and their output.
namespace velmo::tools {

// Every command's usage, as --help and a wrong command line show it.
extern const char* const kUsage;

// "velmo-book: " and the text, on standard error.
void err(const QString& text);
// Writes bytes to standard output and returns status, or 2 (with the reason on
// standard error) when the output cannot be written whole.
int deliver(const QByteArray& bytes, int status);
// The same for output written a chunk at a time: writeOutput for each chunk (false
// once a write has failed), then finishOutput with the status.
bool writeOutput(std::string_view chunk);
int finishOutput(int status);
// Whether a write to standard output has failed; finishOutput tells the reason.
bool outputFailed();
// The text and the usage on standard error; returns 2.
int usageError(const QString& text);
bool isHelp(const QString& arg);
// Takes the lock of the book at path for a command that writes it. When another holds
// it, says so on standard error (naming the velmo-book command that holds it, or
// byReader when it is the reader; %1 is the book's path) and returns false.
// A lock that names another computer is said to be so; forceLock takes it over.
bool takeBookLock(data::BookLock& lock, const QString& path, const QString& byReader, bool forceLock);
bool wantsHelp(const QStringList& args);

} // namespace velmo::tools
