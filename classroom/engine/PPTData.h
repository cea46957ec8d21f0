#pragma once
#include <QString>

// The slide shown: document id, page and page count (0 pages: interactive courseware).
struct PPTData
{
    QString docId;
    int pageIndex = 0;
    int slideCount = 0;

    // The document id comes from the peer and later names a cache folder: true only when it is a plain file name
    // (not empty, not "." or "..", no "/", "\\", ".." or NUL).
    static bool isSafeFileName(const QString& id);
    bool hasSafeDocId() const { return isSafeFileName(docId); }
};
