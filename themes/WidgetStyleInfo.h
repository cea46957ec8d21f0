#pragma once
#include <QMap>
#include <QMetaType>
#include <QString>

class QWidget;

// One skinnable widget of the classroom with its style fragments; the widget is not owned and may be null.
struct WidgetStyleInfo
{
    QWidget* widget = nullptr;
    QString baseStyle; // fixed fragment, never rewritten by a skin
    QString color; // colour fragment
    QString borderColor; // border fragment
    QString image; // image fragment
};

Q_DECLARE_METATYPE(WidgetStyleInfo)
