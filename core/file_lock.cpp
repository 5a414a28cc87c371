/*
 * Takes an exclusive, non-waiting flock on a lock file. Once the lock is held, it writes the
 * holder's process number, host and program name into the file. If another descriptor holds the
 * lock, it reads that text back so the caller can name the holder.
 */
#include "core/file_lock.h"

#include "core/storage.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::Attempt FileLock::tryTake(const QString& path) {
    Attempt attempt;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPersonalFileMode);
    if (fd < 0) {
        attempt.error = errno;
        return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        // EWOULDBLOCK means the lock is held elsewhere, which is contention rather than failure.
        // Only the first 512 bytes of the holder's text are read, and a failed read (n < 0) leaves
        // the holder empty.
        if (error == EWOULDBLOCK) {
            char buffer[512];
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
            attempt.holder = QString::fromUtf8(buffer, n > 0 ? n : 0).trimmed();
        } else {
            attempt.error = error;
        }
        ::close(fd);
        return attempt;
    }
    // Who holds it, for the message another program shows; the claim itself is the
    // system's lock, so a failure to write this text changes nothing.
    const QByteArray owner = QString("%1 %2 %3\n")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QSysInfo::machineHostName(), QCoreApplication::applicationName())
                                 .toUtf8();
    // Truncating first drops any longer text left by an earlier holder. If truncation fails, the
    // old text stays, and the claim still stands.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, owner.constData(), size_t(owner.size()), 0);
    }
    attempt.lock.reset(new FileLock(fd));
    return attempt;
}

// Closing the descriptor is what releases the flock.
FileLock::~FileLock() {
    ::close(m_fd);
}
