#pragma once

#include <filesystem>

// Writes a file so that the old one is never lost: the new content goes to a
// temporary file beside the target, which replaces the target by one rename
// only once it is complete. A target that exists and is not a regular file
// (a device such as /dev/full, a pipe) cannot be replaced and is written in place.
// Plain C++ (no Qt), so the format classes without Qt can use it too.
class ReplacementFile
{
public:
    explicit ReplacementFile(std::filesystem::path target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the (empty) temporary file; false when the target's folder cannot take it.
    bool prepare();
    // Where the content is to be written: the temporary file, or the target itself when written in place.
    const std::filesystem::path &workPath() const { return work; }
    // Moves the finished content over the target; false when that failed (the target is then unchanged).
    bool commit();
    // Drops the temporary file; the target is left as it was.
    void discard();

private:
    std::filesystem::path target;
    std::filesystem::path work;
    bool inPlace = false;
    bool prepared = false;
    bool committed = false;
};
