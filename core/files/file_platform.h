#pragma once

// The per-desktop halves of the file actions; file.cpp picks one by the platform profile.

#include "file.h"
#include "platform/process_runner.h"

#include <optional>

namespace orvelle::file {

// An AppleScript string literal naming exactly this text.
QString appleScriptString(const QString& text);
QString revealScript(const QString& path);
QString openFolderScript(const QString& path);
QString activateFinderScript();
QString openWithScript(const QString& applicationPath, const QString& path);

QCoro::Task<bool> openFileOnSystemMac(QString path);
QCoro::Task<bool> openFolderOnSystemMac(QString path, bool inParent);
QCoro::Task<OpenerAnswer> openFileInAppMac(QString path);

QCoro::Task<bool> openFileOnSystemLinux(QString path);
QCoro::Task<bool> openFolderOnSystemLinux(QString path, bool inParent);
QCoro::Task<OpenerAnswer> openFileInAppLinux(QString path);

// The command line a desktop entry's Exec key gives for opening one file, or nothing when the
// entry cannot launch anything. The file always stays one argument.
std::optional<QStringList> desktopEntryCommand(const QString& entryText, const QString& entryPath,
                                               const QString& filePath);

// Asks the user for the application to open the path with, among the files with that extension
// in that folder; none when nothing was picked (logged).
QCoro::Task<std::optional<QString>> pickApplication(QString path, QString folder, QString extension);

// What the system's file opener answered, from how `program` ended: done when it launched,
// otherwise why not, with what it wrote on its error output.
OpenerAnswer openerAnswer(const QString& program, const platform::ProcessResult& result, bool launched);

// A relative path that begins with "-" would be read as an option by "open" and "xdg-open".
QString asArgument(const QString& path);

}  // namespace orvelle::file
