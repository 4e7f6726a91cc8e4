#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the commands of velmo-book share: their usage, their messages and their output.
namespace velmo::tools {

// Every command's usage, as --help and a wrong command line show it.
extern const char* const kUsage;

// "velmo-book: " and the text, on standard error.
void err(const QString& text);
// Writes bytes to standard output and returns status, or 2 (with the reason on
// standard error) when the output cannot be written whole.
int deliver(const QByteArray& bytes, int status);
// The text and the usage on standard error; returns 2.
int usageError(const QString& text);
bool isHelp(const QString& arg);
bool wantsHelp(const QStringList& args);

} // namespace velmo::tools
