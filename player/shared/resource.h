// zarvviewer's resource numbers: dialog templates (IDD_), controls (IDC_),
// icons (IDI_), bitmaps (IDB_), menus (IDR_), menu commands (ID_), strings
// (IDS_), timers and hot keys. The skinned control library keeps its own
// pictures (controls/resources.h).
//
// First the resources that several windows share, then one section per
// window class, headed by the class name: whoever writes a window adds its
// numbers inside its own section. Where two windows use one number for
// different things, a comment says so.
//
// Bitmaps 141-145 (the tray menu's pictures) share numbers with the skinned
// control library's 142, 144 and 145; the platform keeps program bitmaps in
// its own table and the control library its pictures in another, so they
// do not meet.
#pragma once

#include "platform/wintypes.h"

// ---- the program ----------------------------------------------------------------------
inline constexpr UINT IDI_MAINFRAME = 128;   // the program icon (also the tray icon)
inline constexpr UINT IDS_ABOUTBOX = 101;    // "关于 zarvviewer(&A)..." of the system menu
inline constexpr UINT IDM_ABOUTBOX = 16;     // its command
inline constexpr UINT IDB_BACKGROUND = 177;  // the tile every window of the player lies on

// ---- button icons of several windows ------------------------------------------------------
inline constexpr UINT IDI_ADD = 129;  // the file manager button; add a file
inline constexpr UINT IDI_PLAY = 130;
inline constexpr UINT IDI_PAUSE = 131;
inline constexpr UINT IDI_EXIT = 133;  // exit; close; back
inline constexpr UINT IDI_TRAY = 134;
inline constexpr UINT IDI_HELP = 135;
inline constexpr UINT IDI_SETTINGS = 136;
inline constexpr UINT IDI_STOP = 159;
inline constexpr UINT IDI_GIVE_UP = 163;
inline constexpr UINT IDI_CONFIRM = 164;
inline constexpr UINT IDI_DELETE = 179;
// Icons of the file combo box's items, by type name.
inline constexpr UINT IDI_FILE_MO = 191;  // "MO..." (QuickTime)
inline constexpr UINT IDI_FILE_OTHER = 192;
inline constexpr UINT IDI_FILE_AS = 193;     // "AS..." (ASF, WMV, WMA)
inline constexpr UINT IDI_FILE_RM = 194;     // "RM..." (RealMedia)
inline constexpr UINT IDB_FILE_TYPES = 181;  // the file list's small images (0 other, 1 AS, 2 MO, 3 RM)

// ---- Cplayerapp, Cplayeraboutdlg ---------------------------------------------------------------
inline constexpr UINT IDD_PLAYER_ABOUT = 100;
inline constexpr UINT IDC_PLAYER_ABOUT_PRODUCT = 1001;
inline constexpr UINT IDC_PLAYER_ABOUT_MAKER = 1002;

// ---- Cplayerdialog -----------------------------------------------------------------------------
inline constexpr UINT IDD_PLAYER_DIALOG = 102;
inline constexpr UINT IDC_PLAYER_SEEK = 1000;
inline constexpr UINT IDC_PLAYER_LEFT_VOLUME = 1002;
inline constexpr UINT IDC_PLAYER_RIGHT_VOLUME = 1003;
inline constexpr UINT IDC_PLAYER_FILE_MANAGER = 1004;
inline constexpr UINT IDC_PLAYER_PLAY = 1005;
inline constexpr UINT IDC_PLAYER_PAUSE = 1006;
inline constexpr UINT IDC_PLAYER_STOP = 1007;
inline constexpr UINT IDC_PLAYER_EXIT = 1008;
inline constexpr UINT IDC_PLAYER_STATUS = 1009;
inline constexpr UINT IDC_PLAYER_HELP = 1010;
inline constexpr UINT IDC_PLAYER_TRAY = 1011;
inline constexpr UINT IDC_PLAYER_SETTINGS = 1012;
inline constexpr UINT IDC_PLAYER_REFRESH = 1013;
inline constexpr UINT IDC_PLAYER_FILES = 1015;
inline constexpr UINT IDC_PLAYER_BUTTON_BAR = 1032;
inline constexpr UINT IDC_PLAYER_LINK = 1034;
inline constexpr UINT IDC_PLAYER_LEFT_VOLUME_LABEL = 1035;
inline constexpr UINT IDC_PLAYER_RIGHT_VOLUME_LABEL = 1036;
inline constexpr UINT IDC_PLAYER_LED = 1038;
inline constexpr UINT IDT_PLAYER_STATUS = 100;   // the 500 ms timer: status line, seek slider, clock
inline constexpr UINT ID_PLAYER_TRAY_ICON = 10;  // the notification icon's id
// Global hot keys.
inline constexpr UINT IDH_PLAY = 1001;       // Ctrl+P
inline constexpr UINT IDH_PAUSE = 1002;      // Ctrl+A
inline constexpr UINT IDH_STOP = 1003;       // Ctrl+S
inline constexpr UINT IDH_GRAB_BMP = 5001;   // Alt+B
inline constexpr UINT IDH_GRAB_JPEG = 5003;  // Alt+J
inline constexpr UINT IDH_GRAB_GIF = 5005;   // Alt+G
inline constexpr UINT IDH_GRAB_PNG = 5007;   // Alt+P
// The help button's menu.
inline constexpr UINT IDR_PLAYER_HELP_MENU = 137;
inline constexpr UINT ID_PLAYER_ABOUT_KEYS = 32771;  // "关于及热键"
inline constexpr UINT ID_PLAYER_HELP = 32772;        // "帮助" (also in the tray menu)
inline constexpr UINT ID_PLAYER_HOME_PAGE = 32773;
inline constexpr UINT ID_PLAYER_SUPPORT = 32774;
// "媒体属性": the figures of the playing MPEG stream (Cmediapropertiesdialog).
inline constexpr UINT ID_PLAYER_MEDIA_PROPERTIES = 32775;
inline constexpr UINT ID_PLAYER_NEXT_SKIN = 32784;  // "换肤"
// The tray icon's menu and its pictures.
inline constexpr UINT IDR_PLAYER_TRAY_MENU = 140;
inline constexpr UINT ID_PLAYER_TRAY_PLAY = 32779;
inline constexpr UINT ID_PLAYER_TRAY_STOP = 32780;
inline constexpr UINT ID_PLAYER_TRAY_PAUSE = 32781;
inline constexpr UINT ID_PLAYER_TRAY_EXIT = 32782;
inline constexpr UINT IDB_PLAYER_TRAY_PLAY = 141;
inline constexpr UINT IDB_PLAYER_TRAY_STOP = 142;
inline constexpr UINT IDB_PLAYER_TRAY_EXIT = 143;
inline constexpr UINT IDB_PLAYER_TRAY_HELP = 144;
inline constexpr UINT IDB_PLAYER_TRAY_PAUSE = 145;
// The five pictures side by side, in the order of the tray menu's commands
// (the menu's toolbar, IDR_PLAYER_TRAY_MENU).
inline constexpr UINT IDB_PLAYER_TRAY_STRIP = 1140;
// The play menu (opened by no control of the main window).
inline constexpr UINT IDR_PLAYER_PLAY_MENU = 148;
inline constexpr UINT ID_PLAYER_PLAY_ALL = 32785;
inline constexpr UINT ID_PLAYER_PLAY_I = 32786;
inline constexpr UINT ID_PLAYER_PLAY_P = 32787;
inline constexpr UINT ID_PLAYER_PLAY_B = 32788;
inline constexpr UINT ID_PLAYER_PLAY_SOUND_ONLY = 32793;
inline constexpr UINT ID_PLAYER_MENU_GRAB_JPEG = 32821;
inline constexpr UINT ID_PLAYER_MENU_GRAB_BMP = 32822;
// The settings button's menu.
inline constexpr UINT IDR_PLAYER_SETTINGS_MENU = 152;
inline constexpr UINT ID_PLAYER_SIZE_PICTURE = 32798;
inline constexpr UINT ID_PLAYER_SIZE_HALF = 32799;
inline constexpr UINT ID_PLAYER_SIZE_FULL_SCREEN = 32800;
inline constexpr UINT ID_PLAYER_LEFT_CHANNEL = 32801;
inline constexpr UINT ID_PLAYER_RIGHT_CHANNEL = 32802;
inline constexpr UINT ID_PLAYER_STEREO = 32803;
inline constexpr UINT ID_PLAYER_STYLE_CAPTION = 32805;
inline constexpr UINT ID_PLAYER_STYLE_RESIZABLE = 32806;
inline constexpr UINT ID_PLAYER_STYLE_PLAIN = 32807;
inline constexpr UINT ID_PLAYER_MUTE = 32820;
inline constexpr UINT ID_PLAYER_SOUND_EFFECTS = 32835;
inline constexpr UINT ID_PLAYER_GRAB_BMP = 32836;
inline constexpr UINT ID_PLAYER_GRAB_JPEG = 32837;
inline constexpr UINT ID_PLAYER_GRAB_GIF = 32838;
inline constexpr UINT ID_PLAYER_GRAB_PNG = 32839;
// Picture requests to the MPEG library (no menu carries them).
inline constexpr UINT ID_PLAYER_PICTURE_RESET = 32823;
inline constexpr UINT ID_PLAYER_PICTURE_RGB = 32824;
inline constexpr UINT ID_PLAYER_PICTURE_HUE = 32825;
inline constexpr UINT ID_PLAYER_PICTURE_CONTRAST = 32826;
inline constexpr UINT ID_PLAYER_PICTURE_EFFECT_FIRST = 32827;  // types 4, 5, 6, 16 .. 20
inline constexpr UINT ID_PLAYER_PICTURE_EFFECT_LAST = 32834;

// ---- Cfilemanagerdialog ------------------------------------------------------------------------
inline constexpr UINT IDD_FILE_MANAGER = 178;
inline constexpr UINT IDC_FILES_ADD = 1004;
inline constexpr UINT IDC_FILES_DELETE = 1005;
inline constexpr UINT IDC_FILES_PLAY = 1006;
inline constexpr UINT IDC_FILES_CLOSE = 1008;
inline constexpr UINT IDC_FILES_LIST = 1031;
inline constexpr UINT IDC_FILES_FRAME = 1033;

// ---- Cabouthotkeydialog --------------------------------------------------------------------------
inline constexpr UINT IDD_ABOUT_KEYS = 146;
inline constexpr UINT IDC_ABOUT_KEYS_BACK = 1004;
inline constexpr UINT IDC_ABOUT_KEYS_TITLE = 1010;
inline constexpr UINT IDC_ABOUT_KEYS_MAKER = 1011;
inline constexpr UINT IDC_ABOUT_KEYS_MAIL = 1012;
inline constexpr UINT IDC_ABOUT_KEYS_HOME_PAGE = 1013;
inline constexpr UINT IDC_ABOUT_KEYS_NOTICE = 1014;
inline constexpr UINT IDC_ABOUT_KEYS_PLAY_KEYS = 1029;
inline constexpr UINT IDC_ABOUT_KEYS_GRAB_KEYS = 1037;

// ---- the properties window of the MPEG stream -------------------------------------------------
inline constexpr UINT IDD_PROPERTIES = 147;
inline constexpr UINT IDC_PROPERTIES_BACK = 1004;
inline constexpr UINT IDC_PROPERTIES_TOTAL_RATE = 1016;
inline constexpr UINT IDC_PROPERTIES_TIME = 1017;
inline constexpr UINT IDC_PROPERTIES_WIDTH = 1018;
inline constexpr UINT IDC_PROPERTIES_PICTURE_RATE = 1019;
inline constexpr UINT IDC_PROPERTIES_ASPECT = 1020;
inline constexpr UINT IDC_PROPERTIES_HEIGHT = 1021;
inline constexpr UINT IDC_PROPERTIES_VIDEO_RATE = 1022;
inline constexpr UINT IDC_PROPERTIES_VBV = 1023;
inline constexpr UINT IDC_PROPERTIES_AUDIO_RATE = 1024;
inline constexpr UINT IDC_PROPERTIES_LAYER = 1025;
inline constexpr UINT IDC_PROPERTIES_SOUND_MODE = 1026;
inline constexpr UINT IDC_PROPERTIES_SAMPLE_RATE = 1027;

// ---- Crgbadjustdialog --------------------------------------------------------------------------
inline constexpr UINT IDD_RGB_ADJUST = 160;
inline constexpr UINT IDC_RGB_RED = 1000;
inline constexpr UINT IDC_RGB_GREEN = 1002;
inline constexpr UINT IDC_RGB_CONFIRM = 1004;
inline constexpr UINT IDC_RGB_GIVE_UP = 1005;
inline constexpr UINT IDC_RGB_RED_VALUE = 1016;
inline constexpr UINT IDC_RGB_GREEN_VALUE = 1017;
inline constexpr UINT IDC_RGB_BLUE_VALUE = 1018;
inline constexpr UINT IDC_RGB_BLUE = 1030;

// ---- Chuesaturationdialog ----------------------------------------------------------------------
inline constexpr UINT IDD_HUE_SATURATION = 161;
inline constexpr UINT IDC_HUE_HUE = 1000;
inline constexpr UINT IDC_HUE_SATURATION = 1001;
inline constexpr UINT IDC_HUE_CONFIRM = 1004;
inline constexpr UINT IDC_HUE_GIVE_UP = 1005;

// ---- Ccontrastbrightnessdialog -----------------------------------------------------------------
inline constexpr UINT IDD_CONTRAST_BRIGHTNESS = 162;
inline constexpr UINT IDC_CONTRAST_CONTRAST = 1000;
inline constexpr UINT IDC_CONTRAST_BRIGHTNESS = 1001;
inline constexpr UINT IDC_CONTRAST_CONFIRM = 1004;
inline constexpr UINT IDC_CONTRAST_GIVE_UP = 1005;

// ---- Cvideowindow ------------------------------------------------------------------------------
inline constexpr UINT IDD_VIDEO_WINDOW = 182;

// ---- frame grabs ------------------------------------------------------------------------------
// The brand stamped on grabs: 100 x 30, red text on white. The skin's dialog
// background (IDB_PLAYER_SKIN_DIALOG) has the same number and size: with one
// number there is one picture, used for both.
inline constexpr UINT IDB_GRAB_LOGO = 158;

// ---- the player's skin (its frame pictures of skin 0) --------------------------------------------
inline constexpr UINT IDB_PLAYER_SKIN_DIALOG = 158;  // the properties window's background (see IDB_GRAB_LOGO)
inline constexpr UINT IDB_PLAYER_SKIN_LEFT = 184;
inline constexpr UINT IDB_PLAYER_SKIN_RIGHT = 185;
inline constexpr UINT IDB_PLAYER_SKIN_BOTTOM = 186;
inline constexpr UINT IDB_PLAYER_SKIN_TOP = 188;
inline constexpr UINT IDB_PLAYER_SKIN_CLOSE = 189;
inline constexpr UINT IDB_PLAYER_SKIN_MINIMISE = 190;
