/*
 * Applies a theme's colours and pictures to the class screen and shows progress and failure while
 * a theme loads. initKeyWidgets fills m_keyWidgets with the built-in look, and it has to run
 * before a theme is applied, as slot_changeTheme finds several of its target widgets there. The
 * same map is what slot_defaultTheme hands to slot_changeTheme to go back to the built-in look.
 * Two full-screen pages, m_updatingTheme and m_skinning, are created on demand, then closed and
 * deleted by slot_setForceTheme on completion or by slot_themeLoadError, which offers a retry.
 */
#include "ClassRoom.h"

#include "CCameraMaskWidget.h"
#include "ChatBox.h"
#include "CustomNoPPTWidget.h"
#include "CustomStudentPhotoWidget.h"
#include "DialogMessageBox.h"
#include "LocalCameraDefaultWidget.h"
#include "ResourceNames.h"
#include "Skinning.h"
#include "ThemeManager.h"
#include "ThemeWidget.h"
#include "Ui_ClassRoom.h"
#include "UpdatingTheme.h"
#include "WidgetMainArea.h"
#include "reportLog.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

namespace {

// One event name for the reports of slot_themeLoadError, which are told apart by their detail
// text.
const QString ThemeEvent = QStringLiteral("app_theme_slot_themeLoadError");

// Turns a colour such as 0x33000000 into #33000000, the form QColor and style sheets read. It
// replaces each 0x in the text, so a whole declaration may be passed too, and text without one
// comes back unchanged.
QString hexToHash(QString colour)
{
    return colour.replace(QStringLiteral("0x"), QStringLiteral("#"));
}

} // namespace

// The map serves two purposes: the widget column tells slot_changeTheme what to style, and the
// text columns are the default theme. What a text column holds depends on how its key is used: a
// style sheet piece, a bare colour or a plain picture path. Entries with a null widget only make
// the key known.
void ClassRoom::initKeyWidgets()
{
    const QString round
        = QStringLiteral("border-radius: 20px;border-width: 3px;border-style: solid;qproperty-iconSize: 24px 24px;");
    const QString purple = QStringLiteral("background-color: rgba(87, 59, 163, 1);");
    const QString lilac = QStringLiteral("border-color: rgba(160, 133, 235, 1);");
    const auto icon = [](const char* path) { return QStringLiteral("qproperty-icon: url(%1);").arg(path); };
    // Without a chat box the cbEmptyImages entry gets a null widget, and slot_changeTheme then
    // skips that step.
    QWidget* chatEmpty = m_chatBox ? m_chatBox->emptyImage() : nullptr;
    const struct
    {
        const char* key;
        QWidget* widget;
        QString base, colour, border, image;
    } entries[] = {
        { "BgImage", this, {}, {}, {},
            QStringLiteral("ClassRoom {border-image: url(%1);}").arg(ResourceNames::ClassroomBackground) },
        { "backBtnNormal", ui->btnLeaveRoom, {}, {}, {},
            QStringLiteral("QPushButton {border-image: url(%1);}").arg(ResourceNames::ButtonBack) },
        { "backBtnHover", ui->btnLeaveRoom, {}, {}, {},
            QStringLiteral("QPushButton:hover {border-image: url(%1);}QPushButton:pressed {border-image: url(%1);}")
                .arg(ResourceNames::ButtonBackPressed) },
        { "helpBtnNormal", ui->pushButtonHelp, round, {}, {}, icon(ResourceNames::ButtonFireman) },
        { "flushBtnNormal", ui->pushButtonRefresh, round, purple, lilac, icon(ResourceNames::ButtonRefresh) },
        { "themeBtnNormal", ui->pushButtonTheme, round, purple, lilac, icon(ResourceNames::ButtonTheme) },
        { "cbEmptyImages", chatEmpty, {}, {}, {},
            QStringLiteral("border-image: url(%1);").arg(ResourceNames::ChatEmpty) },
        { "cbMsgSendBtn", nullptr, {}, {}, {}, {} },
        { "dVEmptyImage", ui->noPPTWidget, {}, {}, {}, QStringLiteral(":new/icon/image/ppt-loading.png") },
        { "cbSimageM", nullptr, {}, {}, {}, {} },
        { "cbSimageF", nullptr, {}, {}, {}, {} },
        { "cbTimageM", nullptr, {}, {}, {}, {} },
        { "cbTimageF", nullptr, {}, {}, {}, {} },
        { "sVEmptyImageF", ui->localDefault, {}, {}, {}, QString::fromLatin1(ResourceNames::VideoGirl) },
        { "sVEmptyImageM", ui->localDefault, {}, {}, {}, QString::fromLatin1(ResourceNames::VideoBoy) },
        { "tVEmptyImageF", ui->remoteDefault, {}, {}, {}, QString::fromLatin1(ResourceNames::VideoTeacher) },
        { "tVEmptyImageM", nullptr, {}, {}, {}, {} },
        { "commonPriBtnNormal", nullptr, {}, {}, {}, {} },
        { "commonPriBtnHover", nullptr, {}, {}, {}, {} },
        { "lessonNameTextColor", ui->labelClass, {}, QStringLiteral("color:#FFFFFF;"), {}, {} },
        { "toolRightBgColor", ui->pushButtonHelp, {}, purple, {}, {} },
        { "toolRightBorderColor", ui->pushButtonHelp, {}, {}, lilac, {} },
        { "chatOutBorderColor", m_chatBox, {}, {}, QStringLiteral("#4DA085EB"), {} },
        { "chatBgColor", m_chatBox, {}, QStringLiteral("background-color: rgba(80,54,149, 0.3024);"), {}, {} },
        { "EmptyBgColor", ui->noPPTWidget, {}, QStringLiteral("#33000000"), {}, {} },
        { "sVTextColor", ui->noPPTWidget, {}, QStringLiteral("rgba(255,255,255)"), {}, {} },
        { "hVTipsTextColorAfterSubmitF", nullptr, {}, {}, {}, {} },
        { "settingColor", m_cameraMaskWidget, {}, QStringLiteral("background-color: rgba(60, 23, 163, 0.5);"), {}, {} },
        { "scoreBgImages", nullptr, {}, {}, {}, {} },
    };
    // The keys must stay unique, as a second insert with the same key would replace the first.
    for (const auto& e : entries)
        m_keyWidgets.insert(QLatin1String(e.key), WidgetStyleInfo { e.widget, e.base, e.colour, e.border, e.image });
    reportLog::qos(QStringLiteral("app_theme_initKeyWidgets"), QString());
}

// The map is taken by value, so slot_defaultTheme can pass m_keyWidgets itself. A theme may hold
// only some of the keys. setStyleSheet replaces a widget's whole sheet, so each step joins all the
// parts its widget needs before it sets them.
void ClassRoom::slot_changeTheme(QMap<QString, WidgetStyleInfo> keyWidgets)
{
    // Each step needs all its keys; a step whose key is missing leaves its widget as it is. The widgets are the
    // screen's own (its key map), whatever pointers the map handed in carries.
    const auto has = [&keyWidgets](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (!keyWidgets.contains(QLatin1String(key)))
                return false;
        }
        return true;
    };
    // A missing key yields an empty entry rather than an error, so the has check must come first
    // or the widget would lose its present style.
    const auto at = [&keyWidgets](const char* key) { return keyWidgets.value(QLatin1String(key)); };
    const auto widget = [this](const char* key) { return m_keyWidgets.value(QLatin1String(key)).widget; };
    // The three tool buttons share one background and one border colour, taken from the toolRight
    // keys. The colours stored under a button's own key are not read here, only its base style and
    // its icon.
    const auto styleButton = [&](const char* key) {
        if (QWidget* w = widget(key); w && has({ key, "toolRightBgColor", "toolRightBorderColor" }))
            w->setStyleSheet(at(key).baseStyle + at(key).image + at("toolRightBgColor").color
                + at("toolRightBorderColor").borderColor);
    };

    qDebug() << "---------------slot_changeTheme" << at("BgImage").image;
    // The sheet is set on the whole screen, and Qt passes sheets down to child widgets. The
    // ClassRoom selector in the default text keeps the background picture off the children.
    if (QWidget* w = widget("BgImage"); w && has({ "BgImage" }))
        w->setStyleSheet(at("BgImage").image);
    // The normal and the hover picture go into one sheet, since setting them one after the other
    // would leave only the second.
    if (QWidget* w = widget("backBtnNormal"); w && has({ "backBtnNormal", "backBtnHover" }))
        w->setStyleSheet(at("backBtnNormal").image + at("backBtnHover").image);
    styleButton("helpBtnNormal");
    qDebug() << "---------------helpBtnNormal" << ui->pushButtonHelp->styleSheet();
    styleButton("flushBtnNormal");
    styleButton("themeBtnNormal");
    if (QWidget* w = widget("cbEmptyImages"); w && has({ "cbEmptyImages" }))
        w->setStyleSheet(at("cbEmptyImages").image);

    // This key carries a bare colour, not a declaration, because QColor parses it. With eight
    // digits the first two are the opacity: #33000000 is black at 51 of 255.
    if (has({ "EmptyBgColor" })) {
        QString colour = at("EmptyBgColor").color;
        if (colour.contains(QStringLiteral("0x"))) {
            colour = hexToHash(colour);
            qDebug() << "-----------EmptyBgColor" << colour;
        }
        const QColor fill(colour);
        ui->noPPTWidget->m_backgroundColor = fill;
        ui->localDefault->m_fillColor = fill;
        ui->remoteDefault->m_fillColor = fill;
        // The colour is written straight into a field, so the repaint has to be asked for here.
        ui->localDefault->update();
        ui->remoteDefault->update();
    }
    if (has({ "dVEmptyImage" })) {
        ui->noPPTWidget->m_picturePath = at("dVEmptyImage").image;
        ui->noPPTWidget->update();
    }
    if (has({ "lessonNameTextColor" })) {
        // The value is a full declaration, so color:0xFFFFFF; becomes color:#FFFFFF; and can be
        // used as a sheet directly.
        const QString lesson = hexToHash(at("lessonNameTextColor").color);
        qDebug() << "-----------lessonNameTextColor" << lesson;
        ui->labelClass->setStyleSheet(lesson);
        // The padding is repeated with each theme because the new sheet drops the old one.
        ui->labelLevel->setStyleSheet(QStringLiteral("padding-top:4px;") + lesson);
        ui->labelUnit->setStyleSheet(QStringLiteral("padding-top:4px;") + lesson);
    }
    // Only the key for this student's sex is looked up, as both photos belong to the same widget
    // and the second would overwrite the first.
    const char* studentPhoto = m_studentIsMale ? "sVEmptyImageM" : "sVEmptyImageF";
    if (has({ studentPhoto })) {
        ui->localDefault->photo()->setPhotoName(at(studentPhoto).image);
        ui->localDefault->photo()->update();
    }
    if (has({ "tVEmptyImageF" })) {
        ui->remoteDefault->photo()->setPhotoName(at("tVEmptyImageF").image);
        ui->remoteDefault->photo()->update();
    }
    // The chat box may not exist. It receives the complete background declaration, not a bare
    // colour.
    if (m_chatBox && has({ "chatBgColor" }))
        m_chatBox->themeStyle(at("chatBgColor").color);
    if (has({ "chatOutBorderColor" })) {
        // Here borderColor is a bare colour for QColor: in the default #4DA085EB the opacity is
        // 0x4D, which is 77 of 255.
        const QString border = at("chatOutBorderColor").borderColor;
        qDebug() << "-----------chatOutBorderColor" << border;
        ui->widgetMainArea->setFrameColor(QColor(border));
        ui->widgetMainArea->update();
    }
    if (m_cameraMaskWidget && has({ "settingColor" })) {
        // The bar is looked up by its object name, and the same name in the selector keeps the
        // style off the bar's children. The theme's colour text must end with a semicolon, as the
        // corner radii follow it directly.
        if (auto* bar = m_cameraMaskWidget->findChild<QWidget*>(QStringLiteral("bottomWidget_")))
            bar->setStyleSheet(QStringLiteral("#bottomWidget_ {") + at("settingColor").color
                + QStringLiteral("border-top-left-radius: 0;border-top-right-radius: 0;border-bottom-right-radius: "
                                 "10px;border-bottom-left-radius: 10px; }"));
    }
    if (has({ "sVTextColor" })) {
        // The value is appended after the property name, so it has to be a bare colour such as
        // rgba(255,255,255).
        const QString text = QStringLiteral("font-weight: 500; color:") + at("sVTextColor").color;
        ui->remoteDefault->nameLabel()->setStyleSheet(text);
        ui->remoteDefault->statusLabel()->setStyleSheet(text);
    }

    if (m_themeWidget)
        m_themeWidget->close();
    update();
    // Emitted once all steps are done, so a directly connected receiver finds the new styles in
    // place.
    emit signal_updateThemeFinished();
    reportLog::qos(QStringLiteral("app_theme_slot_changeTheme"), QString());
}

// m_isSkinning is cleared only after slot_changeTheme returns, so a receiver called directly by
// signal_updateThemeFinished still sees the earlier value.
void ClassRoom::slot_defaultTheme()
{
    reportLog::qos(QStringLiteral("app_theme_slot_defaultTheme"), QString());
    qDebug() << "-------slot_defaultTheme";
    slot_changeTheme(m_keyWidgets);
    ThemeManager::getInstance()->m_isSkinning = false;
}

// Shows a page over the whole screen and returns it for chaining. The pointer is taken by
// reference, so a new page is stored in the caller's member and reused by the next call until that
// member is reset to null.
template <class Page> static Page* showProgressPage(Page*& page, QWidget* screen)
{
    if (!page)
        page = new Page(screen);
    // Set on each call, as the screen may have been resized since the page was last shown.
    page->setGeometry(0, 0, screen->width(), screen->height());
    page->show();
    page->raise();
    return page;
}

// Acts on 30 and 60 alone and ignores other values. The page is created at 30; a 60 without a page
// is only reported. The step to 100 is made by slot_setForceTheme.
void ClassRoom::slot_updatingTheme(int progress)
{
    if (progress == 30) {
        showProgressPage(m_updatingTheme, this)->setProgressValue(30);
        reportLog::qos(QStringLiteral("app_theme_slot_updatingTheme"), QStringLiteral("progress 30"));
    } else if (progress == 60) {
        if (m_updatingTheme)
            m_updatingTheme->setProgressValue(60);
        reportLog::qos(QStringLiteral("app_theme_slot_updatingTheme"), QStringLiteral("progress 60"));
    }
}

// The same two steps as slot_updatingTheme, on the m_skinning page.
void ClassRoom::slot_skinningProgress(int progress)
{
    if (progress == 30) {
        qDebug() << "------slot_skinningProgress";
        showProgressPage(m_skinning, this)->setProgressValue(30);
        reportLog::qos(QStringLiteral("app_theme_slot_skinningProgress"), QStringLiteral("progress 30"));
    } else if (progress == 60) {
        qDebug() << "-------progress == 60";
        if (m_skinning)
            m_skinning->setProgressValue(60);
        reportLog::qos(QStringLiteral("app_theme_slot_skinningProgress"), QStringLiteral("progress 60"));
    }
}

// Completes whichever page is open and does nothing when neither is. The pointers are set to null
// after the delete, because the progress slots test them and would otherwise use a deleted page.
void ClassRoom::slot_setForceTheme()
{
    if (m_updatingTheme) {
        m_updatingTheme->setProgressValue(100);
        m_updatingTheme->close();
        delete m_updatingTheme;
        m_updatingTheme = nullptr;
        reportLog::qos(QStringLiteral("app_theme_updatingTheme"), QStringLiteral("progress 100"));
    }
    if (m_skinning) {
        m_skinning->setProgressValue(100);
        m_skinning->close();
        delete m_skinning;
        m_skinning = nullptr;
        ThemeManager::getInstance()->m_isSkinning = false;
        reportLog::qos(QStringLiteral("app_theme_skinning"), QStringLiteral("progress 100"));
    }
}

// Both pages are removed before the question is asked, and the box then blocks in its own event
// loop. Both answers delete the theme's folder, so no partly loaded theme is left in it; retry
// also requests the theme again.
void ClassRoom::slot_themeLoadError(int themeId)
{
    reportLog::qos(ThemeEvent, QStringLiteral("themeId: %1").arg(themeId));
    if (m_updatingTheme) {
        m_updatingTheme->close();
        delete m_updatingTheme;
        m_updatingTheme = nullptr;
        reportLog::qos(ThemeEvent, QStringLiteral("close updatingTheme UI"));
    }
    // Per box: a box opened meanwhile for another request has its own answer.
    const bool skinningWasOpen = m_skinning != nullptr;
    if (m_skinning) {
        m_skinning->close();
        delete m_skinning;
        m_skinning = nullptr;
        reportLog::qos(ThemeEvent, QStringLiteral("close skinning UI"));
    }

    // For theme 7 this is ThemeItems/7 under cachePath. The answers capture the path by value.
    const QString folder = cachePath + QStringLiteral("/ThemeItems/") + QString::number(themeId);
    QPointer<DialogMessageBox> box = new DialogMessageBox(this);
    box->setBtnText(QStringLiteral("取消"), QStringLiteral("重试"));
    box->setText(QStringLiteral("加载失败，是否重新尝试？"), QString());
    box->setTitle(QStringLiteral("Notice"), QStringLiteral("提示"),
        QStringLiteral("border-image: url(%1);").arg(ResourceNames::MessageBoxBroadcast));
    // The direct connection runs the answer inside the click, while exec is still on the stack.
    // With this as context, the connection ends if the screen is destroyed.
    connect(
        box, &DialogMessageBox::signal_clickedBtnLeft, this,
        [themeId, folder] {
            reportLog::qos(ThemeEvent, QStringLiteral("click cancle btn"));
            qDebug() << "--------click----cancle";
            ThemeManager* service = ThemeManager::getInstance();
            service->terminateDownloadThread();
            qDebug() << "--------themeId" << themeId;
            qDebug() << "--------path" << folder;
            service->DeleteDirectory(folder);
        },
        Qt::DirectConnection);
    connect(
        box, &DialogMessageBox::signal_clickedBtnRight, this,
        [this, themeId, folder, skinningWasOpen] {
            qDebug() << "-----------flag" << (skinningWasOpen ? "false" : "true");
            reportLog::qos(ThemeEvent, QStringLiteral("click retry btn"));
            // m_skinning was reset above, so the captured flag decides which page comes back.
            if (!skinningWasOpen) {
                qDebug() << "-----------m_updatingTheme";
                showProgressPage(m_updatingTheme, this);
                reportLog::qos(ThemeEvent, QStringLiteral("show updatingTheme UI"));
            } else {
                qDebug() << "-----------m_skinning";
                if (!m_skinning)
                    qDebug() << "-----------m_skinning-----null";
                showProgressPage(m_skinning, this);
                reportLog::qos(ThemeEvent, QStringLiteral("show skinning UI"));
            }
            ThemeManager* service = ThemeManager::getInstance();
            // The order matters: a download still running could write into the folder after it was
            // deleted, and the new request must start from an empty place.
            service->terminateDownloadThread();
            qDebug() << "-----------DeleteDirectory" << themeId;
            service->DeleteDirectory(folder);
            service->slot_themeInfoListRequest(themeId);
        },
        Qt::DirectConnection);

    // The nested loop may see the main window leave the class and delete this screen (and the box with it).
    const QPointer<ClassRoom> self(this);
    box->exec();
    if (!self)
        return;
    // The QPointer is null if the box is already gone, and deleting null does nothing. Otherwise
    // each failure would leave one more box as a child of the screen.
    delete box.data();
}
