#pragma once
#include "CameraListInfo.h"
#include "ClassInfo.h"
#include "ClassRoomServiceGet.h"
#include "DeviceBase.h"
#include "DeviceStatus.h"
#include "EnterNaRoomErrorCode.h"
#include "MicListInfo.h"
#include "NaClassType.h"
#include "ThemeCategory.h"
#include "TobrinHelpImpl.h"
#include "WidgetStyleInfo.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class CCameraMaskWidget;
class CameraOpenError;
class CefView;
class ChatBox;
class ClassHelpManager;
class ClassSignalLink;
class DialogDeviceSetting;
class DialogForceQuitRoom;
class DialogMessageBox;
class DialogRemoteCheckSpeaker;
class DialogRoomUserKickOff;
class DialogStartEffects;
class ForbidTheme;
class PPTDownloadManager;
class ProjectDemoPopWidget;
class QNetworkReply;
class RemoteCameraMaskWidget;
class RoomAuthWorker;
class Skinning;
class SwitchWidget;
class ThemeWidget;
class Ui_ClassRoom;
class UpdatingTheme;

// The native classroom screen: the one receiver of every classroom event. Its members are kept by concern:
// ClassRoom.cpp builds, lays out and drives the controls; ClassRoomEvents.cpp routes the classroom events;
// ClassRoomEntry.cpp, ClassRoomExit.cpp, ClassRoomRequests.cpp, ClassRoomPoll.cpp, ClassRoomSlides.cpp,
// ClassRoomCourseware.cpp, ClassRoomInClass.cpp, ClassRoomDevices.cpp and ClassRoomThemes.cpp hold the rest.
class ClassRoom : public QFrame
{
    Q_OBJECT
public:
    explicit ClassRoom(QWidget* parent = nullptr);
    ~ClassRoom() override;

    // Entry (ClassRoomEntry.cpp).
    void BeginEnterClassRoom(QString type, QString userId, QString classId, QString authorization);
    static void ParseDuobeiClassInfo(const std::string& query);
    void InitOrvale(const QString& options);
    void notifyEnterRoomResult(EnterNaRoomErrorCode code, QString message);
    static QString _classRoomInterfaceURLDomain();
    // Forgets the cached classroom and class-events service addresses (tests of several services in one process).
    static void resetInterfaceDomainForTests();
    static void resetTobrinDomainForTests();
    void OnInitCoreSuc();
    void stopClassRoomTemp();

    // Ways out (ClassRoomExit.cpp).
    void reFreshClassRoom();
    void SwitchLineClassRoom(const QString& lineCode);

    // Requests and status (ClassRoomRequests.cpp).
    void requestRoomUserInfo();
    void requestStarStatus();
    void requestClassTitle();
    void requestHelpIssues();
    void requestThemeCategory();
    static QString _classRoomTobrinQueryDomain();
    qint64 currentServerTimeStamp() const;
    qint64 timeToStartClass() const;
    qint64 timeToEndClass() const;
    bool isNowClassTime() const;
    void starNumberChanged(bool animate);
    void initUI_Star();
    void clearClassRoomUI();
    void adjustFontSize();
    static void deleteStudentAndTeacherPhoto();

    // Layout (ClassRoom.cpp).
    void setWidgetPosition(QSize size);
    void tipsWidget();

    // Class-events poll (ClassRoomPoll.cpp).
    void startTobrinQueryInterface(bool start);
    void tobrinHelpChanged(bool teacherChanged, bool studentChanged);

    // Local devices (ClassRoomDevices.cpp).
    void showDeviceOpenError();
    void SetVideoStatus(DeviceStatus status);
    void SetMicStatus(DeviceStatus status);
    // Closes the open device of that kind, waits for its close and opens the chosen one. False when the screen was
    // stopped or deleted meanwhile: then the caller must not touch it any more.
    bool switchCurrentDevice(const __tagDeviceBase& device, int kind, bool force);

    // Slides (ClassRoomSlides.cpp).
    void DisplayPPT(const QString& docId, int pageIndex, int slideCount);
    void sendPPTDrawLine(const QString& line);

    // Interactive courseware (ClassRoomCourseware.cpp).
    void createDynamicCoursewareWidget(const QString& coursewareUrl, const QString& pptId, const QString& containerUrl);
    void createDynamicCoursewareWidget_bz(const QString& sn);
    void destoryDynamicCoursewareWidget();
    // The slide page with this file, the lines cleared; made current unless the project picture covers it.
    void showSlidePage(const QString& PPTName);
    // Deletes the slide download manager (and, when asked, the slide cache below it).
    void releaseSlideCache(bool removeFiles);
    // The own line's container address: domain, then the courseware route with sn and the class, user and room
    // ids, each value percent-encoded.
    QString _buildBZCoursewareUrl(const QString& domain, const QString& sn) const;
    // The outside vendor's container address for this class; empty without a "dcwHost".
    QString vendorContainerUrl() const;
    // Test seams: the own line's container page (empty: the one beside the program) and the process-wide index
    // of the own line's courseware domain.
    static void setOwnContainerPageForTests(const QString& url);
    static void resetCoursewareDomainIndexForTests();

    // Skins (ClassRoomThemes.cpp).
    void initKeyWidgets();

    // Observations for tests and the main window.
    Ui_ClassRoom* form() const { return ui; }
    QString classId() const { return m_classId; }
    void setClassIdsForTests(const QString& classId, const QString& userId)
    {
        m_classId = classId;
        m_userId = userId;
    }
    int enterCount() const { return m_enterCount; }
    int starNum() const { return m_starNum; }
    DeviceStatus videoStatus() const { return m_videoStatus; }
    qint64 serverTimeOffset() const { return m_serverTimeOffset; }
    void setServerTimeOffset(qint64 offset) { m_serverTimeOffset = offset; }
    ClassInfo& classInfo() { return m_classInfo; }
    void setLineType(NaClassType line) { m_lineType = line; }
    int helpIssuesState() const { return m_helpIssuesState; }
    bool studentIsMale() const { return m_studentIsMale; }
    const QList<ThemeCategory>& themeCategories() const { return m_themeCategoryList; }
    bool projectDemoShowing() const { return m_projectDemoShowing; }
    void setProjectDemoShowingForTests(bool showing) { m_projectDemoShowing = showing; }
    PPTDownloadManager* slideManager() const { return m_pptDownloadManager; }
    void setPPTShowType(int showType) { m_pptShowType = showType; }
    int pptShowType() const { return m_pptShowType; }
    CefView* coursewareView() const { return m_dynamicCoursewareView; }
    bool coursewareReady() const { return m_dynamicCoursewareReady; }
    int heldCoursewareEvents() const { return m_pendingCoursewareEvents.size(); }
    // At most this many courseware events wait for the page; beyond it the oldest go.
    static constexpr int MaxHeldCoursewareEvents = 200;
    const Tobrin_Help_Impl& teacherHelp() const { return m_teacherHelp; }
    void setTeacherHelp(const Tobrin_Help_Impl& help) { m_teacherHelp = help; }
    const Tobrin_Help_Impl& studentHelp() const { return m_studentHelp; }
    DialogForceQuitRoom* forceQuitDialog() const { return m_dialogForceQuitRoom; }
    bool helpNoticeTimerActive() const { return m_helpInfoTimer.isActive(); }
    bool pollRunning() const { return m_tobrinQueryTimer.isActive(); }
    void setVideoStatus(DeviceStatus status) { m_videoStatus = status; }
    bool isStopping() const { return m_stopping; }
    void setStopping(bool stopping) { m_stopping = stopping; }
    int enterStep() const { return type; }
    bool isInClass() const { return m_inClass; }
    bool initTimerRunning() const { return m_initTimerId != 0; }
    QString startRoomOptions() const { return m_startRoomOptions; }
    NaClassType lineType() const { return m_lineType; }
    DeviceStatus micStatus() const { return m_micStatus; }
    void setMicStatus(DeviceStatus status) { m_micStatus = status; }
    const __tagDeviceBase& currentCamera() const { return m_curCamera; }
    const __tagDeviceBase& currentMic() const { return m_curMic; }
    void setCurrentDevices(const __tagDeviceBase& camera, const __tagDeviceBase& mic)
    {
        m_curCamera = camera;
        m_curMic = mic;
    }
    void setRemoteControlRequest(const QString& uid, const QString& localId)
    {
        m_remoteControlUid = uid;
        m_remoteControlLocalId = localId;
    }
    CameraOpenError* deviceErrorNotice() const { return m_cameraOpenError; }
    DialogDeviceSetting* deviceSettingDialog() const { return m_deviceSetting; }
    void setLeaveReasonsForTests(const QString& lineCode, bool refresh, bool sdkCrash, bool switchFlash)
    {
        m_switchLineCode = lineCode;
        m_leaveForRefresh = refresh;
        m_leaveForSdkCrash = sdkCrash;
        m_leaveForSwitchFlash = switchFlash;
    }
    ChatBox* chatBox() const { return m_chatBox; }
    ClassSignalLink* signalLink() const { return m_signalLink; }
    CCameraMaskWidget* cameraMask() const { return m_cameraMaskWidget; }
    RemoteCameraMaskWidget* remoteCameraMask() const { return m_remoteCameraMaskWidget; }
    int remoteVideoStatus() const { return m_remoteVideoStatus; }
    bool remoteVideoWatchRunning() const { return m_remoteVideoTimer.isActive(); }
    int remoteVideoWatchRuns() const { return m_remoteVideoWatchRuns; }
    DialogMessageBox* remoteControlQuestion() const { return m_remoteControlRequest; }
    DialogRemoteCheckSpeaker* speakerCheck() const { return m_remoteCheckSpeaker; }
    DialogRoomUserKickOff* kickOffNotice() const { return m_roomUserKickOff; }
    ProjectDemoPopWidget* projectDemoTip() const { return m_projectDemoPopWidget; }
    ClassHelpManager* helpManager() const { return m_classHelpManager; }
    Tobrin_Help_Impl& studentHelp() { return m_studentHelp; }
    DialogMessageBox* helpTimeNotice() const { return m_helpTimeMessageBox; }
    DialogStartEffects* starEffects() const { return m_starEffects; }
    SwitchWidget* switchWidget() const { return m_switchWidget; }
    ThemeWidget* themeWidget() const { return m_themeWidget; }
    ForbidTheme* forbidTheme() const { return m_forbidTheme; }
    QMap<QString, WidgetStyleInfo> keyWidgets() const { return m_keyWidgets; }

public slots:
    // Entry.
    void slot_getRoomAuthBrowserResult(QNetworkReply* reply);
    void slot_enterClassResult(QString classid, bool bSuccess, int errCode, const QString& msg);
    void slot_delayOpenDevice();
    // Ways out.
    void slot_btnLeaveRoom_clicked();
    void slot_todoAfterExitRoomSuccess();
    void slot_leaveClassResult();
    void slot_switchFlash_clicked();
    // Controls.
    void slot_closeButton_clicked();
    void slot_btnRefresh_clicked();
    void slot_btnHelp_clicked();
    void slot_btnSwitch_clicked();
    void slot_btnTheme_clicked();
    void onPPTLineToTeacher(QString PPTLine);
    void onReloadPPTBtn();
    void slot_btnOpenVideo_clicked();
    // Requests.
    void studentPhotoReplyFinished(QNetworkReply* reply);
    void teacherPhotoReplyFinished(QNetworkReply* reply);
    // Class-events poll.
    void slot_tobrinQuery();
    // Local devices.
    void slot_getDeviceListInfo(CameraListInfo cameraList, MicListInfo micList);
    void slot_openVideoResult(const std::string& type);
    void slot_openAudioResult(const std::string& type);
    void slot_btnSetting_clicked(bool isCamError = false, bool isMicError = false);
    void slot_checkBZRemoteVideoClose();
    // Slides.
    void onDisplayLoadedPPT(int pageIndex, QString docId, int slideCount, QString PPTName);
    void slot_PPTDownloadError(int pageIndex, QString docId, int slideCount);
    void onSlideLoadFailed(QString PPTName);
    // Interactive courseware.
    void slot_dynamicCoursewareDCWContainerReady(CefView* view);
    void slot_dynamicCoursewareDBContainerCMDToOrvale(QString cmd);
    void slot_dynamicCoursewareOnBeforeClose(CefView* view);
    void slot_dynamicCoursewareDestoryed(QObject* object);
    // Skins.
    void slot_changeTheme(QMap<QString, WidgetStyleInfo> keyWidgets);
    void slot_defaultTheme();
    void slot_updatingTheme(int progress);
    void slot_skinningProgress(int progress);
    void slot_setForceTheme();
    void slot_themeLoadError(int themeId);

signals:
    void signal_enterClassResult(QString classid, bool bSuccess, int errCode, QString msg);
    void signal_leaveClassResult(bool bSuccess, QString msg);
    void signal_leaveClassResultForSwitchFlash(bool bSuccess, QString classid);
    void signal_leaveClassResultForSwitchLine(QString userId, QString classId, QString Authorization, QString lineCode);
    void signal_leaveClassResultForRefresh(QString userId, QString classid, QString Authorization);
    void signal_leaveClassResultForOrvaleSDKCrash(QString userId, QString classid, QString Authorization);
    void signal_getDeviceList(CameraListInfo cameraList, MicListInfo micList);
    void signal_openVideoResultForSetting(std::string type);
    void signal_Waiting_CloseVideo_Finished();
    void signal_Waiting_CloseMic_Finished();
    void signal_updateThemeFinished();
    // The network notice of the signalling link, for the page shown while the screen is entering.
    void signal_signalLinkNotice(bool shown);

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Construction (ClassRoom.cpp).
    void initWidget();
    void setStyle();
    void showHelpOrNotice();

    // Requests (ClassRoomRequests.cpp): path holds %1 for the class id.
    void sendClassRoomRequest(
        const QString& path, bool withStudentId, std::function<void(const ClassRoomServiceGet::Reply&)> handler);

    // Class-events poll (ClassRoomPoll.cpp).
    void handleTobrinReply(const QByteArray& body);
    void onHelpInfoTimeout();
    void showProjectDemo(const QString& path);
    void requestProjectDemo(const QString& address);
    // The slide area's own page (slides, no slides, courseware): shown at once unless the project picture is
    // over it, in which case closing the picture shows it.
    void showInSlideArea(QWidget* page);
    QWidget* slideAreaPage() const;

    // The initialisation timer: started once per entry, killed by core messages, the partial stop and itself.
    void startInitTimer();
    void killInitTimer();

    // Event handlers: enter progress (ClassRoomEntry.cpp).
    void OnSignalEnterRoomSucEvent(QEvent* event);
    void OnAppCoreCommonCBEvent(QEvent* event);
    void OnOrvaleAuthInfoFetchedEvent(QEvent* event);
    void OnOrvaleSdkProcessCrashCBEvent(QEvent* event);
    void OnSignalLinkEvent(QEvent* event);
    // In class (ClassRoomInClass.cpp; the star and device-list steps in ClassRoomEvents.cpp).
    void OnStarEvent(QEvent* event);
    void OnPartnerEnterRoomEvent(QEvent* event);
    void OnPartnerLeaveRoomEvent(QEvent* event);
    void OnClassChatMsgInfoEvent(QEvent* event);
    void OnBoardPPTBroadcastEvent(QEvent* event);
    void OnRoomUserKickOffEvent(QEvent* event);
    void OnRemoteControlRequestEvent(QEvent* event);
    // Answers a remote-control request and asks for the device list that goes to the uid.
    void grantRemoteControl(const QString& uid, const QString& localId);
    void OnRemoteControlDeviceSettingEvent(QEvent* event);
    void OnDeviceOpenCBEvent(QEvent* event);
    void OnDeviceListCBEvent(QEvent* event);
    void OnDeviceCommonCBEvent(QEvent* event);
    void OnVideoDataCBEvent(QEvent* event);
    void OnAudioDataCBEvent(QEvent* event);
    void OnTeacherDeviceOpenEvent(QEvent* event);
    // Slides.
    void OnPPTClearEvent(QEvent* event);
    void OnClassDisplayPPTInfoEvent(QEvent* event);
    // Interactive courseware.
    void OnDynamicCoursewareInfoEvent(QEvent* event);
    void OnDynamicCourseWarePPTStatusEvent(QEvent* event);
    void OnDynamicCoursewareRetrieveEvent(QEvent* event);
    void OnDynamicCoursewareBroadcastEventEvent(QEvent* event);
    void OnDynamicCoursewareInfoEvent_bz(QEvent* event);
    void OnDynamicCoursewarePPTStatusEvent_bz(QEvent* event);
    void OnDynamicCoursewareHistoryEvent_bz(QEvent* event);
    // One call of the page function "cmd" on the courseware view (texts as UTF-8); nothing without a view.
    void sendCoursewareCommand(const QStringList& command);
    // A command event (9012 to 9014) for the page: sent when it is ready, held while it is not, logged without
    // a view.
    void forwardCoursewareCommand(QEvent* event, const char* name, const char* command);
    // An own-line command event: dropped without a view once a page was ready, held until the page is ready.
    bool holdOwnCoursewareEvent(QEvent* event, const char* name);
    void holdCoursewareEvent(QEvent* event, const char* name);
    // The held events to the ready page, in arrival order; or deleted unsent.
    void replayHeldCoursewareEvents();
    void dropHeldCoursewareEvents();
    // The own line's page load failed: the next domain of the list, or back to the first after the last.
    void retryOwnCoursewareDomain(const QString& sn);
    // A message of the own line's page: {"type":"data","content":"{\"msgtype\":..,\"data\":..}"} goes to the
    // signalling framework as courseware status.
    void relayOwnCoursewareStatus(const QString& text);
    // "openBZDynamicSlide" with the own line's address on the domain at domainIndex; false without one or a view.
    bool openOwnCourseware(int domainIndex, const QString& sn);

    // The form and what the classroom events drive.
    Ui_ClassRoom* ui;

    // Entry.
    QString m_enterType;
    QString m_userId;
    QString m_classId;
    QString m_authorization;
    NaClassType m_lineType = NA_CLASS_TYPE_OWN; // until an entry chooses it
    int type = 0; // enter step, 0 to 5
    bool m_inClass = false;
    bool m_signalEntered = false; // this entry's signalling session has entered the room once
    bool m_stopping = false;
    quint64 m_classStops = 0; // counts the stops of the class begun on this screen
    int m_initTimerId = 0;
    QString m_startRoomOptions;
    ClassInfo m_classInfo;
    qint64 m_serverTimeOffset = 0;
    int m_enterCount = 0;
    quint64 m_classRoomIdsToken = 0; // the setting of the public class ids this screen made
    std::shared_ptr<RoomAuthWorker> m_roomAuthWorker;

    // Ways out.
    QString m_switchLineCode;
    bool m_leaveForRefresh = false;
    bool m_leaveForSdkCrash = false;
    bool m_leaveForSwitchFlash = false;

    // Stars and fonts.
    int m_starNum = 0;
    DialogStartEffects* m_starEffects = nullptr;
    int m_baseFontClass = 0;
    int m_baseFontLevel = 0;
    int m_baseFontUnit = 0;
    int m_baseFontNoPPT = 0;
    bool m_firstScaling = true;
    int m_baseWidth = 0;

    // Local devices.
    DeviceStatus m_videoStatus = DEVICE_STATUS_CLOSED;
    DeviceStatus m_micStatus = DEVICE_STATUS_UNAVAILABLE;
    __tagDeviceBase m_curCamera;
    __tagDeviceBase m_curMic;
    __tagCameraListInfo m_cameraList;
    __tagMicListInfo m_micList;
    bool m_settingOpening = false;
    bool m_cameraError = false;
    bool m_micError = false;
    QString m_remoteControlUid;
    QString m_remoteControlLocalId;
    CameraOpenError* m_cameraOpenError = nullptr;
    DialogDeviceSetting* m_deviceSetting = nullptr;
    bool m_studentIsMale = false;

    // In class.
    int m_remoteVideoStatus = 0;
    QTimer m_remoteVideoTimer;
    QElapsedTimer m_remoteFrameAge; // since the teacher's last frame on the own line
    DialogMessageBox* m_remoteControlRequest = nullptr;
    DialogRemoteCheckSpeaker* m_remoteCheckSpeaker = nullptr;
    DialogRoomUserKickOff* m_roomUserKickOff = nullptr;
    ChatBox* m_chatBox = nullptr;
    ClassSignalLink* m_signalLink = nullptr;
    CCameraMaskWidget* m_cameraMaskWidget = nullptr;
    RemoteCameraMaskWidget* m_remoteCameraMaskWidget = nullptr;
    int m_remoteVideoWatchRuns = 0; // times the watch found the teacher's video gone
    // Volume smoothing: the last five levels, the next place and the time of the last refresh (-1: none yet).
    int m_volumeRing[5] = {};
    int m_volumePlace = 0;
    qint64 m_volumeRefreshMs = -1;

    // Slides.
    PPTDownloadManager* m_pptDownloadManager = nullptr;
    QString m_awaitedPPTName;
    int m_failedPageIndex = 0;
    QString m_failedDocId;
    int m_failedSlideCount = 0;
    // The page asked for last.
    QString m_slideDocId;
    int m_slidePageIndex = 0;
    int m_slideCount = 0;
    int m_pptShowType = 0;
    QPointer<QWidget> m_slideAreaPage;
    bool m_projectDemoShowing = false;

    // Interactive courseware.
    CefView* m_dynamicCoursewareView = nullptr;
    bool m_dynamicCoursewareReady = false;
    QList<QEvent*> m_pendingCoursewareEvents; // copies, owned
    bool m_heldCoursewareOverflowLogged = false;

    // Class-events poll and help.
    QTimer m_tobrinQueryTimer;
    QTimer m_helpInfoTimer;
    bool m_projectDemoTipsClosed = false;
    DialogForceQuitRoom* m_dialogForceQuitRoom = nullptr;
    int m_helpNoticeStatus = -1; // the teacher status that started m_helpInfoTimer
    Tobrin_Help_Impl m_teacherHelp;
    Tobrin_Help_Impl m_studentHelp;
    ProjectDemoPopWidget* m_projectDemoPopWidget = nullptr;
    int m_helpIssuesState = 0;
    ClassHelpManager* m_classHelpManager = nullptr;
    DialogMessageBox* m_helpTimeMessageBox = nullptr;

    // Controls and skins.
    SwitchWidget* m_switchWidget = nullptr;
    ThemeWidget* m_themeWidget = nullptr;
    ForbidTheme* m_forbidTheme = nullptr;
    QTimer* m_forbidThemeTimer = nullptr;
    QTimer m_themeTipsTimer; // the "class is about to start" notice of the skin picker
    UpdatingTheme* m_updatingTheme = nullptr;
    Skinning* m_skinning = nullptr;
    QMap<QString, WidgetStyleInfo> m_keyWidgets;
    QList<ThemeCategory> m_themeCategoryList;
};
