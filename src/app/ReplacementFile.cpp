/*
 * Replaces a file through a temporary one in the same folder, using POSIX calls. prepare resolves
 * the target and creates the temporary file, content goes into it by write or by the caller
 * through workPath, and commit renames it over the target. The prepared and committed flags decide
 * what a repeated call does and whether the destructor still has a file to remove. Use a new
 * object for each replacement, as committed is never reset.
 */
#include "app/ReplacementFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Together with the process id it keeps names apart between threads and between processes.
std::atomic<unsigned> tempCounter{0};

std::string systemError(int code)
{
    return std::generic_category().message(code);
}
}

ReplacementFile::ReplacementFile(fs::path targetPath)
    : target(std::move(targetPath))
{
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

bool ReplacementFile::fail(const std::string &why)
{
    error = target.string() + ": " + why;
    return false;
}

bool ReplacementFile::prepare()
{
    if (prepared)
        return true;
    if (target.empty()) {
        error = "no file name";
        return false;
    }
    std::error_code ec;
    // A link is followed, so the file it names gets the new content and the link stays.
    fs::path resolved = target;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path followed = fs::weakly_canonical(target, ec);
        if (!ec)
            resolved = followed;
    }
    const fs::file_status st = fs::status(resolved, ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st))
        return fail(fs::is_directory(st) ? "is a folder" : "not a regular file");
    // From here on the target is the resolved file, so the temporary file lies in its folder and
    // the rename replaces it, not the link.
    target = resolved;
    mode_t mode = 0666; // narrowed by the process umask, as for any new file
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing)
        mode = old.st_mode & 07777;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = target;
        candidate += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter.fetch_add(1));
        // O_EXCL makes open fail on an existing name, so a leftover file is never reused; the loop
        // then tries the next number.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(systemError(errno));
        }
        // open applied the umask: an old mode of 0664 under umask 022 would come out as 0644.
        if (replacing)
            ::fchmod(fd, mode); // keep the old file's rights whatever the umask
        ::close(fd);
        work = candidate;
        prepared = true;
        return true;
    }
    return fail("no temporary file could be made beside it");
}

bool ReplacementFile::write(const char *data, std::size_t size)
{
    if (!prepare())
        return false;
    const int fd = ::open(work.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return fail(systemError(errno));
    std::size_t done = 0;
    while (done < size) {
        // One call may take only part of the data, so the loop goes on from done; an interrupted
        // call is simply repeated.
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is saved before close and unlink can change it. A write that takes nothing is
            // reported as a full disk.
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            discard();
            return fail(systemError(code));
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so this is checked before the rename.
    if (::close(fd) != 0) {
        const int code = errno;
        discard();
        return fail(systemError(code));
    }
    return commit();
}

bool ReplacementFile::commit()
{
    // A repeated commit after success returns true again; without a prepared file it returns
    // false.
    if (!prepared || committed)
        return committed;
    if (::rename(work.c_str(), target.c_str()) != 0)
        return fail(systemError(errno));
    committed = true;
    return true;
}

void ReplacementFile::discard()
{
    // After a commit the work name no longer belongs to this object, so it is not unlinked.
    if (prepared && !committed)
        ::unlink(work.c_str());
    prepared = false;
}

bool ReplacementFile::writeWhole(const fs::path &target, const char *data, std::size_t size, std::string *error)
{
    ReplacementFile file(target);
    const bool written = file.write(data, size);
    // The cause is copied out before the local object goes; its destructor removes whatever was
    // not committed.
    if (error)
        *error = written ? std::string() : file.errorString();
    return written;
}
