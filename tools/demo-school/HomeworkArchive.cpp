/*
 * Writes zip archives with minizip, entry by entry, and can give an entry a false checksum or a
 * long run of zeros. The first failure clears a flag that skips the remaining writes, but the
 * archive is closed in any case. The demo homework goes through the same writer by way of a
 * temporary file, whose bytes are read back into memory.
 */
#include "HomeworkArchive.h"

#include <minizip/zip.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

bool HomeworkArchive::write(const std::string& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    const std::string zeros(1 << 20, '\0');
    for (const Entry& e : entries) {
        zip_fileinfo info {};
        // The Unix mode belongs in the upper 16 bits: 0100644 is 0x81A4 and is stored as
        // 0x81A40000.
        info.external_fa = static_cast<uLong>(e.mode) << 16;
        // Made by Unix (3), so the mode bits count. A wrong checksum needs the raw (stored) form.
        const bool raw = e.wrongChecksum;
        ok = ok
            && zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, raw ? 0 : Z_DEFLATED,
                   raw ? 0 : (e.zeros ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION), raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                   Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0)
                == ZIP_OK
            && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        for (unsigned long long left = e.zeros; ok && left > 0;) {
            // A run of 1.5 MiB is written as 1048576 and then 524288 bytes, so memory use does not
            // grow with the run.
            const unsigned chunk = static_cast<unsigned>(left < zeros.size() ? left : zeros.size());
            ok = zipWriteInFileInZip(zip, zeros.data(), chunk) == ZIP_OK;
            left -= chunk;
        }
        if (raw) {
            const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
            // In raw mode the caller supplies size and checksum. Flipping the lowest bit gives a
            // value that cannot equal the real one.
            ok = ok && zipCloseFileInZipRaw(zip, static_cast<uLong>(e.data.size()), crc ^ 1) == ZIP_OK;
        } else {
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
    }
    // zipClose stands first so that it runs, and frees the handle, after a failed entry too.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string HomeworkArchive::demo()
{
    char pattern[] = "/tmp/demo-homework-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return std::string();
    // Only the unique name is needed, as write opens the path itself.
    close(fd);
    const std::string story
        = "<!doctype html><html><head><meta charset=\"utf-8\"><title>小兔子的故事</title></head>"
          "<body><h1>小兔子的故事</h1><p>从前有一只小兔子，它每天都去森林里读书。</p></body></html>";
    std::string bytes;
    if (write(pattern, { { "story.html", story }, { "pictures/", "", 040755 }, { "pictures/moon.txt", "月亮" } })) {
        std::ifstream in(pattern, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        bytes = out.str();
    }
    std::remove(pattern);
    return bytes;
}
