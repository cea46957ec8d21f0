/*
 * Keeps picture names and paths as character arrays and offers them again as string lists, grouped
 * by area. The constants in Img are bare names and come back through imageNames(); the rest are
 * full paths. mvpResourcePaths() puts its paths together from a folder, a stem and a state instead
 * of naming each. Nothing ties a constant to its list: a new one has to be added to both by hand,
 * and the two folder constants stand in no list. The constants have internal linkage and the
 * functions are inline, so many source files can include the header.
 */
#pragma once
#include <QLatin1String>
#include <QStringList>

// Every image resource the widgets use, in one place. Names in Img are resolved with getQrcResFullPath
// (":/imgs/<name>" or ":/imgs-2/<name>"); the others are full resource paths.
namespace ResourceNames {

namespace Img {
// Shares its name with the C library's exit(), so it needs its namespace: with Img opened at
// global scope the bare name would be ambiguous.
constexpr char exit[] = "exit";
constexpr char tip_1[] = "tip_1";
constexpr char btn_update_n[] = "btn_update_n";
constexpr char btn_update_s[] = "btn_update_s";
constexpr char btn_update_later_n[] = "btn_update_later_n";
constexpr char btn_update_later_s[] = "btn_update_later_s";
// The close, min and fullscreen buttons each have a triple of _n, _h and _s; the update and
// pop_close buttons have only _n and _s.
constexpr char mac_close_n[] = "mac_close_n";
constexpr char mac_close_h[] = "mac_close_h";
constexpr char mac_close_s[] = "mac_close_s";
constexpr char mac_min_n[] = "mac_min_n";
constexpr char mac_min_h[] = "mac_min_h";
constexpr char mac_min_s[] = "mac_min_s";
constexpr char mac_fullscreen_n[] = "mac_fullscreen_n";
constexpr char mac_fullscreen_h[] = "mac_fullscreen_h";
constexpr char mac_fullscreen_s[] = "mac_fullscreen_s";
constexpr char mac_disa[] = "mac_disa";
constexpr char btn_pop_close_n[] = "btn_pop_close_n";
constexpr char btn_pop_close_s[] = "btn_pop_close_s";
constexpr char pop_shadow[] = "pop_shadow";
// Update dialogs.
constexpr char tip_2[] = "tip_2";
constexpr char tip_3[] = "tip_3";
constexpr char bk_progress[] = "bk_progress";
constexpr char bk_progress_fore[] = "bk_progress_fore";
constexpr char bk_update_ed[] = "bk_update_ed";
constexpr char bk_update_cancel[] = "bk_update_cancel";
} // namespace Img

// Full resource paths of the main program.
constexpr char AppIcon[] = ":/icon/lumovenxo";
// The same name as Img::tip_1, here with its folder written out, so it needs no resolving.
constexpr char ThemeTipIcon[] = ":/imgs/tip_1";
constexpr char MessageBoxQuestion[] = ":/new/icon/image/messagebox/ico_question.png";
constexpr char DlgBtnCancel[] = ":/new/icon/image/dlg_btn_cancel.png";
constexpr char DlgBtnCancelPressed[] = ":/new/icon/image/dlg_btn_cancel_s.png";
constexpr char DlgBtnConfirm[] = ":/new/icon/image/dlg_btn_confirm.png";
constexpr char DlgBtnConfirmPressed[] = ":/new/icon/image/dlg_btn_confirm_s.png";
constexpr char HelpButton[] = ":/new/icon/image/help/button_help.png";
// Here _s marks the hover picture, while for the dialog buttons above it marks the pressed one.
constexpr char HelpButtonHover[] = ":/new/icon/image/help/button_help_s.png";
constexpr char HelpButtonDisabled[] = ":/new/icon/image/help/button_disable.png";

// Full resource paths of the native classroom's frames.
constexpr char WaitingAnimation[] = ":/new/icon/image/waiting.gif";
// Not the same resource as ThemeBackground, whose file has this name too but lies in the themes
// folder.
constexpr char ClassroomBackground[] = ":/new/icon/image/classroom-background.png";
constexpr char CrashRocket[] = ":/new/icon/image/reloadpage/crash_rocket.png";
constexpr char CrashRecoveryNormal[] = ":/new/icon/image/reloadpage/crash_recovery_normal.png";
constexpr char CrashRecoveryHover[] = ":/new/icon/image/reloadpage/crash_recovery_hover.png";

// Full resource paths of the classroom's chat panel, class notices, star reward and project picture.
constexpr char ChatSendActive[] = ":/new/icon/image/send.png";
// The file names do not tell the state: sendMessage.png is the idle picture, send.png the active
// one.
constexpr char ChatSendIdle[] = ":/new/icon/image/sendMessage.png";
constexpr char ChatEmpty[] = ":/new/icon/image/chat.png";
constexpr char ChatBoy[] = ":/new/icon/image/ChatBoy.png";
constexpr char ChatGirl[] = ":/new/icon/image/ChatGirl.png";
// Lower-case c, unlike ChatBoy and ChatGirl: resource paths are case-sensitive, so the spelling
// has to stay as the resource has it.
constexpr char ChatTeacher[] = ":/new/icon/image/chatTeacher.png";
constexpr char ChatFireman[] = ":/new/icon/image/fireman.png";
constexpr char MessageBoxBroadcast[] = ":/new/icon/image/messagebox/ico_boradcast.png";
constexpr char KickOffPicture[] = ":/new/icon/image/ico_kickoff.png";
constexpr char StarBig[] = ":/new/icon/image/star_big.png";
constexpr char Blackboard[] = ":/new/icon/image/bg_blackboard.png";
constexpr char CloseProjectDemo[] = ":/new/icon/image/closeProjectDemo.png";

// Full resource paths of the classroom screen.
constexpr char ButtonBack[] = ":/new/icon/image/button_back.png";
constexpr char ButtonBackPressed[] = ":/new/icon/image/button_back_s.png";
constexpr char StarLight[] = ":/new/icon/image/star_light.png";
constexpr char StarGrey[] = ":/new/icon/image/star_grey.png";
constexpr char ButtonTheme[] = ":/new/icon/image/button_theme.png";
constexpr char ButtonSwitch[] = ":/new/icon/image/button_switch.png";
constexpr char ButtonFireman[] = ":/new/icon/image/button_fireman.png";
constexpr char ButtonRefresh[] = ":/new/icon/image/button_refresh.png";
constexpr char PPTLoading[] = ":/new/icon/image/ppt-loading.png";
constexpr char ReloadPPT[] = ":/new/icon/image/reloadPPT.png";
constexpr char VideoBoy[] = ":/new/icon/image/videoBoy.png";
constexpr char VideoGirl[] = ":/new/icon/image/videoGirl.png";
constexpr char VideoTeacher[] = ":/new/icon/image/videoTeacher.png";

// Full resource paths of the classroom's camera overlay and the speaker test.
constexpr char LocalVideoFolder[] = ":/new/icon/image/localVideo/";
// Repeats the text of LocalVideoFolder, since only literals, not named arrays, join at compile
// time; moving the folder means changing all three lines.
constexpr char LocalVideoCamera[] = ":/new/icon/image/localVideo/camera.png";
constexpr char LocalVideoSetting[] = ":/new/icon/image/localVideo/setting.png";
constexpr char SpeakerTriangle[] = ":/new/icon/image/Triangle.png";
constexpr char SpeakerRectangle[] = ":/new/icon/image/Rectangle.png";
constexpr char IconTip[] = ":/new/icon/image/icon_tip.png";

// Full resource paths of the classroom's help popups and help banner (the tick is shared with the device pages).
constexpr char HelpIssueMark[] = ":/new/icon/image/helpIcon.png";
constexpr char TickMark[] = ":/new/icon/image/right.png";
constexpr char HelpAlarm[] = ":/new/icon/image/helpAlarm.png";

// Full resource paths of the device settings and the device error notice.
constexpr char DeviceSettingIcon[] = ":/new/icon/image/setting.png";
constexpr char DeviceListArrow[] = ":new/icon/image/arrowdown.png";
constexpr char VideoEmptyBoy[] = ":/new/icon/image/VEmptyImageM.png";
constexpr char VideoEmptyGirl[] = ":/new/icon/image/VEmptyImageF.png";
constexpr char WarningMark[] = ":/new/icon/image/warning.png";
constexpr char EnsureButton[] = ":/new/icon/image/ensure.png";
constexpr char EnsureButtonPressed[] = ":/new/icon/image/ensure_s.png";

// Full resource paths of the skin picker and the skin progress pages.
constexpr char ThemeClose[] = ":/new/icon/image/themes/close.png";
// Capital P here, but the stem in mvpResourcePaths() is prePage: two files in two folders.
constexpr char ThemePrePage[] = ":/new/icon/image/themes/PrePage.png";
constexpr char ThemeNextPage[] = ":/new/icon/image/themes/NextPage.png";
constexpr char ThemeSelected[] = ":/new/icon/image/themes/selected.png";
constexpr char ThemeNew[] = ":/new/icon/image/themes/NEW.png";
constexpr char ThemeLoadPreview[] = ":/new/icon/image/themes/loadPreTheme.png";
constexpr char ThemeDefaultPreview[] = ":/new/icon/image/themes/default-theme.png";
constexpr char ThemeBackground[] = ":/new/icon/image/themes/classroom-background.png";
constexpr char ThemeDino[] = ":/new/icon/image/themes/themeDino.gif";

// Full resource paths of the emergency class list, its cards and its dialogs.
constexpr char MvpFolder[] = ":/new/icon/image/MVP/";

// Joins every stem with every state, then adds the pictures that have no states: 10 * 3 + 6 = 36
// paths. The first is ":/new/icon/image/MVP/back_normal.png". A stem added to the first loop
// therefore needs all three files, and a picture without states belongs in the second.
inline QStringList mvpResourcePaths()
{
    QStringList paths;
    for (const char* stem : { "back", "switchChild", "notice", "refresh", "prePage", "nextPage", "btn_enterClassroom",
             "btn_goToClass", "btn_chooseChild", "btn_known" })
        for (const char* state : { "_normal", "_hover", "_click" })
            paths << QLatin1String(MvpFolder) + QLatin1String(stem) + QLatin1String(state) + QLatin1String(".png");
    for (const char* name :
        { "background", "classPageBackground", "noClass", "Checked", "DialogUrgentMode", "btn_disable" })
        paths << QLatin1String(MvpFolder) + QLatin1String(name) + QLatin1String(".png");
    return paths;
}

inline QStringList imageNames()
{
    using namespace Img;
    // The directive makes Img's names visible as if they stood in ResourceNames, so exit here is
    // the picture name and hides a global exit().
    return { exit, tip_1, btn_update_n, btn_update_s, btn_update_later_n, btn_update_later_s, mac_close_n, mac_close_h,
        mac_close_s, mac_min_n, mac_min_h, mac_min_s, mac_fullscreen_n, mac_fullscreen_h, mac_fullscreen_s, mac_disa,
        btn_pop_close_n, btn_pop_close_s, pop_shadow, tip_2, tip_3, bk_progress, bk_progress_fore, bk_update_ed,
        bk_update_cancel };
}

inline QStringList appResourcePaths()
{
    // The arrays become QString through its implicit constructor from const char*, which
    // QT_NO_CAST_FROM_ASCII would switch off.
    return { AppIcon, ThemeTipIcon, MessageBoxQuestion, DlgBtnCancel, DlgBtnCancelPressed, DlgBtnConfirm,
        DlgBtnConfirmPressed, HelpButton, HelpButtonHover, HelpButtonDisabled };
}

inline QStringList classroomResourcePaths()
{
    // Covers three groups of constants: the frames, the classroom screen and the camera overlay
    // with the speaker test. LocalVideoFolder is left out, as it names a folder and no picture.
    return { WaitingAnimation, ClassroomBackground, CrashRocket, CrashRecoveryNormal, CrashRecoveryHover, ButtonBack,
        ButtonBackPressed, StarLight, StarGrey, ButtonTheme, ButtonSwitch, ButtonFireman, ButtonRefresh, PPTLoading,
        ReloadPPT, VideoBoy, VideoGirl, VideoTeacher, LocalVideoCamera, LocalVideoSetting, SpeakerTriangle,
        SpeakerRectangle, IconTip };
}

inline QStringList classroomChatResourcePaths()
{
    return { ChatSendActive, ChatSendIdle, ChatEmpty, ChatBoy, ChatGirl, ChatTeacher, ChatFireman, MessageBoxBroadcast,
        KickOffPicture, StarBig, Blackboard, CloseProjectDemo };
}

inline QStringList classroomHelpResourcePaths()
{
    // TickMark is shared with the device pages but listed only here, so it turns up once across
    // the lists.
    return { HelpIssueMark, TickMark, HelpAlarm };
}

inline QStringList classroomDeviceResourcePaths()
{
    // The arrow stands here as a literal with the slash after the colon; DeviceListArrow is spelt
    // without it.
    return { DeviceSettingIcon, ":/new/icon/image/arrowdown.png", VideoEmptyBoy, VideoEmptyGirl, WarningMark,
        EnsureButton, EnsureButtonPressed };
}

inline QStringList themeResourcePaths()
{
    // ThemeTipIcon is not among these: appResourcePaths() has it.
    return { ThemeClose, ThemePrePage, ThemeNextPage, ThemeSelected, ThemeNew, ThemeLoadPreview, ThemeDefaultPreview,
        ThemeBackground, ThemeDino };
}

} // namespace ResourceNames
