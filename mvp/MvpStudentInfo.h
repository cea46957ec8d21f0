#pragma once
#include <QString>

// One remembered sign-in: who the child is and the browser cookies it signed in with.
struct MvpStudentInfo
{
    QString studentId;
    QString userName;
    QString Authorization;
    QString parentId;
    QString userToken;
    QString cacheString; // the saved cookies as a JSON array
    QString cacheUrl; // the URL whose cookies they are

    void clear() { *this = MvpStudentInfo(); }
};
