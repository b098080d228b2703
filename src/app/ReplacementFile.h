#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Writes a file so that the old one is never lost: the new content goes to a
// temporary file beside the target, which replaces the target by one rename
// only once it is complete. Every file the program writes goes this way. A
// target that exists and is not a regular file (a device such as /dev/full, a
// pipe, a socket, a folder) is refused: it cannot be replaced, and writing into
// it would report a success that stored nothing.
// Plain C++ (no Qt), so the format classes without Qt can use it too.
class ReplacementFile
{
public:
    explicit ReplacementFile(std::filesystem::path target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the (empty) temporary file; false when the target is refused or its
    // folder cannot take it (errorString() tells why).
    bool prepare();
    // Where the content is to be written: the temporary file.
    const std::filesystem::path &workPath() const { return work; }
    // Moves the finished content over the target; false when that failed (the target is then unchanged).
    bool commit();
    // Drops the temporary file; the target is left as it was.
    void discard();
    // Why prepare, write or commit failed.
    const std::string &errorString() const { return error; }

    // Writes the bytes to the temporary file and moves it over the target; false,
    // with the target unchanged, when any step fails (full disk, file size limit, ...).
    bool write(const char *data, std::size_t size);

    // The whole round for one buffer: prepare, write, commit. error, when given, receives the cause.
    static bool writeWhole(const std::filesystem::path &target, const char *data, std::size_t size,
                           std::string *error = nullptr);

private:
    bool fail(const std::string &why);

    std::filesystem::path target;
    std::filesystem::path work;
    std::string error;
    bool prepared = false;
    bool committed = false;
};
