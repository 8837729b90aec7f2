#include "dbframework/DBFrameWork_ExportUnpack.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "dbframework/DBFrameWork_FileSystem.h"

namespace DBFrameWork {
namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == ".." || part == "." || (part.empty() && end != name.size()))
            return false;
        start = end + 1;
    }
    return true;
}

bool WriteEntry(zip_t* archive, zip_int64_t index, const std::string& path, std::string& error)
{
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!entry) {
        error = path + " could not be read from the archive: " + zip_strerror(archive) + ".";
        return false;
    }
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        error = path + " could not be written: " + std::strerror(errno) + ".";
        return false;
    }
    char buffer[1 << 16];
    bool written = true;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read < 0) {
            error = path + " could not be read from the archive: " + zip_file_strerror(entry.get()) + ".";
            written = false;
            break;
        }
        if (read == 0)
            break;
        for (zip_int64_t done = 0; done < read;) {
            const ssize_t wrote = ::write(file, buffer + done, static_cast<size_t>(read - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0) {
                error = path + " could not be written: " + std::strerror(errno) + ".";
                written = false;
                break;
            }
            done += wrote;
        }
        if (!written)
            break;
    }
    if (::close(file) != 0 && written) {
        error = path + " could not be written: " + std::strerror(errno) + ".";
        written = false;
    }
    return written;
}

}  // namespace

bool UnpackExport(const std::string& zipPath, const std::string& folder, std::string& error)
{
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        error = zipPath + " could not be opened: " + zip_error_strerror(&reason) + ".";
        zip_error_fini(&reason);
        return false;
    }
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        const char* named = zip_get_name(archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        const std::string name = named ? named : "";
        if (!IsSafeEntryName(name)) {
            error = zipPath + " holds an entry named \"" + name + "\", which would lie outside the export.";
            return false;
        }
        const size_t slash = name.find_last_of('/');
        const std::string entryFolder = folder + (slash == std::string::npos ? "" : "/" + name.substr(0, slash));
        if (!MakePrivateFolders(entryFolder)) {
            error = entryFolder + " could not be made: " + std::strerror(errno) + ".";
            return false;
        }
        // A folder's own entry ends in a slash: it is the folder made above.
        if (name.back() == '/')
            continue;
        if (!WriteEntry(archive.get(), index, folder + "/" + name, error))
            return false;
    }
    return true;
}

}  // namespace DBFrameWork
