#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What Orvelle keeps (history, log, error reports waiting to be sent, settings) tells which
// files the user opened: it is readable by the user alone, folders 0700 and files 0600, whatever
// the umask. New ones are made so; ones made looser by earlier versions are tightened when found.
namespace orvelle::platform::private_files {

// Makes the folder exist for its owner alone: created 0700 when missing, together with any
// missing parents (as the XDG base directory rules ask for); tightened when group or others may
// enter it. Parents that exist are left as they are, and a symbolic link the user put in place of
// the folder is followed. False when there is no folder at the path and none can be made.
bool ensureFolder(const QString& path);

// Tightens an existing folder; a missing one is left missing.
void tightenFolder(const QString& path);

// Creates the file empty with mode 0600 when nothing is at the path, and tightens it otherwise.
// For files another library writes into after us (SQLite, QSettings): they keep the mode found.
void ensureFile(const QString& path);

// Takes group's and others' rights from an existing regular file. A symbolic link, and what it
// points to, is left alone; so is a missing file.
void tightenFile(const QString& path);

// Opens the file for appending, creating it with mode 0600 when it is missing; never through a
// symbolic link. -1 with errno set when it cannot be opened (ELOOP for a link).
int openForAppend(const QString& path);

// The bytes of the regular file at the path, read without following a symbolic link and without
// waiting at a pipe or a device; nothing for anything else, or when it cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path);

}  // namespace orvelle::platform::private_files
