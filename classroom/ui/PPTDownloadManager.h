#pragma once
#include "NaClassType.h"

#include <QObject>
#include <QString>

class DownloadThread;
class QThread;

// The classroom's slide cache: pages below cachePath + "/PPT/<document id>/<page>.jpg", fetched by a
// DownloadThread on a thread of this manager. Its signals arrive on the GUI thread.
class PPTDownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit PPTDownloadManager(NaClassType type, QObject* parent = nullptr);
    ~PPTDownloadManager() override;

    // Fetches the pages pageIndex .. slideCount of docId that are not cached yet. An id that is no safe file
    // name fetches and creates nothing.
    void StartDownloadPPT(int pageIndex, const QString& docId, int slideCount);
    static QString GetPPTName(const QString& docId, int index);
    // True for a cached page whose picture header reads within the pixel limit; any other file of that name is
    // removed, so the page is fetched again.
    static bool IsFileExist(const QString& docId, int index);
    void CreateDocIdFile(const QString& docId);
    // The next start restarts the loop at the requested page (after a page failed on every host).
    void setPageIndexInit();
    // Removes every file and folder below path (hidden ones too; links are removed, never followed); the path
    // itself stays.
    static void DeleteDirectory(const QString& path);

    QString currentDocId() const { return m_docId; }
    DownloadThread* worker() const { return m_worker; }

signals:
    void signal_ManagerDownloadComplete(int pageIndex, QString docId, int slideCount, QString PPTName);
    void signal_ManagerDownloadError(int pageIndex, QString docId, int slideCount);

public slots:
    void on_signalDownloadComplete(int pageIndex, QString docId, int slideCount, QString PPTName);
    void on_signalDownloadError(int pageIndex, QString docId, int slideCount);

private:
    void stopThread();

    QString m_docId;
    DownloadThread* m_worker = nullptr;
    QThread* m_thread = nullptr;
    NaClassType m_type;
};
