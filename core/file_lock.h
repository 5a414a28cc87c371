#pragma once

#include <QString>
#include <memory>

// An exclusive claim on a lock file, held until the object is destroyed. The
// operating system releases the claim when the holding process ends in any way, a
// kill included, so a claim never outlives its program and nothing has to guess
// whether an old one is stale. Two claims in one program exclude each other too.
class FileLock {
public:
    // What one attempt found.
    struct Attempt {
        std::unique_ptr<FileLock> lock; // set when the claim was taken
        QString holder;                 // when another holds it: who, as it wrote itself into the file
        int error = 0;                  // when the file could not be used: the system error number
    };

    // Tries to take the claim at path without waiting; the file is created when
    // missing (readable by owner and group only) and never followed as a link. The
    // holder writes its process number, computer and program into the file.
    static Attempt tryTake(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    int m_fd;
};
