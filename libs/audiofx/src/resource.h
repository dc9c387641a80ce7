// zarvaudiofx's resource numbers: the effects window, its six pages and the
// save-preset dialog (templates IDD_, controls IDC_, icons IDI_). The window
// skin's pictures (the background tile 3005, the frame 3006-3009, the close
// button 3055) are the skinned control library's (controls/resources.h).
//
// The library lives in its host's process, and templates and icons are one
// table per process: its numbers (3000 and up) stay clear of the editor's
// and the player's (below 300).
//
// First the icons several pages share, then one section per window class,
// headed by the class name: whoever writes a window adds its numbers inside
// its own section.
#pragma once

#include "platform/wintypes.h"

// ---- icons of several pages ------------------------------------------------------------------
inline constexpr UINT IDI_FX_BAND_IN = 3002;  // the band-count buttons' in and out icons
inline constexpr UINT IDI_FX_BAND_OUT = 3003;
inline constexpr UINT IDI_FX_DELETE = 3011;
inline constexpr UINT IDI_FX_SAVE = 3012;
inline constexpr UINT IDI_FX_OK = 3017;
inline constexpr UINT IDI_FX_CLOSE = 3018;     // close; give up; back
inline constexpr UINT IDI_FX_CHECK_IN = 3019;  // the check boxes' in and out icons
inline constexpr UINT IDI_FX_CHECK_OUT = 3020;
inline constexpr UINT IDI_FX_LIBRARY = 3024;  // the library's icon; the About tab's image
inline constexpr UINT IDI_FX_MOVE_UP = 3027;
inline constexpr UINT IDI_FX_MOVE_DOWN = 3028;
inline constexpr UINT IDI_FX_DEFAULTS = 3029;  // the parameter pages' "恢复系统基本参数" buttons
inline constexpr UINT IDI_FX_SAVE_SETUP = 3032;
inline constexpr UINT IDI_FX_LOAD_SETUP = 3033;
inline constexpr UINT IDI_FX_PLAY = 3034;
inline constexpr UINT IDI_FX_STOP = 3035;
// The tab images of the effects window, in tab order.
inline constexpr UINT IDI_FX_TAB_CONTROL = 3031;
inline constexpr UINT IDI_FX_TAB_EQUALISER = 3014;
inline constexpr UINT IDI_FX_TAB_DELAY = 3015;
inline constexpr UINT IDI_FX_TAB_DYNAMICS = 3025;
inline constexpr UINT IDI_FX_TAB_FILTER = 3026;
inline constexpr UINT IDI_FX_TAB_ABOUT = IDI_FX_LIBRARY;

// ---- Cfxmaindlg ------------------------------------------------------------------------------
inline constexpr UINT IDD_FX_MAIN = 3000;
inline constexpr UINT IDC_FX_MAIN_TABS = 3000;
inline constexpr UINT IDC_FX_MAIN_LEVELS = 3152;  // the level strip zarvmix_change draws into

// ---- Cfxctrlpage -----------------------------------------------------------------------------
inline constexpr UINT IDD_FX_CONTROL_PAGE = 3021;
inline constexpr UINT IDC_FX_CONTROL_TITLE = 3004;
inline constexpr UINT IDC_FX_CONTROL_CHECK_BAND = 3005;
inline constexpr UINT IDC_FX_CONTROL_MOVE_FRAME = 3012;
inline constexpr UINT IDC_FX_CONTROL_ORDER_FRAME = 3151;  // "顺序调整" round the list and the move buttons
inline constexpr UINT IDC_FX_CONTROL_LABEL = 3150;
inline constexpr UINT IDC_FX_CONTROL_MOVE_UP = 3082;
inline constexpr UINT IDC_FX_CONTROL_MOVE_DOWN = 3083;
inline constexpr UINT IDC_FX_CONTROL_LIST = 3086;
inline constexpr UINT IDC_FX_CONTROL_FIRST_COMMAND = 3088;   // "载入" / "放弃" by display mode
inline constexpr UINT IDC_FX_CONTROL_SECOND_COMMAND = 3089;  // "保存" / "确认" / "关闭"
inline constexpr UINT IDC_FX_CONTROL_PLAY = 3090;
inline constexpr UINT IDC_FX_CONTROL_STOP = 3091;
// The sixteen effects' check boxes, by ZARVMIX_EFFECT.
inline constexpr UINT IDC_FX_CHECK_EQUALISER = 3070;   // 1
inline constexpr UINT IDC_FX_CHECK_COMPRESSOR = 3072;  // 2
inline constexpr UINT IDC_FX_CHECK_PITCH = 3073;       // 3
inline constexpr UINT IDC_FX_CHECK_DISTORTION = 3080;  // 4
inline constexpr UINT IDC_FX_CHECK_OVERDRIVE = 3079;   // 5
inline constexpr UINT IDC_FX_CHECK_MODULATION = 3076;  // 6
inline constexpr UINT IDC_FX_CHECK_ECHO = 3069;        // 7
inline constexpr UINT IDC_FX_CHECK_FLANGER = 3071;     // 8
inline constexpr UINT IDC_FX_CHECK_PHASER = 3074;      // 9
inline constexpr UINT IDC_FX_CHECK_NOISE_GATE = 3078;  // 10
inline constexpr UINT IDC_FX_CHECK_CHORUS = 3075;      // 11
inline constexpr UINT IDC_FX_CHECK_REVERB = 3077;      // 12
inline constexpr UINT IDC_FX_CHECK_WAH = 3081;         // 13
inline constexpr UINT IDC_FX_CHECK_SUPER_BASS = 3084;  // 14
inline constexpr UINT IDC_FX_CHECK_INVERT = 3085;      // 15
inline constexpr UINT IDC_FX_CHECK_VIBRATO = 3087;     // 16

// ---- Ceqpage ---------------------------------------------------------------------------------
inline constexpr UINT IDD_FX_EQUALISER_PAGE = 3001;
inline constexpr UINT IDC_EQ_GROUP = 3003;
// Band 0: slider 3068 and label 3004; band k (1..30): slider 3003 + 2k, label 3004 + 2k.
inline constexpr UINT IDC_EQ_BAND0_SLIDER = 3068;
inline constexpr UINT IDC_EQ_BAND0_LABEL = 3004;
inline constexpr UINT IDC_EQ_BAND_SLIDER_BASE = 3003;
inline constexpr UINT IDC_EQ_BAND_LABEL_BASE = 3004;
inline constexpr UINT IDC_EQ_SPARE_SLIDER = 3065;  // a 32nd pair, bound but never shown
inline constexpr UINT IDC_EQ_SPARE_LABEL = 3066;
inline constexpr UINT IDC_EQ_UNUSED_SLIDER = 3067;
inline constexpr UINT IDC_EQ_BANDS_10 = 3069;
inline constexpr UINT IDC_EQ_BANDS_15 = 3070;
inline constexpr UINT IDC_EQ_BANDS_25 = 3071;
inline constexpr UINT IDC_EQ_BANDS_31 = 3072;
inline constexpr UINT IDC_EQ_SECOND_STAGE = 3073;
inline constexpr UINT IDC_EQ_SCALE_LOW = 3075;       // "-20" of the first row
inline constexpr UINT IDC_EQ_SCALE_MIDDLE = 3076;    // "0"
inline constexpr UINT IDC_EQ_SCALE_HIGH = 3077;      // "+20"
inline constexpr UINT IDC_EQ_SCALE_LOW_2 = 3078;     // the second row's "-20"
inline constexpr UINT IDC_EQ_SCALE_MIDDLE_2 = 3079;  // "00"
inline constexpr UINT IDC_EQ_SCALE_HIGH_2 = 3080;    // "+20"
inline constexpr UINT IDC_EQ_PRESETS = 3081;
inline constexpr UINT IDC_EQ_SAVE = 3082;
inline constexpr UINT IDC_EQ_DELETE = 3083;
inline constexpr UINT IDC_EQ_LINKED = 3084;
inline constexpr UINT IDC_EQ_PREAMP = 3087;
inline constexpr UINT IDC_EQ_PREAMP_LABEL = 3095;

// ---- Cpresetsavedlg --------------------------------------------------------------------------
inline constexpr UINT IDD_FX_PRESET_SAVE = 3016;
inline constexpr UINT IDC_PRESET_SAVE_LABEL = 3004;
inline constexpr UINT IDC_PRESET_SAVE_OK = 3082;
inline constexpr UINT IDC_PRESET_SAVE_NAME = 3083;
inline constexpr UINT IDC_PRESET_SAVE_CANCEL = 3084;

// ---- Cfxaboutpage ----------------------------------------------------------------------------
inline constexpr UINT IDD_FX_ABOUT_PAGE = 3023;
inline constexpr UINT IDC_FX_ABOUT_TITLE = 3004;
inline constexpr UINT IDC_FX_ABOUT_MAKER = 3006;
inline constexpr UINT IDC_FX_ABOUT_NOTICE = 3008;
inline constexpr UINT IDC_FX_ABOUT_CLOSE = 3082;
inline constexpr UINT IDC_FX_ABOUT_MAIL = 3084;
inline constexpr UINT IDC_FX_ABOUT_WEB_SITE = 3085;

// ---- Cfxdelaypage (echo, pitch shifter, flanger, chorus, phaser, amplitude modulation) ---------
inline constexpr UINT IDD_FX_DELAY_PAGE = 3004;
inline constexpr UINT IDC_DELAY_ECHO_GAIN = 3005;
inline constexpr UINT IDC_DELAY_ECHO_DELAY = 3068;
inline constexpr UINT IDC_DELAY_PITCH_FREQUENCY = 3010;
inline constexpr UINT IDC_DELAY_PITCH_DEPTH = 3025;
inline constexpr UINT IDC_DELAY_FLANGER_FEEDBACK = 3006;
inline constexpr UINT IDC_DELAY_FLANGER_DEPTH = 3007;
inline constexpr UINT IDC_DELAY_FLANGER_RATE = 3012;
inline constexpr UINT IDC_DELAY_FLANGER_WET = 3020;
inline constexpr UINT IDC_DELAY_FLANGER_DRY = 3021;
inline constexpr UINT IDC_DELAY_CHORUS_FEEDBACK = 3014;
inline constexpr UINT IDC_DELAY_CHORUS_DEPTH = 3015;
inline constexpr UINT IDC_DELAY_CHORUS_RATE = 3016;
inline constexpr UINT IDC_DELAY_CHORUS_WET = 3022;
inline constexpr UINT IDC_DELAY_CHORUS_DRY = 3023;
inline constexpr UINT IDC_DELAY_PHASER_LOW = 3008;
inline constexpr UINT IDC_DELAY_PHASER_HIGH = 3013;
inline constexpr UINT IDC_DELAY_PHASER_RATE = 3009;
inline constexpr UINT IDC_DELAY_PHASER_GAIN = 3011;
inline constexpr UINT IDC_DELAY_PHASER_FEEDBACK = 3024;
inline constexpr UINT IDC_DELAY_MODULATION_GAIN = 3017;
inline constexpr UINT IDC_DELAY_MODULATION_DEPTH = 3018;
inline constexpr UINT IDC_DELAY_MODULATION_RATE = 3019;
inline constexpr UINT IDC_DELAY_MODULATION_WAVE = 3081;
inline constexpr UINT IDC_DELAY_FLANGER_DEFAULTS = 3082;
inline constexpr UINT IDC_DELAY_CHORUS_DEFAULTS = 3083;
inline constexpr UINT IDC_DELAY_ECHO_DEFAULTS = 3084;
inline constexpr UINT IDC_DELAY_PITCH_DEFAULTS = 3085;
inline constexpr UINT IDC_DELAY_PHASER_DEFAULTS = 3086;
inline constexpr UINT IDC_DELAY_MODULATION_DEFAULTS = 3087;
// Group frames and the static texts each group colours.
inline constexpr UINT IDC_DELAY_ECHO_GROUP = 3088;
inline constexpr UINT IDC_DELAY_ECHO_TEXTS[] = {3089, 3090, 3091, 3092, 3093, 3097};
inline constexpr UINT IDC_DELAY_PITCH_GROUP = 3094;
inline constexpr UINT IDC_DELAY_PITCH_TEXTS[] = {3095, 3096};
inline constexpr UINT IDC_DELAY_FLANGER_GROUP = 3042;
inline constexpr UINT IDC_DELAY_FLANGER_TEXTS[] = {3044, 3046, 3048, 3050, 3052};
inline constexpr UINT IDC_DELAY_CHORUS_GROUP = 3062;
inline constexpr UINT IDC_DELAY_CHORUS_TEXTS[] = {3064, 3066, 3098, 3099, 3100};
inline constexpr UINT IDC_DELAY_PHASER_GROUP = 3101;
inline constexpr UINT IDC_DELAY_PHASER_TEXTS[] = {3102, 3103, 3104, 3105, 3106};
inline constexpr UINT IDC_DELAY_MODULATION_GROUP = 3107;
inline constexpr UINT IDC_DELAY_MODULATION_TEXTS[] = {3108, 3109, 3110, 3111};

// ---- Cfxdynamicpage (compressor, reverb, overdrive, distortion, noise gate) --------------------
inline constexpr UINT IDD_FX_DYNAMICS_PAGE = 3022;
inline constexpr UINT IDC_DYNAMICS_COMPRESSOR_THRESHOLD = 3014;
inline constexpr UINT IDC_DYNAMICS_COMPRESSOR_RATIO = 3015;
inline constexpr UINT IDC_DYNAMICS_COMPRESSOR_ATTACK = 3023;
inline constexpr UINT IDC_DYNAMICS_COMPRESSOR_RELEASE = 3024;
inline constexpr UINT IDC_DYNAMICS_REVERB_GAIN = 3016;
inline constexpr UINT IDC_DYNAMICS_REVERB_DEPTH = 3017;
inline constexpr UINT IDC_DYNAMICS_REVERB_FEEDBACK = 3018;
inline constexpr UINT IDC_DYNAMICS_REVERB_PREDELAY = 3030;
inline constexpr UINT IDC_DYNAMICS_REVERB_FEEDBACK_TIME = 3031;
inline constexpr UINT IDC_DYNAMICS_REVERB_DECAY = 3032;
inline constexpr UINT IDC_DYNAMICS_OVERDRIVE_SENSITIVITY = 3019;
inline constexpr UINT IDC_DYNAMICS_OVERDRIVE_LOW_PASS = 3020;
inline constexpr UINT IDC_DYNAMICS_OVERDRIVE_TONE = 3069;  // check box "低通有效"
inline constexpr UINT IDC_DYNAMICS_DISTORTION_SENSITIVITY = 3034;
inline constexpr UINT IDC_DYNAMICS_DISTORTION_STRENGTH = 3021;
inline constexpr UINT IDC_DYNAMICS_DISTORTION_DRIVE = 3035;
inline constexpr UINT IDC_DYNAMICS_DISTORTION_LOW_PASS = 3022;
inline constexpr UINT IDC_DYNAMICS_DISTORTION_NOISE = 3033;
inline constexpr UINT IDC_DYNAMICS_GATE_THRESHOLD = 3029;
inline constexpr UINT IDC_DYNAMICS_GATE_HYSTERESIS = 3025;
inline constexpr UINT IDC_DYNAMICS_GATE_ATTACK = 3028;
inline constexpr UINT IDC_DYNAMICS_GATE_HOLD = 3026;
inline constexpr UINT IDC_DYNAMICS_GATE_RELEASE = 3027;
inline constexpr UINT IDC_DYNAMICS_COMPRESSOR_DEFAULTS = 3085;
inline constexpr UINT IDC_DYNAMICS_REVERB_DEFAULTS = 3086;
inline constexpr UINT IDC_DYNAMICS_OVERDRIVE_DEFAULTS = 3087;
inline constexpr UINT IDC_DYNAMICS_DISTORTION_DEFAULTS = 3088;
inline constexpr UINT IDC_DYNAMICS_GATE_DEFAULTS = 3089;
inline constexpr UINT IDC_DYNAMICS_COMPRESSOR_GROUP = 3112;
inline constexpr UINT IDC_DYNAMICS_COMPRESSOR_TEXTS[] = {3113, 3114, 3115, 3116};
inline constexpr UINT IDC_DYNAMICS_REVERB_GROUP = 3117;
inline constexpr UINT IDC_DYNAMICS_REVERB_TEXTS[] = {3118, 3119, 3120, 3121, 3122, 3123};
inline constexpr UINT IDC_DYNAMICS_OVERDRIVE_GROUP = 3124;
inline constexpr UINT IDC_DYNAMICS_OVERDRIVE_TEXTS[] = {3125, 3126};
inline constexpr UINT IDC_DYNAMICS_DISTORTION_GROUP = 3127;
inline constexpr UINT IDC_DYNAMICS_DISTORTION_TEXTS[] = {3128, 3129, 3130, 3131, 3132};
inline constexpr UINT IDC_DYNAMICS_GATE_GROUP = 3133;
inline constexpr UINT IDC_DYNAMICS_GATE_TEXTS[] = {3134, 3135, 3136, 3137, 3138};

// ---- Cfxfilterpage (wah-wah, super bass, vibrato) ------------------------------------------------
inline constexpr UINT IDD_FX_FILTER_PAGE = 3030;
inline constexpr UINT IDC_FILTER_WAH_RATE = 3068;
inline constexpr UINT IDC_FILTER_WAH_OFFSET = 3069;
inline constexpr UINT IDC_FILTER_WAH_DEPTH = 3070;
inline constexpr UINT IDC_FILTER_WAH_FEEDBACK = 3071;
inline constexpr UINT IDC_FILTER_BASS_FREQUENCY = 3072;
inline constexpr UINT IDC_FILTER_BASS_GAIN = 3073;
inline constexpr UINT IDC_FILTER_VIBRATO_RATE = 3074;
inline constexpr UINT IDC_FILTER_VIBRATO_GAIN = 3075;
inline constexpr UINT IDC_FILTER_WAH_DEFAULTS = 3082;
inline constexpr UINT IDC_FILTER_BASS_DEFAULTS = 3083;
inline constexpr UINT IDC_FILTER_VIBRATO_DEFAULTS = 3084;
inline constexpr UINT IDC_FILTER_WAH_GROUP = 3139;
inline constexpr UINT IDC_FILTER_WAH_TEXTS[] = {3140, 3141, 3142, 3143};
inline constexpr UINT IDC_FILTER_BASS_GROUP = 3144;
inline constexpr UINT IDC_FILTER_BASS_TEXTS[] = {3145, 3146};
inline constexpr UINT IDC_FILTER_VIBRATO_GROUP = 3147;
inline constexpr UINT IDC_FILTER_VIBRATO_TEXTS[] = {3148, 3149};
