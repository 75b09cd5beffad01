#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The history file listview.dat: one title per line, read in any of the
// encodings a byte-order mark names, written so that it reads back unchanged.
namespace HistoryFile {

// Text in the code page (GBK) unless it starts with a UTF-16 or UTF-8 mark;
// entries end at CR LF, a lone CR or a lone LF, and a NUL ends the text.
QStringList decode(const QByteArray &bytes);

// Every entry followed by CR LF in GBK without a mark; UTF-8 with its mark
// when some entry has a character GBK cannot hold. No entries, no bytes.
QByteArray encode(const QStringList &entries);

// An empty list when no file exists at path. Throws Error naming the path
// and the system's reason when the file exists but cannot be read.
QStringList load(const QString &path);

// Writes a complete new file beside the old one and only then replaces it,
// so the old file stays intact when anything fails. Where the folder takes no
// new file but the file itself is writable, writes over the file in place from
// its start, then cuts it to size and syncs it: a failure part way leaves the
// new history's head over the old one's tail, never an empty file. Throws
// Error naming the path and the system's reason.
void save(const QString &path, const QStringList &entries);

// The steps of an in-place save, in order: the file is open, the new bytes are written, the file
// is cut to their size. The fsync follows the last.
enum class InPlaceStep { Opened, Written, Resized };

// Called at each step of every in-place save from then on, null for none: tests stop a saving
// process there and kill it.
void setInPlaceStepHook(void (*hook)(InPlaceStep step));

// The history file in the executable's folder.
QString pathBeside(const QString &executableDir);

// The folder that holds the history, decided once at start-up so that load and save agree:
// the executable's folder when save() can write there (the folder takes a new file, or
// listview.dat exists and opens for writing), otherwise appDataDir. Found by trying, since
// root ignores permission bits; nothing in either folder is changed.
QString location(const QString &executableDir, const QString &appDataDir);

} // namespace HistoryFile
