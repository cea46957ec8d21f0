#pragma once
#include "ThemeCategoryList.h"

#include <QObject>
#include <QRunnable>
#include <QString>

// One catalogue picture download on the skin service's pool: a category image (mode 0) or a skin preview
// (mode 1). Deleted by the pool after its run.
class MyRun : public QObject, public QRunnable
{
    Q_OBJECT
public:
    MyRun();
    ~MyRun() override;

    // Mode 0: the image of category categoryId, stored in the folder dirName below cachePath.
    void setThemeData(const QString& url, int categoryId, const QString& dirName);
    // Mode 1: the preview of skin themeId at position number of the page list.
    void setThemeData(const QString& url, int themeId, const QString& dirName, int number,
        const ThemeCategoryList& list, int categoryId, int isNew);

    void run() override;

signals:
    void signal_preThemeDownloadFinished(
        QString fileName, int number, ThemeCategoryList themeList, int categoryId, int isNew);

private:
    void downloadFileFromURL();
    void setPaths(const QString& dirName, int id);

    QString m_url;
    int m_id = 0;
    QString m_finalPath;
    QString m_tmpPath;
    int m_number = 0;
    ThemeCategoryList m_page;
    int m_mode = 0;
    int m_categoryId = 0;
    int m_isNew = 0;
};
