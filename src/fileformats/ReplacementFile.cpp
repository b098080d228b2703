/*
 * Replaces a file through a temporary neighbour. The order is prepare, write to workPath, commit;
 * the destructor discards whatever was not committed. Three flags carry the state between these
 * calls.
 */
#include "ReplacementFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Together with the process id this gives each attempt in the process its own temporary name.
std::atomic<unsigned> tempCounter{0};
}

ReplacementFile::ReplacementFile(fs::path targetPath)
    : target(std::move(targetPath))
{
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

bool ReplacementFile::prepare()
{
    if (prepared)
        return true;
    if (target.empty())
        return false;
    std::error_code ec;
    // A link is followed, so the file it names gets the new content and the link stays.
    fs::path resolved = target;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path followed = fs::weakly_canonical(target, ec);
        if (!ec)
            resolved = followed;
    }
    const fs::file_status st = fs::status(resolved, ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
        if (fs::is_directory(st))
            return false;
        // With inPlace set, commit has nothing to rename and discard nothing to remove, so what
        // was written cannot be taken back.
        inPlace = true;
        work = resolved;
        prepared = true;
        return true;
    }
    target = resolved;
    mode_t mode = 0666; // narrowed by the process umask, as for any new file
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
    if (replacing)
        mode = old.st_mode & 07777;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = target;
        candidate += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter.fetch_add(1));
        // O_EXCL makes open fail on an existing name instead of reusing another writer's file; the
        // loop then tries the next number.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (replacing)
            ::fchmod(fd, mode); // keep the old file's rights whatever the umask
        ::close(fd);
        work = candidate;
        prepared = true;
        return true;
    }
    return false;
}

bool ReplacementFile::commit()
{
    if (!prepared || committed)
        return committed;
    // The temporary file lies in the target's folder, so the rename stays within that folder. If
    // it fails, committed stays false and discard still removes the file.
    if (!inPlace && ::rename(work.c_str(), target.c_str()) != 0)
        return false;
    committed = true;
    return true;
}

void ReplacementFile::discard()
{
    if (prepared && !committed && !inPlace)
        ::unlink(work.c_str());
    prepared = false;
}
