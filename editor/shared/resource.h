// zarvcutter's resource numbers: dialog templates (IDD_), controls and child
// windows (IDC_), icons (IDI_), bitmaps (IDB_), cursors, menus (IDR_), menu
// commands (ID_) and strings (IDS_). The skinned control library keeps its
// own pictures (the dialog background 142 is IDB_SKIN_BACKGROUND of
// controls/resources.h).
//
// First the resources that several windows share, then one section per
// window class, headed by the class name: whoever writes a window adds its
// numbers inside its own section. A number means one thing per resource
// kind in the whole program; where two windows use one number for different
// things, a comment says so.
#pragma once

#include "platform/wintypes.h"
#include "project/veffect_kinds.h"

// ---- the program ----------------------------------------------------------------------
inline constexpr UINT IDI_MAINFRAME = 128;  // the program icon
// Windows looks resources up by kind and number, so a dialog could also be 101 without a clash.
// Control numbers are different: they are looked up among the children of one window.
inline constexpr UINT IDS_ABOUTBOX = 101;   // the system menu's About entry
// Windows uses the low four bits of a WM_SYSCOMMAND code itself, so a handler masks with 0xFFF0
// before it compares: 16 to 31 then become 16. The number must be a multiple of 16 and stay below
// 0xF000, where the system's own commands begin.
inline constexpr UINT IDM_ABOUTBOX = 16;    // its command (system menu ids 16..31)
// The IDC_ prefix covers two kinds of number. This one and IDC_HAND_LINK name cursor resources,
// the IDC_ numbers further down name child windows. Both are plain UINT, so the compiler does not
// notice one used for the other.
inline constexpr UINT IDC_HAND_PAN = 210;   // cursor: the hand while a view is dragged
inline constexpr UINT IDC_HAND_LINK = 244;  // cursor: the hand over the web and mail buttons

// ---- button icons of several windows ------------------------------------------------------
inline constexpr UINT IDI_VIDEO_TAB = 152;  // image 0 of the source tabs ("视频编辑")
inline constexpr UINT IDI_EDIT = 153;       // edit a file; the modify button's out icon
inline constexpr UINT IDI_OUTPUT_SETTINGS = 155;
inline constexpr UINT IDI_GIVE_UP = 157;
inline constexpr UINT IDI_DISPLAY = 158;
inline constexpr UINT IDI_RENDER = 159;  // render the output; convert a file
inline constexpr UINT IDI_PLAY = 160;
inline constexpr UINT IDI_STOP = 161;
inline constexpr UINT IDI_CANCEL = 162;  // give up and close; exit
inline constexpr UINT IDI_ADD_FILE = 163;
inline constexpr UINT IDI_DELETE = 165;
inline constexpr UINT IDI_POSITION_IN = 170;  // start and end toggles (in and out icons)
// The out icon is the in icon plus one here and in the range-edit pair (172, 173). The modify
// button breaks that pattern: its out icon is IDI_EDIT, 153, while 179 is IDI_MOVE_DOWN. Name both
// icons of a button instead of adding one.
inline constexpr UINT IDI_POSITION_OUT = 171;
inline constexpr UINT IDI_RANGE_EDIT_IN = 172;  // range-edit toggles and other check boxes
inline constexpr UINT IDI_RANGE_EDIT_OUT = 173;
inline constexpr UINT IDI_ADD_RANGE = 174;
inline constexpr UINT IDI_PAUSE = 175;
inline constexpr UINT IDI_MODIFY = 178;     // modify a unit; open the editing windows
inline constexpr UINT IDI_MOVE_DOWN = 179;  // move down; next frame
inline constexpr UINT IDI_MOVE_UP = 180;    // move up; previous frame
inline constexpr UINT IDI_AUDIO = 183;      // image 1 of the source tabs; play a clip's sound
inline constexpr UINT IDI_CONFIRM = 188;
inline constexpr UINT IDI_ADD_OVERLAY = 189;
inline constexpr UINT IDI_ADD_ADJUSTMENT = 191;
inline constexpr UINT IDI_ADD_SOUND_EFFECT = 193;
inline constexpr UINT IDI_ADD_FILTER = 194;
inline constexpr UINT IDI_ADD_VOLUME = 195;
inline constexpr UINT IDI_ADD_VOICE_FILTER = 196;
inline constexpr UINT IDI_CHANGE = 197;  // change an effect; render a text
inline constexpr UINT IDI_ZOOM_IN = 207;
inline constexpr UINT IDI_ZOOM_OUT = 208;
inline constexpr UINT IDI_CHOOSE_PICTURE = 220;
inline constexpr UINT IDI_ADD_SHAPE = 276;

// ---- menus of several windows ---------------------------------------------------------------
// The unit menu of the output timeline, the clip range views and the unit
// list (arguments UNITMENU_* of CMD_MAIN_UNIT_MENU).
inline constexpr UINT IDR_UNIT_MENU = 247;  // "输出编辑"
// The menu commands written out in this header lie above 32768 and its controls below, so a
// WM_COMMAND handler can tell them apart by number. Keep the code unsigned: in a signed 16-bit
// variable 32842 becomes -32694, and dispatch_choice answers a negative choice with unknown.
inline constexpr UINT ID_UNIT_PASTE_APPEND = 32842;
inline constexpr UINT ID_UNIT_PASTE_INSERT = 32843;
inline constexpr UINT ID_UNIT_DELETE = 32844;
inline constexpr UINT ID_UNIT_MODIFY = 32845;
// Stands beside ID_UNIT_MODIFY but is not its neighbour in number: 32846 is ID_UNIT_COPY. The unit
// commands are not one run, so a range row from 32842 to 32854 would miss this one and the
// one-step moves 32788 and 32789.
inline constexpr UINT ID_UNIT_MODIFY_AUDIO = 32917;
inline constexpr UINT ID_UNIT_COPY = 32846;
inline constexpr UINT ID_UNIT_PLAY = 32847;
inline constexpr UINT ID_UNIT_MOVE_FIRST = 32848;
inline constexpr UINT ID_UNIT_MOVE_LAST = 32854;
// The code alone does not say what is to move: 32788 means a unit from the unit menu and an audio
// effect from the audio menus. A handler has to know which menu it opened, so these items cannot
// be put together in one menu.
inline constexpr UINT ID_UNIT_MOVE_FORWARD = 32788;  // also ID_AUDIO_FX_MOVE_UP, in the audio effect menus
inline constexpr UINT ID_UNIT_MOVE_BACK = 32789;     // also ID_AUDIO_FX_MOVE_DOWN
inline constexpr UINT ID_UNIT_EDIT_VIDEO = 32852;
inline constexpr UINT ID_UNIT_EDIT_AUDIO = 32853;

// The video effect menus of the unit video panel and the video editing
// window (buttons "增加效果", "增加叠加", "增加图形") and the effect list commands
// of their context menus. The add commands of the effect kinds are their
// rows' numbers (project/veffect_kinds.h).
inline constexpr UINT IDR_VIDEO_ADJUSTMENTS = 211;  // "视频效果"
inline constexpr UINT IDR_VIDEO_OVERLAYS = 274;     // "视频叠加"
inline constexpr UINT IDR_VIDEO_SHAPES = 275;       // "图形操作"
// Worked out at compile time from the effect kind, so the name follows the kind's row in
// veffect_kinds.h and can still stand in a case label or a constant table. The menu resource has
// to carry the same number, or its item sends a code that this name does not match.
inline constexpr UINT ID_VFX_RGB = veffect_menu_id(VEFFECT_RGB);
inline constexpr UINT ID_VFX_HUE_SATURATION = veffect_menu_id(VEFFECT_HUE_SATURATION);
inline constexpr UINT ID_VFX_CONTRAST_BRIGHTNESS = veffect_menu_id(VEFFECT_CONTRAST_BRIGHTNESS);
inline constexpr UINT ID_VFX_FLIP = veffect_menu_id(VEFFECT_FLIP);
inline constexpr UINT ID_VFX_MIRROR = veffect_menu_id(VEFFECT_MIRROR);
inline constexpr UINT ID_VFX_INVERT = veffect_menu_id(VEFFECT_INVERT);
inline constexpr UINT ID_VFX_MOSAIC = veffect_menu_id(VEFFECT_MOSAIC);
inline constexpr UINT ID_VFX_WEATHERING = veffect_menu_id(VEFFECT_WEATHERING);
inline constexpr UINT ID_VFX_SHARPEN = veffect_menu_id(VEFFECT_SHARPEN);
inline constexpr UINT ID_VFX_BLUR = veffect_menu_id(VEFFECT_BLUR);
inline constexpr UINT ID_VFX_FADE_IN = veffect_menu_id(VEFFECT_FADE_IN);
inline constexpr UINT ID_VFX_FADE_OUT = veffect_menu_id(VEFFECT_FADE_OUT);
// These four are written out, not derived from an effect kind, and fill 32875 to 32878. A kind's
// menu number must stay clear of them: with two equal codes in one command table, dispatch_command
// runs the earlier row and the later one is not reached.
inline constexpr UINT ID_VFX_ADD_PICTURE = 32875;
inline constexpr UINT ID_VFX_ADD_TEXT = 32876;
inline constexpr UINT ID_VFX_ADD_SECOND_VIDEO = 32877;
inline constexpr UINT ID_VFX_ADD_PICTURE_BACKGROUND = 32878;
inline constexpr UINT ID_VFX_SHAPE_LINE = veffect_menu_id(VEFFECT_LINE);
inline constexpr UINT ID_VFX_SHAPE_ELLIPSE = veffect_menu_id(VEFFECT_ELLIPSE);
inline constexpr UINT ID_VFX_SHAPE_FILLED_ELLIPSE = veffect_menu_id(VEFFECT_FILLED_ELLIPSE);
inline constexpr UINT ID_VFX_SHAPE_RECTANGLE = veffect_menu_id(VEFFECT_RECTANGLE);
inline constexpr UINT ID_VFX_SHAPE_FILLED_RECTANGLE = veffect_menu_id(VEFFECT_FILLED_RECTANGLE);
// Adding a picture has two codes, 32875 from the button's menu and 32817 from the context menus;
// adding a text has 32876 and 32818. A window that shows both menus has to take both codes, or one
// of the two items does nothing.
inline constexpr UINT ID_VFX_CONTEXT_ADD_PICTURE = 32817;  // the context menus' "增加图片叠加"
inline constexpr UINT ID_VFX_CONTEXT_ADD_TEXT = 32818;     // the context menus' "增加文字叠加"
// Up, down, modify, edit range and delete run from 32829 to 32833 in the same order as the audio
// commands 32788 to 32792, which lie 41 lower: delete is 32833 here and 32792 there.
inline constexpr UINT ID_VFX_MOVE_UP = 32829;
inline constexpr UINT ID_VFX_MOVE_DOWN = 32830;
inline constexpr UINT ID_VFX_MODIFY = 32831;
inline constexpr UINT ID_VFX_EDIT_RANGE = 32832;
inline constexpr UINT ID_VFX_DELETE = 32833;
// The order is the reverse of the unit menu's: there video (32852) comes before audio (32853),
// while here audio is 32855 and video 32856.
inline constexpr UINT ID_VFX_EDIT_ALL = 32856;  // "视频效果编辑": the video editing window
// Preview and stop of the current effect (video and audio context menus alike).
inline constexpr UINT ID_FX_PREVIEW = 32793;
// Video and audio menus send the same two codes, so the window that receives them decides which
// effect is meant.
inline constexpr UINT ID_FX_STOP = 32794;
// Zoom of the editing windows' timelines (video and audio alike).
inline constexpr UINT ID_FX_ZOOM_IN = 32795;
// The editing windows also have zoom buttons, and those arrive under control numbers: 1006 for in
// and 1009 for out. The menu item and the button are two codes for one action and both need
// routing.
inline constexpr UINT ID_FX_ZOOM_OUT = 32796;

// The audio effect menus of the unit audio panel and the audio editing
// window (buttons "增加音量" and "增加滤波"), and the audio context menus'
// commands.
inline constexpr UINT IDR_AUDIO_FILTERS = 198;  // buttons "增加滤波"
inline constexpr UINT IDR_AUDIO_VOLUME = 199;   // buttons "增加音量"
// No number is free from here to 32806, counting the shared preview, stop and zoom commands 32793
// to 32796. A new audio command needs a number outside that span; 32775, just below it, is
// ID_RANGE_CANCEL_MODIFY.
inline constexpr UINT ID_AFX_HIGH_PASS = 32776;
inline constexpr UINT ID_AFX_LOW_PASS = 32777;
inline constexpr UINT ID_AFX_BAND_PASS = 32778;
inline constexpr UINT ID_AFX_BAND_STOP = 32779;
inline constexpr UINT ID_AFX_VOLUME = 32780;
inline constexpr UINT ID_AFX_FADE_IN = 32781;
inline constexpr UINT ID_AFX_FADE_OUT = 32782;
inline constexpr UINT ID_AFX_BALANCE = 32783;
inline constexpr UINT ID_AFX_SWAP = 32784;
inline constexpr UINT ID_AFX_MIX = 32785;
inline constexpr UINT ID_AFX_CONTEXT_VOICE_FILTER = 32786;
inline constexpr UINT ID_AFX_CONTEXT_SOUND_EFFECTS = 32787;
inline constexpr UINT ID_AUDIO_FX_MOVE_UP = 32788;    // also ID_UNIT_MOVE_FORWARD, in the unit menu
inline constexpr UINT ID_AUDIO_FX_MOVE_DOWN = 32789;  // also ID_UNIT_MOVE_BACK
inline constexpr UINT ID_AFX_MODIFY = 32790;
inline constexpr UINT ID_AFX_EDIT_RANGE = 32791;
inline constexpr UINT ID_AFX_DELETE = 32792;
// The context menus repeat the button menus' commands under numbers of their own. From volume to
// mix the distance is 17 (32780 and 32797), for the four filters it is 27 (32776 and 32803), so
// one subtraction cannot turn the whole set into the other.
inline constexpr UINT ID_AFX_CONTEXT_VOLUME = 32797;
inline constexpr UINT ID_AFX_CONTEXT_FADE_IN = 32798;
inline constexpr UINT ID_AFX_CONTEXT_FADE_OUT = 32799;
inline constexpr UINT ID_AFX_CONTEXT_BALANCE = 32800;
inline constexpr UINT ID_AFX_CONTEXT_SWAP = 32801;
inline constexpr UINT ID_AFX_CONTEXT_MIX = 32802;
inline constexpr UINT ID_AFX_CONTEXT_HIGH_PASS = 32803;
inline constexpr UINT ID_AFX_CONTEXT_LOW_PASS = 32804;
inline constexpr UINT ID_AFX_CONTEXT_BAND_PASS = 32805;
inline constexpr UINT ID_AFX_CONTEXT_BAND_STOP = 32806;
inline constexpr UINT ID_AFX_EDIT_ALL = 32855;  // "音频效果编辑": the audio editing window

// ---- child windows that several owners make -------------------------------------------------
inline constexpr UINT IDC_DISPLAY_PANEL = 2004;  // a myscrollview backdrop or left column
// Numbers from 2004 up stay clear of the 1000s of the dialog controls, so such a child can live
// beside them. 2006 is also IDC_OVERLAY_PICKER: GetDlgItem returns the first child with a number,
// so one parent must not hold both.
inline constexpr UINT IDC_RANGE_VIEW = 2006;     // a myeditview range picker or waveform

// ---- Ceditorapp, Csysaboutdlg ----------------------------------------------------------------
inline constexpr UINT IDD_SYSABOUT = 100;  // the system menu's About box

// ---- Cmaindialog ---------------------------------------------------------------------------
inline constexpr UINT IDD_MAIN_DIALOG = 102;
// A control number counts inside its parent, and the dialogs below reuse the 1000s freely. 1002 is
// the file manager button here, IDC_FILES_ADD in the file manager and IDC_CONVERT_START in the
// conversion. A name from the wrong section still compiles and finds another control instead of a
// null handle.
inline constexpr UINT IDC_MAIN_SOURCE_TABS = 1000;
inline constexpr UINT IDC_MAIN_UNIT_TABS = 1018;
inline constexpr UINT IDC_MAIN_OUTPUT_AREA = 1001;
inline constexpr UINT IDC_MAIN_THUMBNAIL = 1012;
inline constexpr UINT IDC_MAIN_HINT = 1013;
inline constexpr UINT IDC_MAIN_PANEL_BACK = 1016;
inline constexpr UINT IDC_MAIN_PANEL_BACK2 = 1036;
inline constexpr UINT IDC_MAIN_OUTPUT_SETTINGS = 1007;
inline constexpr UINT IDC_MAIN_FILE_MANAGER = 1002;
inline constexpr UINT IDC_MAIN_EXIT = 1008;
inline constexpr UINT IDC_MAIN_SAVE = 1011;
inline constexpr UINT IDC_MAIN_OPEN = 1010;
inline constexpr UINT IDC_MAIN_NEW = 1009;
// Forward and back are not neighbours: 1018 between them is IDC_MAIN_UNIT_TABS. A range from 1017
// to 1019 would also catch what the tab control reports.
inline constexpr UINT IDC_MAIN_MOVE_FORWARD = 1017;
inline constexpr UINT IDC_MAIN_MOVE_BACK = 1019;
inline constexpr UINT IDC_MAIN_COPY = 1003;
inline constexpr UINT IDC_MAIN_PASTE = 1004;
inline constexpr UINT IDC_MAIN_WEB_SITE = 1015;
inline constexpr UINT IDC_MAIN_MAIL = 1014;
inline constexpr UINT IDC_MAIN_HELP = 1005;
inline constexpr UINT IDC_MAIN_ABOUT = 1006;
// The view and the area under it are both children of the main dialog, so the view needs a number
// of its own: 1001 finds the area, 2005 the view.
inline constexpr UINT IDC_MAIN_OUTPUT_PANEL = 2005;  // the output panel view over 1001
// The main dialog's icons run from 233 to 246 with two holes: 237 is the dialog IDD_PREVIEW_POPUP
// and 244 the cursor IDC_HAND_LINK. Counting up from IDI_MAIN_NEW would ask for icons under those
// two numbers as well.
inline constexpr UINT IDI_MAIN_FILE_MANAGER = 236;
inline constexpr UINT IDI_MAIN_SAVE = 235;
inline constexpr UINT IDI_MAIN_OPEN = 234;
inline constexpr UINT IDI_MAIN_NEW = 233;
inline constexpr UINT IDI_MAIN_MOVE_FORWARD = 245;
inline constexpr UINT IDI_MAIN_MOVE_BACK = 246;
inline constexpr UINT IDI_MAIN_COPY = 242;
inline constexpr UINT IDI_MAIN_PASTE = 243;
inline constexpr UINT IDI_MAIN_WEB_SITE = 238;
inline constexpr UINT IDI_MAIN_MAIL = 239;
inline constexpr UINT IDI_MAIN_HELP = 241;
inline constexpr UINT IDI_MAIN_ABOUT = 240;
inline constexpr UINT IDR_MAIN_SAVE_MENU = 232;
// The prefix tells four things with one name apart: the button IDC_MAIN_SAVE (1011), its icon
// IDI_MAIN_SAVE (235), the menu IDR_MAIN_SAVE_MENU (232) and this command (32840). Writing IDC_
// for ID_ still compiles, and a handler would then answer the button, not the menu item.
inline constexpr UINT ID_MAIN_SAVE = 32840;     // "覆盖保存"
inline constexpr UINT ID_MAIN_SAVE_AS = 32841;  // "另存为"

// ---- Cfilemanagerdlg -------------------------------------------------------------------------
inline constexpr UINT IDD_FILE_MANAGER = 164;
inline constexpr UINT IDC_FILES_PLAY = 1010;
inline constexpr UINT IDC_FILES_CONVERT = 1006;
inline constexpr UINT IDC_FILES_DELETE = 1003;
inline constexpr UINT IDC_FILES_EDIT = 1008;
inline constexpr UINT IDC_FILES_ADD = 1002;
inline constexpr UINT IDC_FILES_LABEL = 1007;
inline constexpr UINT IDC_FILES_LIST = 1004;
inline constexpr UINT IDR_FILES_CONTEXT_MENU = 278;  // "文件管理"
inline constexpr UINT IDR_FILES_PLAY_MENU = 282;     // "播放管理"
// Add, delete, edit, convert and play exist both as buttons (IDC_FILES_) and as menu commands, so
// each of these actions arrives under two codes. Save, hide, stop and pause have a menu command
// and no button number.
inline constexpr UINT ID_FILES_ADD = 32885;
inline constexpr UINT ID_FILES_DELETE = 32886;
inline constexpr UINT ID_FILES_SAVE = 32887;
inline constexpr UINT ID_FILES_EDIT = 32888;
inline constexpr UINT ID_FILES_CONVERT = 32889;
inline constexpr UINT ID_FILES_HIDE = 32890;
inline constexpr UINT ID_FILES_PLAY = 32893;
inline constexpr UINT ID_FILES_STOP = 32894;
inline constexpr UINT ID_FILES_PAUSE = 32895;

// ---- Canalysisdlg ---------------------------------------------------------------------------
inline constexpr UINT IDD_ANALYSIS = 169;
inline constexpr UINT IDC_ANALYSIS_STATUS = 1013;
inline constexpr UINT IDC_ANALYSIS_OVERALL = 1015;
inline constexpr UINT IDC_ANALYSIS_PHASE = 1014;

// ---- Cprogressdialog -------------------------------------------------------------------------
inline constexpr UINT IDD_PROGRESS = 185;
inline constexpr UINT IDC_PROGRESS_CANCEL = 1002;
// The overall and detail numbers, 1015 and 1014, agree with the overall and phase numbers of
// Canalysisdlg, but the status does not: 1007 here, 1013 there. Code that serves both dialogs must
// be told the status number.
inline constexpr UINT IDC_PROGRESS_STATUS = 1007;
inline constexpr UINT IDC_PROGRESS_OVERALL = 1015;
inline constexpr UINT IDC_PROGRESS_DETAIL = 1014;

// ---- Cpreviewpopup ---------------------------------------------------------------------------
inline constexpr UINT IDD_PREVIEW_POPUP = 237;  // empty: the preview video window

// ---- Cconvertdialog --------------------------------------------------------------------------
inline constexpr UINT IDD_CONVERT = 279;
inline constexpr UINT IDC_CONVERT_START = 1002;  // "转换"
inline constexpr UINT IDC_CONVERT_GIVE_UP = 1003;
inline constexpr UINT IDC_CONVERT_PLAY = 1004;
inline constexpr UINT IDC_CONVERT_STOP = 1005;
inline constexpr UINT IDC_CONVERT_EXTRACT = 1006;  // "视频细致提取"
// Confirm, edit, start and end (1007, 1009, 1010, 1011) have the same numbers in
// Cvideooverlaysource. The scale breaks the match: it is 1016 here and 1015 there, while 1015 here
// is the type and 1016 there the file.
inline constexpr UINT IDC_CONVERT_RANGE_CONFIRM = 1007;
inline constexpr UINT IDC_CONVERT_TYPE_LABEL = 1008;
inline constexpr UINT IDC_CONVERT_RANGE_EDIT = 1009;
inline constexpr UINT IDC_CONVERT_RANGE_START = 1010;
inline constexpr UINT IDC_CONVERT_RANGE_END = 1011;
inline constexpr UINT IDC_CONVERT_SETTINGS = 1012;
inline constexpr UINT IDC_CONVERT_TYPE = 1015;
inline constexpr UINT IDC_CONVERT_SCALE = 1016;
inline constexpr UINT IDC_CONVERT_VIEW_FRAME = 1020;
inline constexpr UINT IDC_CONVERT_RANGE_LABEL = 1023;
inline constexpr UINT IDC_CONVERT_FILE_LABEL = 1025;
inline constexpr UINT IDC_CONVERT_PATH = 1028;
inline constexpr UINT IDC_CONVERT_STATUS = 1029;

// ---- Coutputparamdialog ----------------------------------------------------------------------
inline constexpr UINT IDD_OUTPUT_PARAM = 227;
inline constexpr UINT IDC_OUTPUT_PARAM_TABS = 1000;
// Give up is 1002 and confirm 1003 here. In Cunitconfirmdlg and Cfxeditdlg it is the other way
// round, so a handler copied by number would swap keeping the settings with dropping them.
inline constexpr UINT IDC_OUTPUT_PARAM_GIVE_UP = 1002;
inline constexpr UINT IDC_OUTPUT_PARAM_CONFIRM = 1003;
inline constexpr UINT IDC_OUTPUT_PARAM_TYPE_LABEL = 1007;
// 1015 is also the codec in the video page, the version in the MP3 page and the type in the AAC
// page. Start the lookup from the window that owns the control: this dialog for its own type, the
// page for the page's settings.
inline constexpr UINT IDC_OUTPUT_PARAM_TYPE = 1015;

// ---- Cvideoparampage -------------------------------------------------------------------------
inline constexpr UINT IDD_VIDEO_PARAM_PAGE = 228;
inline constexpr UINT IDC_VIDEO_PAGE_FOLDER_CHOOSE = 1002;
inline constexpr UINT IDC_VIDEO_PAGE_KEYFRAME = 1012;
inline constexpr UINT IDC_VIDEO_PAGE_CODEC = 1015;
inline constexpr UINT IDC_VIDEO_PAGE_SIZE = 1016;
inline constexpr UINT IDC_VIDEO_PAGE_FIT = 1017;
inline constexpr UINT IDC_VIDEO_PAGE_KEYFRAME_TEXT = 1020;
// 1029 and 1030 are width and height in this page, the ABR rate and the sample rate in the MP3
// page, and width and bitrate in the MPEG page. Code that reads a page must first know which page
// it has.
inline constexpr UINT IDC_VIDEO_PAGE_WIDTH = 1029;
inline constexpr UINT IDC_VIDEO_PAGE_HEIGHT = 1030;
inline constexpr UINT IDC_VIDEO_PAGE_FOLDER = 1031;

// ---- Cmp3parampage ---------------------------------------------------------------------------
inline constexpr UINT IDD_MP3_PARAM_PAGE = 229;
inline constexpr UINT IDC_MP3_PAGE_VERSION = 1015;
inline constexpr UINT IDC_MP3_PAGE_ENCODING = 1016;
inline constexpr UINT IDC_MP3_PAGE_CBR_RATE = 1017;
inline constexpr UINT IDC_MP3_PAGE_VBR_QUALITY = 1018;
inline constexpr UINT IDC_MP3_PAGE_VBR_MIN = 1019;
inline constexpr UINT IDC_MP3_PAGE_VBR_MAX = 1020;
inline constexpr UINT IDC_MP3_PAGE_CHANNELS = 1021;
inline constexpr UINT IDC_MP3_PAGE_ABR_RATE = 1029;
inline constexpr UINT IDC_MP3_PAGE_SAMPLE_RATE = 1030;

// ---- Caacparampage ---------------------------------------------------------------------------
inline constexpr UINT IDD_AAC_PARAM_PAGE = 230;
inline constexpr UINT IDC_AAC_PAGE_TYPE = 1015;
inline constexpr UINT IDC_AAC_PAGE_QUALITY = 1016;
inline constexpr UINT IDC_AAC_PAGE_RATE = 1017;
// Sample rate and channels are 1018 and 1019 here, but 1030 and 1021 in the MP3 page, where 1018
// and 1019 are the VBR quality and minimum. The pages cannot share one reader of these fields by
// number.
inline constexpr UINT IDC_AAC_PAGE_SAMPLE_RATE = 1018;
inline constexpr UINT IDC_AAC_PAGE_CHANNELS = 1019;
inline constexpr UINT IDC_AAC_PAGE_AMR_MODE = 1020;

// ---- Cmpegparampage --------------------------------------------------------------------------
inline constexpr UINT IDD_MPEG_PARAM_PAGE = 277;
inline constexpr UINT IDC_MPEG_PAGE_VBR = 1010;
inline constexpr UINT IDC_MPEG_PAGE_VCD_AUDIO_FILL = 1011;
inline constexpr UINT IDC_MPEG_PAGE_PS_END = 1012;
inline constexpr UINT IDC_MPEG_PAGE_SIZE_MODE = 1016;
inline constexpr UINT IDC_MPEG_PAGE_ASPECT = 1017;
inline constexpr UINT IDC_MPEG_PAGE_PFRAMES = 1018;
inline constexpr UINT IDC_MPEG_PAGE_MUX_METHOD = 1019;
inline constexpr UINT IDC_MPEG_PAGE_MUX_GROUP = 1022;
inline constexpr UINT IDC_MPEG_PAGE_SIZE_TEXT = 1023;
inline constexpr UINT IDC_MPEG_PAGE_VIDEO_GROUP = 1026;
inline constexpr UINT IDC_MPEG_PAGE_WIDTH = 1029;
inline constexpr UINT IDC_MPEG_PAGE_BITRATE = 1030;
inline constexpr UINT IDC_MPEG_PAGE_VBV = 1031;
inline constexpr UINT IDC_MPEG_PAGE_VIDEO_DELAY = 1032;
inline constexpr UINT IDC_MPEG_PAGE_AUDIO_DELAY = 1033;
inline constexpr UINT IDC_MPEG_PAGE_SIZE_CAPTION = 1044;

// ---- myeditview (the clip range editor view) -------------------------------------------------
// Created by its owners as IDC_RANGE_VIEW.
inline constexpr UINT IDR_RANGE_ADD_MENU = 167;     // "增加右键"
inline constexpr UINT IDR_RANGE_MODIFY_MENU = 168;  // "编辑"
// The range commands are scattered: add is 32857, delete 32884, cancel adding 32772, modify 32774
// and cancel modifying 32775. They need a row each in a command table, since a range that spans
// them would take in codes of many other menus.
inline constexpr UINT ID_RANGE_ADD = 32857;
inline constexpr UINT ID_RANGE_DELETE = 32884;
inline constexpr UINT ID_RANGE_CANCEL_ADD = 32772;
inline constexpr UINT ID_RANGE_MODIFY = 32774;
inline constexpr UINT ID_RANGE_CANCEL_MODIFY = 32775;

// ---- myeditoutview (the output timeline view) ------------------------------------------------
inline constexpr UINT IDC_OUTPUT_TIMELINE = 2015;

// ---- myscrollview (the display panel view) ---------------------------------------------------
// Created by its owners as IDC_DISPLAY_PANEL, or as the main dialog's IDC_MAIN_OUTPUT_PANEL.

// ---- Cvideotabpage, Caudiotabpage ------------------------------------------------------------
inline constexpr UINT IDD_VIDEO_TAB_PAGE = 141;
inline constexpr UINT IDD_AUDIO_TAB_PAGE = 182;

// ---- Cflvvideownd ----------------------------------------------------------------------------
inline constexpr UINT IDD_VIDEO_SOURCE = 166;
inline constexpr UINT IDC_VIDEO_SOURCE_PLAY = 1002;
inline constexpr UINT IDC_VIDEO_SOURCE_PAUSE = 1003;
inline constexpr UINT IDC_VIDEO_SOURCE_STOP = 1004;
inline constexpr UINT IDC_VIDEO_SOURCE_ADD = 1005;
inline constexpr UINT IDC_VIDEO_SOURCE_SLIDER = 1008;
// Start and end are 1009 and 1010 in both source panels, and the edit toggle is 1013. In
// Cconvertdialog, Cvideooverlaysource and Cfxrangedlg the toggle is 1009 and start and end are
// 1010 and 1011, so a mixed-up section would take the toggle for the start.
inline constexpr UINT IDC_VIDEO_SOURCE_START = 1009;
inline constexpr UINT IDC_VIDEO_SOURCE_END = 1010;
inline constexpr UINT IDC_VIDEO_SOURCE_STATUS = 1011;
inline constexpr UINT IDC_VIDEO_SOURCE_VIEW_FRAME = 1012;
inline constexpr UINT IDC_VIDEO_SOURCE_EDIT = 1013;
inline constexpr UINT IDC_VIDEO_SOURCE_SCALE = 1015;
inline constexpr UINT IDC_VIDEO_SOURCE_STRIP = 1016;

// ---- Cflvaudiownd ----------------------------------------------------------------------------
inline constexpr UINT IDD_AUDIO_SOURCE = 184;
// The numbers follow Cflvvideownd role for role, apart from two: 1005 is modify here and add
// there, and 1015 is the hidden combo here and the scale there. Code written for both panels has
// to leave those two out.
inline constexpr UINT IDC_AUDIO_SOURCE_PLAY = 1002;
inline constexpr UINT IDC_AUDIO_SOURCE_PAUSE = 1003;
inline constexpr UINT IDC_AUDIO_SOURCE_STOP = 1004;
inline constexpr UINT IDC_AUDIO_SOURCE_MODIFY = 1005;
inline constexpr UINT IDC_AUDIO_SOURCE_SLIDER = 1008;
inline constexpr UINT IDC_AUDIO_SOURCE_START = 1009;
inline constexpr UINT IDC_AUDIO_SOURCE_END = 1010;
inline constexpr UINT IDC_AUDIO_SOURCE_STATUS = 1011;
inline constexpr UINT IDC_AUDIO_SOURCE_VIEW_FRAME = 1012;
inline constexpr UINT IDC_AUDIO_SOURCE_EDIT = 1013;
// The number stays taken as long as the template holds the combo. A second control numbered 1015
// in this dialog would compete with it, and GetDlgItem would return whichever of the two comes
// first.
inline constexpr UINT IDC_AUDIO_SOURCE_UNUSED_COMBO = 1015;  // hidden, never bound
inline constexpr UINT IDC_AUDIO_SOURCE_STRIP = 1016;

// ---- Cunitconfirmdlg -------------------------------------------------------------------------
inline constexpr UINT IDD_UNIT_CONFIRM = 187;
inline constexpr UINT IDC_UNIT_CONFIRM_OK = 1002;
inline constexpr UINT IDC_UNIT_CONFIRM_GIVE_UP = 1003;
inline constexpr UINT IDC_UNIT_CONFIRM_FILE = 1007;
inline constexpr UINT IDC_UNIT_CONFIRM_RANGE = 1008;
inline constexpr UINT IDC_UNIT_CONFIRM_SOUND = 1015;
inline constexpr UINT IDC_UNIT_CONFIRM_MP3 = 1016;
inline constexpr UINT IDC_UNIT_CONFIRM_CHANGE_MODE = 1017;
// A label that code has to find, hide or give new text needs a number of its own. Labels left at
// the usual -1 (IDC_STATIC) cannot be told apart by GetDlgItem.
inline constexpr UINT IDC_UNIT_CONFIRM_FILE_LABEL = 1020;
inline constexpr UINT IDC_UNIT_CONFIRM_RANGE_LABEL = 1035;
inline constexpr UINT IDC_UNIT_CONFIRM_CHANGE_MODE_LABEL = 1037;
inline constexpr UINT IDC_UNIT_CONFIRM_SOUND_LABEL = 1038;
inline constexpr UINT IDC_UNIT_CONFIRM_MP3_LABEL = 1039;

// ---- Coutputbar ------------------------------------------------------------------------------
inline constexpr UINT IDD_OUTPUT_BAR = 181;
// The main dialog has an area numbered 1001 too (IDC_MAIN_OUTPUT_AREA). GetDlgItem looks at direct
// children, so the window it is asked on decides which of the two it returns.
inline constexpr UINT IDC_OUTPUT_BAR_VIEW_AREA = 1001;
inline constexpr UINT IDC_OUTPUT_BAR_RENDER = 1002;
inline constexpr UINT IDC_OUTPUT_BAR_PREVIEW = 1003;
inline constexpr UINT IDC_OUTPUT_BAR_STOP = 1004;
inline constexpr UINT IDC_OUTPUT_BAR_SCALE = 1015;
inline constexpr UINT IDC_OUTPUT_BAR_DISPLAY = 1016;

// ---- Cunitlistpanel --------------------------------------------------------------------------
inline constexpr UINT IDD_UNIT_LIST_PANEL = 176;
inline constexpr UINT IDC_UNIT_LIST_PLAY = 1002;
inline constexpr UINT IDC_UNIT_LIST_STOP = 1003;
// List, delete, up and down (1004, 1005, 1007, 1008) have the same numbers in the unit list, unit
// video and unit audio panels. 1009 differs in each: modify here, add adjustment in the video
// panel, add sound effect in the audio panel.
inline constexpr UINT IDC_UNIT_LIST_LIST = 1004;
inline constexpr UINT IDC_UNIT_LIST_DELETE = 1005;
inline constexpr UINT IDC_UNIT_LIST_UP = 1007;
inline constexpr UINT IDC_UNIT_LIST_DOWN = 1008;
inline constexpr UINT IDC_UNIT_LIST_MODIFY = 1009;
inline constexpr UINT IDC_UNIT_LIST_MOVE_GROUP = 1019;
inline constexpr UINT IDC_UNIT_LIST_PLAY_GROUP = 1020;

// ---- Ccolordlg -------------------------------------------------------------------------------
inline constexpr UINT IDD_COLOR = 285;
inline constexpr UINT IDC_COLOR_RED_LABEL = 1007;
inline constexpr UINT IDC_COLOR_RED_VALUE = 1008;
inline constexpr UINT IDC_COLOR_PRESET_1 = 1009;  // the five colour buttons 1009..1013
// The presets are consecutive, so the number minus 1009 gives an index from 0 to 4: 1011 gives 2,
// the third button. Renumber them together or not at all; 1014, right behind them, is the green
// label.
inline constexpr UINT IDC_COLOR_PRESET_2 = 1010;
inline constexpr UINT IDC_COLOR_PRESET_3 = 1011;
inline constexpr UINT IDC_COLOR_PRESET_4 = 1012;
inline constexpr UINT IDC_COLOR_PRESET_5 = 1013;
inline constexpr UINT IDC_COLOR_GREEN_LABEL = 1014;
inline constexpr UINT IDC_COLOR_GREEN_VALUE = 1015;
// For each colour the value is the label plus one (1007 and 1008, 1014 and 1015, 1018 and 1019),
// but these controls follow no such step: 1016, 1017 and 1020. A loop over the three colours needs
// a table of numbers, not an offset.
inline constexpr UINT IDC_COLOR_RED = 1016;
inline constexpr UINT IDC_COLOR_GREEN = 1017;
inline constexpr UINT IDC_COLOR_BLUE_LABEL = 1018;
inline constexpr UINT IDC_COLOR_BLUE_VALUE = 1019;
inline constexpr UINT IDC_COLOR_BLUE = 1020;

// ---- Caboutdlg -------------------------------------------------------------------------------
inline constexpr UINT IDD_ABOUT = 250;
// This dialog is not the system menu's About box, which is IDD_SYSABOUT, 100. They are separate
// templates, so a text changed in one does not change in the other.
inline constexpr UINT IDC_ABOUT_PRODUCT = 1007;
inline constexpr UINT IDC_ABOUT_NOTICE = 1008;
inline constexpr UINT IDC_ABOUT_UPGRADE = 1009;
inline constexpr UINT IDC_ABOUT_FEEDBACK = 1023;

// ---- Cunitvideopanel -------------------------------------------------------------------------
inline constexpr UINT IDD_UNIT_VIDEO_PANEL = 177;
inline constexpr UINT IDC_UNIT_VIDEO_ADD_OVERLAY = 1002;
inline constexpr UINT IDC_UNIT_VIDEO_ADD_SHAPE = 1003;
inline constexpr UINT IDC_UNIT_VIDEO_LIST = 1004;
inline constexpr UINT IDC_UNIT_VIDEO_DELETE = 1005;
// Edit and modify trade numbers between the two effect panels: edit is 1006 and modify 1010 here,
// while in Cunitaudiopanel modify is 1006 and edit 1010. A handler copied by number would run the
// wrong one of the two.
inline constexpr UINT IDC_UNIT_VIDEO_EDIT = 1006;
inline constexpr UINT IDC_UNIT_VIDEO_UP = 1007;
inline constexpr UINT IDC_UNIT_VIDEO_DOWN = 1008;
inline constexpr UINT IDC_UNIT_VIDEO_ADD_ADJUSTMENT = 1009;
inline constexpr UINT IDC_UNIT_VIDEO_MODIFY = 1010;
inline constexpr UINT IDC_UNIT_VIDEO_LIST_GROUP = 1019;
inline constexpr UINT IDC_UNIT_VIDEO_ADD_GROUP = 1020;
inline constexpr UINT IDR_UNIT_VIDEO_CONTEXT_MENU = 248;  // "视频编辑右键"

// ---- Cfxeditdlg (the frame of the video effect, picture, text and shape dialogs) -------------
inline constexpr UINT IDC_FX_EDIT_STATUS_BAR = 3;
// The frame holds 1000, 1002 to 1006 and 1014, so the dialogs built on it must not give these to
// controls of their own. The video effect, picture, text and shape sections keep to this: they
// begin at 1007 or later and skip 1014.
inline constexpr UINT IDC_FX_EDIT_TABS = 1000;
inline constexpr UINT IDC_FX_EDIT_CONFIRM = 1002;
inline constexpr UINT IDC_FX_EDIT_CANCEL = 1003;
inline constexpr UINT IDC_FX_EDIT_PLAY = 1004;
inline constexpr UINT IDC_FX_EDIT_STOP = 1005;
inline constexpr UINT IDC_FX_EDIT_PREVIOUS = 1006;
inline constexpr UINT IDC_FX_EDIT_NEXT = 1014;

// ---- mypicscrollview (the overlay placement preview view) ------------------------------------
inline constexpr UINT IDC_PLACEMENT_VIEW_PICTURE = 11771;       // in the picture dialog
// One view class goes by four numbers, so the picture dialog's own view (11771) and its page's
// view (11772) can be told apart by number. 11773 can serve several dialogs because each of them
// is a separate parent.
inline constexpr UINT IDC_PLACEMENT_VIEW_PICTURE_PAGE = 11772;  // the picture page's view
inline constexpr UINT IDC_PLACEMENT_VIEW = 11773;               // in the effect, text, shape and second-video dialogs
inline constexpr UINT IDC_PLACEMENT_VIEW_TEXT_PAGE = 11774;     // the text page's picture view
inline constexpr UINT IDR_PLACEMENT_MENU = 283;                 // "图形视图大小调整"
// The nine sizes pair quarter, half and full, the second word changing fastest. Counting them as
// 0, 1 and 2, the number is 32901 + 3 * first + second: half and full give 32901 + 3 + 2 = 32906.
// Renumbering one of them breaks this pattern.
inline constexpr UINT ID_PLACE_SIZE_QUARTER_QUARTER = 32901;
inline constexpr UINT ID_PLACE_SIZE_QUARTER_HALF = 32902;
inline constexpr UINT ID_PLACE_SIZE_QUARTER_FULL = 32903;
inline constexpr UINT ID_PLACE_SIZE_HALF_QUARTER = 32904;
inline constexpr UINT ID_PLACE_SIZE_HALF_HALF = 32905;
inline constexpr UINT ID_PLACE_SIZE_HALF_FULL = 32906;
inline constexpr UINT ID_PLACE_SIZE_FULL_QUARTER = 32907;
inline constexpr UINT ID_PLACE_SIZE_FULL_HALF = 32908;
inline constexpr UINT ID_PLACE_SIZE_FULL_FULL = 32909;
// The corners follow a pattern from 32910: add 1 for bottom and 2 for right, so bottom right is
// 32913. The order is therefore left side first, then right side, not top row first.
inline constexpr UINT ID_PLACE_TOP_LEFT = 32910;
inline constexpr UINT ID_PLACE_BOTTOM_LEFT = 32911;
inline constexpr UINT ID_PLACE_TOP_RIGHT = 32912;
inline constexpr UINT ID_PLACE_BOTTOM_RIGHT = 32913;
inline constexpr UINT ID_PLACE_CENTRE_HORIZONTAL = 32914;
inline constexpr UINT ID_PLACE_CENTRE_VERTICAL = 32915;
// Last of the placement run; 32917, the next number, is ID_UNIT_MODIFY_AUDIO, so a new placement
// command cannot simply follow.
inline constexpr UINT ID_PLACE_NONE = 32916;

// ---- Cvideofxdlg, Cvideofxpreview ------------------------------------------------------------
inline constexpr UINT IDD_VIDEO_FX = 212;
inline constexpr UINT IDD_VIDEO_FX_PREVIEW = 287;
inline constexpr UINT IDC_VIDEO_FX_NAME_1 = 1007;
inline constexpr UINT IDC_VIDEO_FX_VALUE_1_SLIDER = 1008;
inline constexpr UINT IDC_VIDEO_FX_NAME_2 = 1009;
inline constexpr UINT IDC_VIDEO_FX_VALUE_2_SLIDER = 1010;
inline constexpr UINT IDC_VIDEO_FX_NAME_3 = 1011;
// The third slider is 1013, not 1012 as the first two (1008, 1010) suggest. The names do step by
// two (1007, 1009, 1011) and the value fields by one (1025 to 1027), so a loop over the three
// settings needs a table for the sliders.
inline constexpr UINT IDC_VIDEO_FX_VALUE_3_SLIDER = 1013;
inline constexpr UINT IDC_VIDEO_FX_MOTION_LABEL = 1015;
inline constexpr UINT IDC_VIDEO_FX_SPEED = 1016;
inline constexpr UINT IDC_VIDEO_FX_MOTION = 1017;
inline constexpr UINT IDC_VIDEO_FX_LOOP = 1018;
inline constexpr UINT IDC_VIDEO_FX_RANGE_SCALE = 1019;
inline constexpr UINT IDC_VIDEO_FX_RANGE_FRAME = 1020;
// Edit, caption, start, end and confirm of the range have the same numbers in Cshapeoverlaydlg.
// Scale and frame do not: 1019 and 1020 here, 1015 and 1021 there.
inline constexpr UINT IDC_VIDEO_FX_RANGE_EDIT = 1023;
inline constexpr UINT IDC_VIDEO_FX_RANGE_CAPTION = 1024;
inline constexpr UINT IDC_VIDEO_FX_VALUE_1 = 1025;
inline constexpr UINT IDC_VIDEO_FX_VALUE_2 = 1026;
inline constexpr UINT IDC_VIDEO_FX_VALUE_3 = 1027;
inline constexpr UINT IDC_VIDEO_FX_RANGE_START = 1028;
inline constexpr UINT IDC_VIDEO_FX_RANGE_END = 1029;
inline constexpr UINT IDC_VIDEO_FX_RANGE_CONFIRM = 1030;
inline constexpr UINT IDC_VIDEO_FX_SPEED_TEXT = 1041;

// ---- Cpictureoverlaydlg, Cpicturepreview, Cpicturepage ---------------------------------------
inline constexpr UINT IDD_PICTURE_OVERLAY = 217;
inline constexpr UINT IDD_PICTURE_PREVIEW = 218;
inline constexpr UINT IDD_PICTURE_PAGE = 219;
inline constexpr UINT IDC_PICTURE_CAPTION = 1007;
inline constexpr UINT IDC_PICTURE_FIT_LABEL = 1008;
inline constexpr UINT IDC_PICTURE_KEY = 1009;
inline constexpr UINT IDC_PICTURE_KEY_TOLERANCE = 1010;
inline constexpr UINT IDC_PICTURE_FILL_COLOUR = 1011;
inline constexpr UINT IDC_PICTURE_MOTION_LABEL = 1012;
// Motion, loop and the speed text are 1017, 1018 and 1041 in the video effect, picture and
// second-video dialogs. The speed control itself moves: 1016 for effects, 1013 here, 1015 for the
// second video.
inline constexpr UINT IDC_PICTURE_SPEED = 1013;
inline constexpr UINT IDC_PICTURE_CHOOSE = 1015;
inline constexpr UINT IDC_PICTURE_FIT = 1016;
inline constexpr UINT IDC_PICTURE_MOTION = 1017;
inline constexpr UINT IDC_PICTURE_LOOP = 1018;
// 1019 is the range toggle here and the range scale in Cvideofxdlg. The toggle's number there,
// 1023, is the key colour in this dialog.
inline constexpr UINT IDC_PICTURE_RANGE_EDIT = 1019;
inline constexpr UINT IDC_PICTURE_RANGE_FRAME = 1020;
inline constexpr UINT IDC_PICTURE_RANGE_START = 1021;
inline constexpr UINT IDC_PICTURE_RANGE_END = 1022;
inline constexpr UINT IDC_PICTURE_KEY_COLOUR = 1023;
inline constexpr UINT IDC_PICTURE_RANGE_CAPTION = 1024;
inline constexpr UINT IDC_PICTURE_RANGE_CONFIRM = 1025;
inline constexpr UINT IDC_PICTURE_PATH = 1028;
inline constexpr UINT IDC_PICTURE_SPEED_TEXT = 1041;
inline constexpr UINT IDC_PICTURE_RANGE_SCALE = 1052;

// ---- Ctextoverlaydlg, Ctextpreview -----------------------------------------------------------
inline constexpr UINT IDD_TEXT_OVERLAY = 221;
inline constexpr UINT IDD_TEXT_PREVIEW = 222;
inline constexpr UINT IDC_TEXT_RANGE_CONFIRM = 1007;
inline constexpr UINT IDC_TEXT_LOOP = 1009;
inline constexpr UINT IDC_TEXT_RANGE_EDIT = 1010;
inline constexpr UINT IDC_TEXT_RANGE_START = 1011;
// The end is 1013, so start plus one (1012) names nothing in this section. Cvideooverlayrange uses
// the same seven numbers for its range controls: 1007, 1010, 1011, 1013, 1015, 1020 and 1024.
inline constexpr UINT IDC_TEXT_RANGE_END = 1013;
inline constexpr UINT IDC_TEXT_RANGE_SCALE = 1015;
inline constexpr UINT IDC_TEXT_VERTICAL = 1017;
// 1018 is the motion here but the loop box in the effect, picture and second-video dialogs; the
// loop of this dialog is 1009.
inline constexpr UINT IDC_TEXT_MOTION = 1018;
inline constexpr UINT IDC_TEXT_RANGE_FRAME = 1020;
inline constexpr UINT IDC_TEXT_VERTICAL_LABEL = 1022;
inline constexpr UINT IDC_TEXT_MOTION_LABEL = 1023;
inline constexpr UINT IDC_TEXT_RANGE_CAPTION = 1024;

// ---- Ctexteditpage ---------------------------------------------------------------------------
inline constexpr UINT IDD_TEXT_EDIT_PAGE = 223;
inline constexpr UINT IDC_TEXT_PAGE_FONT = 1002;
// The page is a dialog of its own and may reuse 1002 to 1005, which the frame Cfxeditdlg uses for
// confirm, cancel, play and stop. If the page's WM_COMMAND went to the frame's handler, the font
// button would count as confirm.
inline constexpr UINT IDC_TEXT_PAGE_TEXT_COLOUR = 1003;
inline constexpr UINT IDC_TEXT_PAGE_BACK_COLOUR = 1004;
inline constexpr UINT IDC_TEXT_PAGE_RENDER = 1005;
inline constexpr UINT IDC_TEXT_PAGE_GLYPH = 1007;
inline constexpr UINT IDC_TEXT_PAGE_SAMPLE = 1011;
inline constexpr UINT IDC_TEXT_PAGE_VIEW_FRAME = 1012;
inline constexpr UINT IDC_TEXT_PAGE_ALPHA = 1015;
inline constexpr UINT IDC_TEXT_PAGE_EFFECT = 1016;
inline constexpr UINT IDC_TEXT_PAGE_BACK_EFFECT = 1017;
inline constexpr UINT IDC_TEXT_PAGE_ALPHA_LABEL = 1022;
inline constexpr UINT IDC_TEXT_PAGE_SPACING_LABEL = 1023;
inline constexpr UINT IDC_TEXT_PAGE_FILL_LABEL = 1024;
inline constexpr UINT IDC_TEXT_PAGE_TEXT = 1029;
inline constexpr UINT IDC_TEXT_PAGE_SPACING = 1031;
inline constexpr UINT IDC_TEXT_PAGE_FILL_HEIGHT = 1032;
inline constexpr UINT IDC_TEXT_PAGE_BACK_EFFECT_LABEL = 1033;
inline constexpr UINT IDC_TEXT_PAGE_EFFECT_LABEL = 1034;

// ---- Cshapeoverlaydlg, Cshapepreview ---------------------------------------------------------
inline constexpr UINT IDD_SHAPE_OVERLAY = 266;
inline constexpr UINT IDD_SHAPE_PREVIEW = 286;
inline constexpr UINT IDC_SHAPE_WIDTH_LABEL = 1008;
inline constexpr UINT IDC_SHAPE_MOTION_LABEL = 1009;
inline constexpr UINT IDC_SHAPE_STATUS = 1013;
inline constexpr UINT IDC_SHAPE_RANGE_SCALE = 1015;
inline constexpr UINT IDC_SHAPE_WIDTH = 1016;
inline constexpr UINT IDC_SHAPE_COLOUR_EFFECT = 1017;
inline constexpr UINT IDC_SHAPE_COLOUR = 1020;
inline constexpr UINT IDC_SHAPE_RANGE_FRAME = 1021;
inline constexpr UINT IDC_SHAPE_RANGE_EDIT = 1023;
inline constexpr UINT IDC_SHAPE_RANGE_CAPTION = 1024;
inline constexpr UINT IDC_SHAPE_RANGE_START = 1028;
inline constexpr UINT IDC_SHAPE_RANGE_END = 1029;
inline constexpr UINT IDC_SHAPE_RANGE_CONFIRM = 1030;
// One number can serve both because toolbars and bitmaps are separate resource kinds. The two have
// to keep the same button order, or a colour command shows another colour's picture.
inline constexpr UINT IDR_SHAPE_COLOURS = 271;        // toolbar of 17 colour buttons, and its bitmap
// The code minus 32858 is the colour's index, 0 to 15: 32866 gives 8. Keep the sixteen
// consecutive.
inline constexpr UINT ID_SHAPE_COLOUR_FIRST = 32858;  // the sixteen fixed colours 32858..32873
// The last colour itself, not one past it, which fits a range row: dispatch_command passes over a
// code only when it is greater than last_code. The custom colour, 32874, lies outside and needs a
// row of its own.
inline constexpr UINT ID_SHAPE_COLOUR_LAST = 32873;
inline constexpr UINT ID_SHAPE_COLOUR_CUSTOM = 32874;  // the colour dialog's colour

// ---- Cvideooverlaydlg, Cvideooverlaypreview --------------------------------------------------
inline constexpr UINT IDD_SECOND_VIDEO = 273;
inline constexpr UINT IDD_SECOND_VIDEO_PREVIEW = 288;
inline constexpr UINT IDC_SECOND_VIDEO_PAGES = 1000;
// Pages, confirm, cancel, play, stop, previous and next repeat the numbers of Cfxeditdlg under
// names of their own. The two sets are not tied together, so renumbering one leaves the other as
// it was.
inline constexpr UINT IDC_SECOND_VIDEO_CONFIRM = 1002;
inline constexpr UINT IDC_SECOND_VIDEO_CANCEL = 1003;
inline constexpr UINT IDC_SECOND_VIDEO_PLAY = 1004;
inline constexpr UINT IDC_SECOND_VIDEO_STOP = 1005;
inline constexpr UINT IDC_SECOND_VIDEO_PREVIOUS = 1006;
inline constexpr UINT IDC_SECOND_VIDEO_MOTION_LABEL = 1013;
inline constexpr UINT IDC_SECOND_VIDEO_NEXT = 1014;
inline constexpr UINT IDC_SECOND_VIDEO_SPEED = 1015;
inline constexpr UINT IDC_SECOND_VIDEO_MOTION = 1017;
inline constexpr UINT IDC_SECOND_VIDEO_LOOP = 1018;
inline constexpr UINT IDC_SECOND_VIDEO_SPEED_TEXT = 1041;
inline constexpr UINT IDC_SECOND_VIDEO_PREVIEW_TABS = 1054;

// ---- Cvideooverlaysource ---------------------------------------------------------------------
inline constexpr UINT IDD_SECOND_VIDEO_SOURCE = 280;
inline constexpr UINT IDC_SECOND_SOURCE_EXTRACT = 1002;
inline constexpr UINT IDC_SECOND_SOURCE_RANGE_CONFIRM = 1007;
// 1008 labels the file here; in Cconvertdialog, whose range controls otherwise match, 1008 labels
// the type and the file label is 1025.
inline constexpr UINT IDC_SECOND_SOURCE_FILE_LABEL = 1008;
inline constexpr UINT IDC_SECOND_SOURCE_RANGE_EDIT = 1009;
inline constexpr UINT IDC_SECOND_SOURCE_RANGE_START = 1010;
inline constexpr UINT IDC_SECOND_SOURCE_RANGE_END = 1011;
inline constexpr UINT IDC_SECOND_SOURCE_RANGE_SCALE = 1015;
inline constexpr UINT IDC_SECOND_SOURCE_FILE = 1016;
inline constexpr UINT IDC_SECOND_SOURCE_RANGE_FRAME = 1020;
inline constexpr UINT IDC_SECOND_SOURCE_RANGE_LABEL = 1023;
// The picture list of the source and range pages.
inline constexpr UINT IDC_OVERLAY_PICKER = 2006;

// ---- Cvideooverlayrange ----------------------------------------------------------------------
inline constexpr UINT IDD_SECOND_VIDEO_RANGE = 281;
inline constexpr UINT IDC_SECOND_RANGE_CONFIRM = 1007;
inline constexpr UINT IDC_SECOND_RANGE_EDIT = 1010;
inline constexpr UINT IDC_SECOND_RANGE_START = 1011;
inline constexpr UINT IDC_SECOND_RANGE_END = 1013;
inline constexpr UINT IDC_SECOND_RANGE_SCALE = 1015;
inline constexpr UINT IDC_SECOND_RANGE_FRAME = 1020;
inline constexpr UINT IDC_SECOND_RANGE_CAPTION = 1024;
inline constexpr UINT IDC_SECOND_RANGE_SCALE_LABEL = 1049;

// ---- videoeditoutview (the video effect timeline view) ---------------------------------------
inline constexpr UINT IDC_VIDEO_TIMELINE = 20161;
// A separate menu resource from IDR_UNIT_VIDEO_CONTEXT_MENU (248), though the titles are the same.
// An item meant for both the panel and the timeline has to be added to both; the audio menus 209
// and 249 are a pair of the same sort.
inline constexpr UINT IDR_VIDEO_TIMELINE_MENU = 226;  // "视频编辑右键"
inline constexpr UINT ID_VIDEO_TIMELINE_VIEW_SHOW = 32838;
inline constexpr UINT ID_VIDEO_TIMELINE_VIEW_CLOSE = 32839;

// ---- Cvideoeditdlg ---------------------------------------------------------------------------
inline constexpr UINT IDD_VIDEO_EDIT = 224;
inline constexpr UINT IDC_VIDEO_EDIT_ADD_ADJUSTMENT = 1002;
inline constexpr UINT IDC_VIDEO_EDIT_ADD_OVERLAY = 1003;
inline constexpr UINT IDC_VIDEO_EDIT_DISPLAY = 1005;
inline constexpr UINT IDC_VIDEO_EDIT_ZOOM_IN = 1006;
inline constexpr UINT IDC_VIDEO_EDIT_CANCEL = 1007;
inline constexpr UINT IDC_VIDEO_EDIT_CONFIRM = 1008;
inline constexpr UINT IDC_VIDEO_EDIT_ZOOM_OUT = 1009;
inline constexpr UINT IDC_VIDEO_EDIT_ADD_SHAPE = 1010;
inline constexpr UINT IDC_VIDEO_EDIT_TIMELINE_AREA = 1012;
inline constexpr UINT IDC_VIDEO_EDIT_STATUS = 1013;
inline constexpr UINT IDC_VIDEO_EDIT_BUTTON_BAR = 1016;
inline constexpr UINT IDC_VIDEO_EDIT_ROW_AREA = 1027;
inline constexpr UINT IDC_VIDEO_EDIT_PROGRESS = 1040;
// Equal to IDC_DISPLAY_PANEL, so one parent cannot hold this column and a display panel and still
// find each by its number.
inline constexpr UINT IDC_VIDEO_EDIT_LEFT_COLUMN = 2004;  // the range dialogs' column

// ---- Cvideoeditdisplay -----------------------------------------------------------------------
inline constexpr UINT IDD_VIDEO_EDIT_DISPLAY = 225;
inline constexpr UINT IDC_VIDEO_DISPLAY_FRAME = 1012;
inline constexpr UINT IDC_VIDEO_DISPLAY_VIEW = 1177;

// ---- Cunitaudiopanel -------------------------------------------------------------------------
inline constexpr UINT IDD_UNIT_AUDIO_PANEL = 186;
inline constexpr UINT IDC_UNIT_AUDIO_ADD_VOLUME = 1002;
inline constexpr UINT IDC_UNIT_AUDIO_ADD_VOICE_FILTER = 1003;
inline constexpr UINT IDC_UNIT_AUDIO_LIST = 1004;
inline constexpr UINT IDC_UNIT_AUDIO_DELETE = 1005;
inline constexpr UINT IDC_UNIT_AUDIO_MODIFY = 1006;
inline constexpr UINT IDC_UNIT_AUDIO_UP = 1007;
inline constexpr UINT IDC_UNIT_AUDIO_DOWN = 1008;
inline constexpr UINT IDC_UNIT_AUDIO_ADD_SOUND_EFFECT = 1009;
inline constexpr UINT IDC_UNIT_AUDIO_EDIT = 1010;
inline constexpr UINT IDC_UNIT_AUDIO_ADD_FILTER = 1011;
inline constexpr UINT IDC_UNIT_AUDIO_LIST_GROUP = 1019;
inline constexpr UINT IDC_UNIT_AUDIO_ADD_GROUP = 1020;
inline constexpr UINT IDR_UNIT_AUDIO_CONTEXT_MENU = 249;  // "音频右键编辑"

// ---- Caudiofilterdlg -------------------------------------------------------------------------
inline constexpr UINT IDD_AUDIO_FILTER = 200;
// Play and stop come before confirm and cancel here and in Cvolumedlg. In Cfxeditdlg the pairs are
// the other way round: 1002 confirms and 1004 plays, so handlers must go by name when code moves
// between these dialogs.
inline constexpr UINT IDC_AUDIO_FILTER_PLAY = 1002;
inline constexpr UINT IDC_AUDIO_FILTER_STOP = 1003;
inline constexpr UINT IDC_AUDIO_FILTER_CONFIRM = 1004;
inline constexpr UINT IDC_AUDIO_FILTER_CANCEL = 1005;
inline constexpr UINT IDC_AUDIO_FILTER_LOW = 1008;
inline constexpr UINT IDC_AUDIO_FILTER_HIGH = 1009;
inline constexpr UINT IDC_AUDIO_FILTER_VIEW_FRAME = 1012;
inline constexpr UINT IDC_AUDIO_FILTER_TAPS = 1015;
inline constexpr UINT IDC_AUDIO_FILTER_GROUP = 1016;
inline constexpr UINT IDC_AUDIO_FILTER_LOW_VALUE = 1020;
inline constexpr UINT IDC_AUDIO_FILTER_GRAPH_AREA = 1021;
inline constexpr UINT IDC_AUDIO_FILTER_LOW_LABEL = 1022;
inline constexpr UINT IDC_AUDIO_FILTER_HIGH_LABEL = 1023;
inline constexpr UINT IDC_AUDIO_FILTER_TAPS_LABEL = 1024;
// The high value is 1025, not 1021 next to the low value's 1020; 1021 is the graph area. In
// Cvolumedlg the second value does have 1021, although the other first and second controls of the
// two dialogs match.
inline constexpr UINT IDC_AUDIO_FILTER_HIGH_VALUE = 1025;
inline constexpr UINT IDC_AUDIO_FILTER_GROUP2 = 1026;

// ---- Cvolumedlg ------------------------------------------------------------------------------
inline constexpr UINT IDD_VOLUME = 201;
inline constexpr UINT IDC_VOLUME_PLAY = 1002;
inline constexpr UINT IDC_VOLUME_STOP = 1003;
inline constexpr UINT IDC_VOLUME_CONFIRM = 1004;
inline constexpr UINT IDC_VOLUME_CANCEL = 1005;
inline constexpr UINT IDC_VOLUME_FIRST = 1008;
inline constexpr UINT IDC_VOLUME_SECOND = 1009;
inline constexpr UINT IDC_VOLUME_VIEW_FRAME = 1012;
inline constexpr UINT IDC_VOLUME_GROUP = 1016;
inline constexpr UINT IDC_VOLUME_FIRST_VALUE = 1020;
inline constexpr UINT IDC_VOLUME_SECOND_VALUE = 1021;
inline constexpr UINT IDC_VOLUME_FIRST_CAPTION = 1022;
inline constexpr UINT IDC_VOLUME_SECOND_CAPTION = 1023;

// ---- audioeditoutview (the audio effect timeline view) ---------------------------------------
inline constexpr UINT IDC_AUDIO_TIMELINE = 2016;
inline constexpr UINT IDR_AUDIO_TIMELINE_MENU = 209;  // "音频右键编辑"

// ---- Caudioeditdlg ---------------------------------------------------------------------------
inline constexpr UINT IDD_AUDIO_EDIT = 202;
inline constexpr UINT IDC_AUDIO_EDIT_ADD_VOLUME = 1002;
inline constexpr UINT IDC_AUDIO_EDIT_ADD_VOICE_FILTER = 1003;
inline constexpr UINT IDC_AUDIO_EDIT_ZOOM_IN = 1006;
// Zoom in, cancel, confirm, zoom out, timeline area, status, button bar and row area have the same
// numbers as in Cvideoeditdlg. The add buttons do not carry over: 1002, 1003 and 1010 add other
// things there, and 1011 is used in this window alone of the two.
inline constexpr UINT IDC_AUDIO_EDIT_CANCEL = 1007;
inline constexpr UINT IDC_AUDIO_EDIT_CONFIRM = 1008;
inline constexpr UINT IDC_AUDIO_EDIT_ZOOM_OUT = 1009;
inline constexpr UINT IDC_AUDIO_EDIT_ADD_SOUND_EFFECT = 1010;
inline constexpr UINT IDC_AUDIO_EDIT_ADD_FILTER = 1011;
inline constexpr UINT IDC_AUDIO_EDIT_TIMELINE_AREA = 1012;
inline constexpr UINT IDC_AUDIO_EDIT_STATUS = 1013;
inline constexpr UINT IDC_AUDIO_EDIT_BUTTON_BAR = 1016;
inline constexpr UINT IDC_AUDIO_EDIT_ROW_AREA = 1027;

// ---- Cfxrangedlg -----------------------------------------------------------------------------
inline constexpr UINT IDD_FX_RANGE = 203;
inline constexpr UINT IDC_FX_RANGE_CHANGE = 1002;
inline constexpr UINT IDC_FX_RANGE_DELETE = 1003;
// Confirm is 1004 and delete 1003 here, while in Cfxeditdlg 1003 cancels and 1004 plays. A handler
// borrowed by number would delete where the other dialog cancels.
inline constexpr UINT IDC_FX_RANGE_CONFIRM = 1004;
inline constexpr UINT IDC_FX_RANGE_CAPTION = 1007;
inline constexpr UINT IDC_FX_RANGE_SLIDER = 1008;
inline constexpr UINT IDC_FX_RANGE_EDIT = 1009;
inline constexpr UINT IDC_FX_RANGE_START = 1010;
inline constexpr UINT IDC_FX_RANGE_END = 1011;
inline constexpr UINT IDC_FX_RANGE_INFO = 1020;
// Bitmap numbers in the midst of other kinds: 266, the next one, is the dialog IDD_SHAPE_OVERLAY.
// Windows would accept a bitmap 266 too, because the kinds are looked up apart.
inline constexpr UINT IDB_FX_RANGE_PICTURE_ROW = 264;  // background of the picture row
inline constexpr UINT IDB_FX_RANGE_SOUND_ROW = 265;    // background of the sound row
