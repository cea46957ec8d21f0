/*
 * Lays out classes as cards on pages of one to three and passes the user's choices on as signals.
 * The constructor clears the photo folder, builds the header and arrows and asks MvpEntry for the
 * list; the answer arrives in onClassList, which leads to cards, an empty panel or a failure
 * panel. Cards live in m_cards and move between the throwaway pages in m_pages when a new width
 * changes the number per page. The two bubbles are created on first use and then reused. The
 * refresh limit is kept in process-wide state, not in the widget.
 */
#include "MVPClassWidget.h"

#include "DialogChooseChild.h"
#include "DialogMVPNotice.h"
#include "FileManager.h"
#include "MVPClassInfo.h"
#include "MvpEntry.h"
#include "MvpResources.h"
#include "SchedulePage.h"
#include "ThemeManager.h"
#include "Ui_MVPClassWidget.h"
#include "reportLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

const char kEvent[] = "app_MVP_MVPClassWidget";
const char kPhotoFolder[] = "MVPTeacherPhoto";

std::function<qint64()>& refreshClock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 refreshNow()
{
    return refreshClock() ? refreshClock()() : QDateTime::currentMSecsSinceEpoch();
}

// One for the whole process: a refresh on a new screen counts against the last one passed on.
bool& refreshedOnce()
{
    static bool once = false;
    return once;
}

qint64& lastRefresh()
{
    static qint64 last = 0;
    return last;
}

void qos(const char* id, const QString& text = QString())
{
    reportLog::qos(QLatin1String(id), text);
}

// An unknown status falls to type 2, not started. The time is shown in the machine's zone: a class
// at 10:00 UTC reads 18:00 at UTC+8, and an invalid date gives an empty text. Lesson 3 and unit 5
// make the name "3 5".
MVPClassInfo cardInfo(const MvpClassInfo& entry)
{
    MVPClassInfo info;
    if (entry.status == QLatin1String("FINISHED"))
        info.type = 0;
    else if (entry.status == QLatin1String("STARTED"))
        info.type = 1;
    else
        info.type = 2;
    info.classId = entry.classId;
    info.studentId = entry.studentId;
    info.className = entry.lessonNumber + QLatin1Char(' ') + entry.unitNumber;
    info.classTime = entry.scheduledDateTime.toLocalTime().toString(QStringLiteral("hh:mm"));
    info.teacherAvatar = entry.teacherAvatar;
    info.teacherName = entry.teacherName;
    return info;
}

QString photoFolder(const QString& name)
{
    // Without a cache path the result is empty and callers stop; a bare join would name a folder
    // at the root of the disk.
    return cachePath.isEmpty() ? QString() : cachePath + QLatin1Char('/') + name;
}

} // namespace

MVPClassWidget::MVPClassWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_MVPClassWidget>())
{
    MvpResources::init();
    qos(kEvent);
    ui->setupUi(this);
    // Drops photos left by an earlier screen; the folder itself stays, and the next call covers
    // the case where there is none yet.
    DeleteDir(QLatin1String(kPhotoFolder));
    CreateTeacherPhotoDir(QLatin1String(kPhotoFolder));
    connect(ui->pushButton_back, &QPushButton::clicked, this, &MVPClassWidget::slot_backBtn);
    connect(ui->pushButton_notice, &QPushButton::clicked, this, &MVPClassWidget::slot_noticeBtn);
    connect(ui->pushButton_refresh, &QPushButton::clicked, this, &MVPClassWidget::slot_refreshBtn);
    connect(ui->pushButton_switchChild, &QPushButton::clicked, this, &MVPClassWidget::slot_switchChildBtn);
    ui->label_title->setAlignment(Qt::AlignCenter);

    m_prePage = new QPushButton(ui->prePageWidget);
    m_prePage->setObjectName(QStringLiteral("prePageButton"));
    m_nextPage = new QPushButton(ui->nextPageWidget);
    m_nextPage->setObjectName(QStringLiteral("nextPageButton"));
    for (auto [button, stem] : { std::pair<QPushButton*, const char*>(m_prePage, "prePage"),
             std::pair<QPushButton*, const char*>(m_nextPage, "nextPage") }) {
        button->setFixedSize(70, 84);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(Ui_MVPClassWidget::looks(stem));
        showButton(button, false);
    }
    connect(m_prePage, &QPushButton::clicked, this, &MVPClassWidget::showPreviousPage);
    connect(m_nextPage, &QPushButton::clicked, this, &MVPClassWidget::showNextPage);

    MvpEntry* entry = MvpEntry::shared();
    // Queued, so even an answer emitted during queryClassInfo is handled after the constructor
    // returns, when the creator has had the chance to connect its own slots.
    connect(entry, &MvpEntry::signal_MvpClassList, this, &MVPClassWidget::onClassList, Qt::QueuedConnection);
    entry->queryClassInfo();
}

MVPClassWidget::~MVPClassWidget()
{
    qos("app_MVP_~MVPClassWidget");
}

void MVPClassWidget::setRefreshClockForTest(std::function<qint64()> clock)
{
    refreshClock() = std::move(clock);
    // Forgetting the last refresh lets the next one through, whatever time the new clock starts
    // at.
    refreshedOnce() = false;
}

void MVPClassWidget::onClassList(bool success, QList<MvpClassInfo> list)
{
    if (!success) {
        qos("mvp_class_query", QStringLiteral("failed!"));
        // Cards of an earlier answer stay; a screen without any says the list failed, and refresh is the way on.
        if (m_cards.isEmpty())
            showPanel(QStringLiteral("classListFailedWidget"), QStringLiteral("课程加载失败，请点击刷新重试"));
        return;
    }
    if (list.isEmpty()) {
        qos("mvp_class_query", QStringLiteral("class empty"));
        noClassLayout();
        return;
    }
    qos("mvp_class_query", QStringLiteral("class count %1").arg(list.size()));
    initEmergencyClassWidget(std::move(list));
}

void MVPClassWidget::initEmergencyClassWidget(QList<MvpClassInfo> list)
{
    qos(kEvent, QStringLiteral("initEmergencyClassWidget"));
    QList<MVPClassInfo> infos;
    infos.reserve(list.size());
    for (const MvpClassInfo& entry : list)
        infos.append(cardInfo(entry));
    for (QWidget* page : m_pages) {
        ui->stackedWidget->removeWidget(page);
        page->deleteLater();
    }
    m_pages.clear();
    // Cards are deleted at once and pages later: a dying card leaves its parent page, so the page
    // does not delete it a second time.
    qDeleteAll(m_cards);
    m_cards.clear();
    if (m_noClass) {
        m_noClass->deleteLater();
        m_noClass = nullptr;
    }
    for (const MVPClassInfo& info : infos) {
        auto* card = new SchedulePage(info, this);
        connect(card, &SchedulePage::signal_enterClassRoom, this, [this](const QString& classId) {
            emit signal_enterClassRoom(classId);
            qos("app_MVP_MVPClassWidget_signal_enterClassRoom", QStringLiteral("classId: %1").arg(classId));
        });
        m_cards.append(card);
    }
    // Forces new pages even when the number per page is unchanged, as the old pages are gone.
    m_cardsReplaced = true;
    _adjustClassPageItem();
}

void MVPClassWidget::noClassLayout()
{
    qos("app_MVP_noClassLayout");
    showPanel(QStringLiteral("noClassWidget"), QStringLiteral("快让爸爸妈妈帮忙约课吧～"));
}

void MVPClassWidget::showPanel(const QString& name, const QString& text)
{
    if (m_noClass)
        m_noClass->deleteLater();
    m_noClass = new QWidget(this);
    m_noClass->setObjectName(name);
    // The header keeps the top 88 pixels: a screen 700 high leaves 612 for the panel.
    m_noClass->setGeometry(0, 88, width(), height() - 88);
    auto* layout = new QVBoxLayout(m_noClass);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    auto* pictureRow = new QHBoxLayout();
    pictureRow->addStretch();
    auto* picture = new QLabel(m_noClass);
    picture->setObjectName(QStringLiteral("label_noClass"));
    picture->setFixedSize(300, 300);
    picture->setStyleSheet(QStringLiteral("border-image:url(:/new/icon/image/MVP/noClass.png);"));
    pictureRow->addWidget(picture);
    pictureRow->addStretch();
    layout->addLayout(pictureRow);
    layout->addSpacing(4);
    auto* line = new QLabel(text, m_noClass);
    line->setObjectName(QStringLiteral("label_noClassText"));
    line->setStyleSheet(QStringLiteral("font-size:20px;font-weight:400;color:#FFFFFF;"));
    layout->addWidget(line, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_noClass->show();
}

void MVPClassWidget::_adjustClassPageItem()
{
    if (m_cards.isEmpty())
        return;
    // 160 pixels are set aside and each card counts 300: a width of 400 gives 0, raised to 1; 900
    // gives 2; 1060 gives 3; wider screens stay at 3.
    const int n = qBound(1, (width() - 160) / 300, 3);
    // A resize that keeps the number ends here, which also leaves the user on the current page; a
    // rebuild goes back to the first.
    if (n == m_perPage && !m_cardsReplaced)
        return;
    ui->stackedWidget->hide();
    for (QWidget* page : m_pages) {
        ui->stackedWidget->removeWidget(page);
        // The cards stay: they move to the new pages.
        for (SchedulePage* card : m_cards)
            if (card->parentWidget() == page)
                card->setParent(this);
        // Deleting a page deletes its children, so no card may still be in it at this point.
        page->deleteLater();
    }
    m_pages.clear();
    ui->stackedWidget->show();
    m_perPage = n;
    m_cardsReplaced = false;

    // Seven cards at three per page give pages starting at 0, 3 and 6; qMin cuts the last one to a
    // single card.
    for (int first = 0; first < m_cards.size(); first += n) {
        auto* page = new QWidget(this);
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch();
        for (int i = first; i < qMin(first + n, m_cards.size()); ++i) {
            if (i > first)
                layout->addSpacing(40);
            layout->addWidget(m_cards[i]);
            // A change of parent hides a widget, so the card is shown again.
            m_cards[i]->show();
        }
        layout->addStretch();
        ui->stackedWidget->addWidget(page);
        m_pages.append(page);
    }
    ui->stackedWidget->setCurrentIndex(0);
    showButton(m_prePage, false);
    showButton(m_nextPage, m_pages.size() > 1);
}

void MVPClassWidget::showButton(QPushButton* button, bool shown)
{
    button->setVisible(shown);
    button->setEnabled(shown);
}

void MVPClassWidget::showPreviousPage()
{
    const int i = ui->stackedWidget->currentIndex();
    const int c = ui->stackedWidget->count();
    if (i > 0) {
        ui->stackedWidget->setCurrentIndex(i - 1);
        showButton(m_prePage, i - 1 > 0);
        showButton(m_nextPage, c > 1);
    } else {
        showButton(m_prePage, false);
        showButton(m_nextPage, c > 0);
    }
}

void MVPClassWidget::showNextPage()
{
    const int i = ui->stackedWidget->currentIndex();
    const int c = ui->stackedWidget->count();
    if (i + 1 < c) {
        ui->stackedWidget->setCurrentIndex(i + 1);
        showButton(m_prePage, true);
        // With three pages, moving from index 0 to 1 keeps the arrow, as 1 < 2; moving on to 2
        // hides it.
        showButton(m_nextPage, i + 1 < c - 1);
    } else {
        showButton(m_prePage, c > 0);
        showButton(m_nextPage, false);
    }
}

void MVPClassWidget::slot_backBtn()
{
    qos(kEvent, QStringLiteral("slot_backBtn"));
    emit signal_MVPClassBackBtnClicked();
}

void MVPClassWidget::slot_noticeBtn()
{
    if (m_notice && !m_notice->isHidden())
        return;
    if (!m_notice)
        m_notice = new DialogMVPNotice(this);
    qos(kEvent, QStringLiteral("slot_noticeBtn"));
    // The text goes in before show(), because the note is measured and put on the label in a
    // resize event.
    m_notice->ShowLayout_MVPNotice(MvpEntry::shared()->getMVPNotice());
    placeNotice();
    m_notice->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_notice->show();
    qos("app_MVP_showDialogMVPNotice");
}

void MVPClassWidget::placeNotice()
{
    const QRect button = ui->pushButton_notice->geometry();
    // QRect::bottom() is one less than the real lower edge, hence the + 1: a button at y 20 with
    // height 40 has bottom 59, and the bubble starts at 90, 30 pixels below it.
    m_notice->move(button.left() - 167, button.bottom() + 1 + 30);
}

void MVPClassWidget::placeChooser()
{
    const QRect button = ui->pushButton_switchChild->geometry();
    m_chooser->move(button.left(), button.bottom() + 1 + 6);
}

void MVPClassWidget::slot_refreshBtn()
{
    qos(kEvent, QStringLiteral("slot_refreshBtn"));
    const qint64 now = refreshNow();
    // Whole seconds are compared: 2999 ms counts as 2 and is dropped, 3000 ms passes. A dropped
    // click leaves lastRefresh alone, so repeated clicking does not prolong the wait.
    if (refreshedOnce() && (now - lastRefresh()) / 1000 <= 2)
        return;
    refreshedOnce() = true;
    lastRefresh() = now;
    emit signal_refreshBtn();
}

void MVPClassWidget::slot_switchChildBtn()
{
    if (m_chooser && !m_chooser->isHidden()) {
        m_chooser->close();
        return;
    }
    if (!m_chooser) {
        m_chooser = new DialogChooseChild(this);
        // Connected once, together with the creation, so reopening the bubble does not make one
        // confirmation emit twice.
        connect(m_chooser, &DialogChooseChild::signal_choosechild_ok, this, [this] {
            m_chooser->close();
            emit signal_choosechild_ok();
        });
    }
    qos(kEvent, QStringLiteral("slot_switchChildBtn"));
    MvpEntry* entry = MvpEntry::shared();
    for (const auto& [studentId, studentName] : entry->getStudentList())
        qos("app_MVP_switchChild", QStringLiteral("studentId: %1, studentName: %2").arg(studentId, studentName));
    m_chooser->ShowLayout_ChooseChild(entry->getStudentList());
    placeChooser();
    m_chooser->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_chooser->show();
}

void MVPClassWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/new/icon/image/MVP/background.png")));
}

void MVPClassWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ui->stackedWidget->setFixedHeight(410);
    // Both bubbles are null until first opened; an existing one has to follow its header button.
    if (m_chooser)
        placeChooser();
    if (m_notice)
        placeNotice();
    _adjustClassPageItem();
}

void MVPClassWidget::DeleteDir(const QString& name)
{
    const QString path = photoFolder(name);
    if (path.isEmpty() || !QDir(path).exists())
        return;
    removeFolderContent(path);
    qos("app_MVP_MVPClassWidget_DeleteDir", QStringLiteral("path: %1").arg(path));
}

void MVPClassWidget::CreateTeacherPhotoDir(const QString& name)
{
    const QString path = photoFolder(name);
    qos("app_MVP_MVPClassWidget_createStudentPhototDir", QStringLiteral("path: %1").arg(path));
    if (path.isEmpty())
        return;
    macos::makeFolder(QFile::encodeName(path).toStdString(), false);
}

// Works depth first and returns false when there is no folder to empty; true means that the walk
// was made, not that every entry went.
bool MVPClassWidget::removeFolderContent(const QString& path)
{
    QDir dir(path);
    if (path.isEmpty() || !dir.exists())
        return false;
    // Links are removed, never followed; what cannot be removed is skipped, so the walk always ends.
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() follows links, so a link to a folder must be caught first or the walk would
        // empty its target.
        if (entry.isSymLink() || !entry.isDir()) {
            QFile::remove(entry.absoluteFilePath());
        } else {
            removeFolderContent(entry.absoluteFilePath());
            // rmdir takes empty folders only, hence the recursion before it; a folder with a
            // leftover inside stays.
            dir.rmdir(entry.fileName());
        }
    }
    return true;
}
