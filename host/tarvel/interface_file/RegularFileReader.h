#pragma once
// Reads a file handed in by a person, whatever the path names: only a regular file is read, at
// once and without blocking (a FIFO, a device or a folder is refused before any byte), and a file
// that shrinks or changes while it is read is an error, never a signal or a mix of two versions.
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace tarvel {

// Hands the file's bytes to block, a block at a time, in order. Fails with a Spanish message
// ("No se pudo leer PATH: ...") when the path is not a regular file that can be read, or when the
// file changed while it was read.
void readRegularFile(const QString& path, const std::function<void(QByteArrayView)>& block);

} // namespace tarvel
