#pragma once
#include <QString>

// File names and downloads of the skin cache, shared by the catalogue tasks and the skin image threads.
class ThemeFiles
{
public:
    ThemeFiles() = delete;

    // cachePath + "/" + relative, or empty while cachePath is empty (nothing may be written then).
    static QString cacheFile(const QString& relative);

    // The cache file name of a skin image: the URL's last segment without "%" and without its extension.
    // A name that could leave the folder, hide as a temporary file or hold unusual characters is replaced
    // by a hex digest of the URL.
    static QString resourceFileName(const QString& url);
    // Letters, digits, ".", "_" and "-" only; not empty, "." or "..", and not beginning with "tmp_".
    static bool isSafeFileName(const QString& name);
    // Only http and https addresses are fetched.
    static bool isFetchable(const QString& url);

    enum class Outcome {
        NotStarted, // temporary file not writable, or no http(s) address: no request was sent
        Failed, // status other than 200, a transfer error or time limit, a body larger than a picture can be or
                // shorter than declared, a picture above the pixel limit or a file that could not be kept
        Stored, // the final file holds the image
        Stopped, // the thread's event loop was told to quit before the transfer ended
    };
    struct Result
    {
        Outcome outcome = Outcome::NotStarted;
        int status = 0;
        int error = 0;
    };

    // Fetches url into tmpPath (created and truncated), then moves it to finalPath. Runs a local event loop
    // on the calling thread; the temporary file is gone afterwards whatever happened.
    static Result download(const QString& url, const QString& tmpPath, const QString& finalPath);
    // Moves a complete temporary file onto the final path; when the move fails but the final file exists,
    // that file is kept and the temporary one removed.
    static bool keepDownloaded(const QString& tmpPath, const QString& finalPath);
};
